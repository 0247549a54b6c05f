-- Tavrin's account database, step 27: the notes a review keeps on the
-- pull request's lines.
begin;

do $$ begin
  perform tavrbench.require_migration(26);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

alter table tavrbench.reviews add column if not exists notes jsonb;

insert into tavrbench.schema_migrations values (27) on conflict do nothing;
commit;
