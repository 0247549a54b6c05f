-- Tavrin's account database, step 33: the sync reads each table in the
-- order of "received_at" and the row's key, from where it left off, for
-- one user at a time; these indexes let it do so without reading the
-- whole table.
begin;

do $$ begin
  perform tavrbench.require_migration(32);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

do $$
declare t text;
begin
  foreach t in array array['categories', 'projects', 'tasks', 'remotes', 'reviews', 'planned_days',
                           'time_entries', 'time_sessions', 'task_files'] loop
    execute format('create index if not exists %I on tavrbench.%I (user_id, received_at, id)',
                   t || '_received_at', t);
  end loop;
end $$;
create index if not exists tombstones_received_at on tavrbench.tombstones (user_id, received_at, record_id);

insert into tavrbench.schema_migrations values (33) on conflict do nothing;
commit;
