-- Tavrin's account database, step 28: the task a time entry was logged
-- against.
begin;

select tavrbench.require_migration(27);

alter table tavrbench.time_entries add column if not exists task_id uuid;

insert into tavrbench.schema_migrations values (28) on conflict do nothing;
commit;
