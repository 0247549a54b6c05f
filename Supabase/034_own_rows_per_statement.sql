-- Tavrin's account database, step 34: each table's own-rows policy reads the
-- signed-in user once per statement, "(select auth.uid())", rather than once
-- per row, as the platform advises; what it lets through is unchanged. The
-- function is 022's as that file now makes it.
begin;

do $$ begin
  perform tavrbench.require_migration(33);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

create or replace function tavrbench.keep_to_owner(name text, owner text default 'user_id') returns void
language plpgsql as $$
begin
  execute format('alter table tavrbench.%I enable row level security', name);
  execute format('drop policy if exists own_rows on tavrbench.%I', name);
  execute format('create policy own_rows on tavrbench.%I using (%I = (select auth.uid())) '
                 'with check (%I = (select auth.uid()))', name, owner, owner);
  execute format('grant select, insert, update, delete on tavrbench.%I to authenticated, anon', name);
end $$;
revoke all on function tavrbench.keep_to_owner(text, text) from public, anon, authenticated;

-- Every table kept to its owner so far: by "user_id", or by "id" where the
-- row is the user's own (the profile).
do $$
declare t record;
begin
  for t in select p.tablename,
                  case when exists (select from information_schema.columns c where c.table_schema = 'tavrbench'
                                      and c.table_name = p.tablename and c.column_name = 'user_id')
                       then 'user_id' else 'id' end as owner
           from pg_policies p where p.schemaname = 'tavrbench' and p.policyname = 'own_rows' loop
    perform tavrbench.keep_to_owner(t.tablename, t.owner);
  end loop;
end $$;

insert into tavrbench.schema_migrations values (34) on conflict do nothing;
commit;
