-- Tavrin's account database, step 28: the task a time entry was logged
-- against.
begin;

do $$ begin
  perform tavrbench.require_migration(27);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

alter table tavrbench.time_entries add column if not exists task_id uuid;

insert into tavrbench.schema_migrations values (28) on conflict do nothing;
commit;
