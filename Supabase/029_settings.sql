-- Tavrin's account database, step 29: the account's settings, one row per
-- user, synced like the bench's rows.
begin;

do $$ begin
  perform tavrbench.require_migration(28);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

create table if not exists tavrbench.settings (
  user_id uuid primary key default auth.uid() references auth.users on delete cascade,
  merge_method text not null,
  cooling_hours bigint not null,
  branch_prefix text not null,
  updated_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create or replace trigger stamp_received_at before insert or update on tavrbench.settings
  for each row execute function tavrbench.stamp_received_at();
select tavrbench.keep_to_owner('settings');

insert into tavrbench.schema_migrations values (29) on conflict do nothing;
commit;
