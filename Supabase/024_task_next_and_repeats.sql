-- Tavrin's account database, step 24: what a task does next, and how often
-- a repeating task comes back.
begin;

do $$ begin
  perform tavrbench.require_migration(23);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

alter table tavrbench.tasks add column if not exists next_kind text;
alter table tavrbench.tasks add column if not exists repeats_every bigint;

insert into tavrbench.schema_migrations values (24) on conflict do nothing;
commit;
