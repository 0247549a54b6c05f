-- Tavrin's account database, step 35: only its own user reads, adds,
-- replaces or deletes an attachment's object in the bucket "task-files"
-- (step 30), whose first folder is the user's id.
--
-- The platform owns storage.objects. Where it refuses policies on it ("must
-- be owner of table objects"), this file stops, changes nothing, and every
-- other file still runs: make the four policies below in the dashboard,
-- named as here, then run this file again, which keeps policies of these
-- names that are already there when it may not make them again, once it has
-- checked that each says what this file gives it (and refuses, naming it,
-- one that does not).
begin;

do $$ begin
  perform tavrbench.require_migration(34);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

do $$
declare
  -- Who owns an object: its first folder is the user's id.
  own constant text := $e$bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text$e$;
  -- The same, as the files before this one wrote it.
  earlier constant text := $e$bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text$e$;
  wanted record;
begin
  for wanted in select * from (values ('read own', 'select', true, false), ('add own', 'insert', false, true),
                                      ('replace own', 'update', true, true), ('delete own', 'delete', true, false))
                  as w(name, command, uses, checks) loop
    execute format('drop policy if exists %I on storage.objects', 'task-files: ' || wanted.name);
    execute format('create policy %I on storage.objects for %s to authenticated', 'task-files: ' || wanted.name,
                   wanted.command)
      || case when wanted.uses then format(' using (%s)', own) else '' end
      || case when wanted.checks then format(' with check (%s)', own) else '' end;
  end loop;
exception when insufficient_privilege then
  -- Policies made by hand are kept only when they say what this file gives
  -- them: the expressions are compared as the database writes them back,
  -- made for a table of the same columns.
  create temporary table tavrbench_objects_shape (bucket_id text, name text) on commit drop;
  execute format('create policy own on tavrbench_objects_shape using (%s)', own);
  execute format('create policy earlier on tavrbench_objects_shape using (%s)', earlier);
  for wanted in select * from (values ('read own', 'SELECT', true, false), ('add own', 'INSERT', false, true),
                                      ('replace own', 'UPDATE', true, true), ('delete own', 'DELETE', true, false))
                  as w(name, command, uses, checks) loop
    if not exists (select from pg_policies where schemaname = 'storage' and tablename = 'objects'
                     and policyname like 'task-files: ' || wanted.name || '%') then
      raise exception 'The platform refused the policies on storage.objects (%): make them in the dashboard as the README says, then run 035 again.', sqlerrm;
    end if;
    if not exists (
      select from pg_policies kept
       where kept.schemaname = 'storage' and kept.tablename = 'objects'
         and kept.policyname like 'task-files: ' || wanted.name || '%'
         and kept.cmd = wanted.command and kept.permissive = 'PERMISSIVE' and kept.roles = '{authenticated}'
         and (kept.qual is null) = not wanted.uses
         and (kept.qual is null or kept.qual in (select qual from pg_policies where tablename = 'tavrbench_objects_shape'))
         and (kept.with_check is null or kept.with_check in (select qual from pg_policies where tablename = 'tavrbench_objects_shape'))
         and (kept.with_check is not null or not wanted.checks or kept.cmd = 'UPDATE')) then
      raise exception 'The policy "task-files: %" on storage.objects does not say what 035 gives it, so it is not kept: make it in the dashboard as the README says (operation %, role authenticated, expression %), then run 035 again.', wanted.name, wanted.command, own;
    end if;
  end loop;
  raise notice 'The policies on storage.objects were already there and are kept as they are.';
end $$;

insert into tavrbench.schema_migrations values (35) on conflict do nothing;
commit;
