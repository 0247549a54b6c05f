-- Tavrin's account database, step 26: where a project or task came from,
-- and the projects that file dependency upgrades as tasks.
begin;

do $$ begin
  perform tavrbench.require_migration(25);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

alter table tavrbench.projects add column if not exists files_upgrades boolean;
alter table tavrbench.projects add column if not exists source text;
alter table tavrbench.tasks add column if not exists upgrade_key text;
alter table tavrbench.tasks add column if not exists source text;

insert into tavrbench.schema_migrations values (26) on conflict do nothing;
commit;
