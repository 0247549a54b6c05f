-- Tavrin's account database, step 24: what a task does next, and how often
-- a repeating task comes back.
begin;

select tavrbench.require_migration(23);

alter table tavrbench.tasks add column if not exists next_kind text;
alter table tavrbench.tasks add column if not exists repeats_every bigint;

insert into tavrbench.schema_migrations values (24) on conflict do nothing;
commit;
