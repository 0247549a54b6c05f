-- Tavrin's account database, step 26: where a project or task came from,
-- and the projects that file dependency upgrades as tasks.
begin;

select tavrbench.require_migration(25);

alter table tavrbench.projects add column if not exists files_upgrades boolean;
alter table tavrbench.projects add column if not exists source text;
alter table tavrbench.tasks add column if not exists upgrade_key text;
alter table tavrbench.tasks add column if not exists source text;

insert into tavrbench.schema_migrations values (26) on conflict do nothing;
commit;
