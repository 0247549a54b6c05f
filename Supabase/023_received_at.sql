-- Tavrin's account database, step 23: every synced row carries
-- "received_at", the time the backend took it in, set on every write
-- whatever the writer sends. The sync reads each table from where it left
-- off by this stamp.
begin;

do $$ begin
  perform tavrbench.require_migration(22);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

create or replace function tavrbench.stamp_received_at() returns trigger language plpgsql
  as $$ begin new.received_at = clock_timestamp(); return new; end $$;

do $$
declare t text;
begin
  foreach t in array array['categories', 'projects', 'tasks', 'remotes', 'reviews', 'planned_days',
                           'time_entries', 'time_sessions', 'tombstones'] loop
    execute format('alter table tavrbench.%I add column if not exists received_at timestamptz not null'
                   ' default clock_timestamp()', t);
    execute format('create or replace trigger stamp_received_at before insert or update on tavrbench.%I'
                   ' for each row execute function tavrbench.stamp_received_at()', t);
  end loop;
end $$;

insert into tavrbench.schema_migrations values (23) on conflict do nothing;
commit;
