-- Tavrin's account database, step 32: realtime. The tables the app listens
-- to join the realtime publication, so that a change made on one computer
-- wakes the others. Each keeps its primary key as its replica identity: a
-- deletion then names the row's id, which is all the app reads of it. Who
-- may hear the phone link's private channel is step 36's.
begin;

do $$ begin
  perform tavrbench.require_migration(31);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

do $$
declare t text;
begin
  foreach t in array array['categories', 'projects', 'tasks', 'remotes', 'reviews', 'planned_days',
                           'time_entries', 'time_sessions', 'task_files', 'tombstones', 'settings',
                           'tavrin_packages', 'tavrin_projects', 'tavrin_services', 'tavrin_analyses',
                           'tavrin_lockfiles', 'tavrin_briefings'] loop
    if not exists (select from pg_publication_tables
                   where pubname = 'supabase_realtime' and schemaname = 'tavrbench' and tablename = t) then
      execute format('alter publication supabase_realtime add table tavrbench.%I', t);
    end if;
    if (select relreplident from pg_class where oid = format('tavrbench.%I', t)::regclass) = 'n' then
      execute format('alter table tavrbench.%I replica identity default', t);
    end if;
  end loop;
end $$;

insert into tavrbench.schema_migrations values (32) on conflict do nothing;
commit;
