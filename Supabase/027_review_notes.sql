-- Tavrin's account database, step 27: the notes a review keeps on the
-- pull request's lines.
begin;

select tavrbench.require_migration(26);

alter table tavrbench.reviews add column if not exists notes jsonb;

insert into tavrbench.schema_migrations values (27) on conflict do nothing;
commit;
