-- Tavrin's account database, step 35: only its own user reads, adds,
-- replaces or deletes an attachment's object in the bucket "task-files"
-- (step 30), whose first folder is the user's id.
--
-- The platform owns storage.objects. Where it refuses policies on it ("must
-- be owner of table objects"), this file stops, changes nothing, and every
-- other file still runs: make the four policies below in the dashboard,
-- named as here, then run this file again, which keeps policies of these
-- names that are already there when it may not make them again.
begin;

do $$ begin
  perform tavrbench.require_migration(34);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

do $$
begin
  drop policy if exists "task-files: read own" on storage.objects;
  create policy "task-files: read own" on storage.objects for select to authenticated
    using (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
  drop policy if exists "task-files: add own" on storage.objects;
  create policy "task-files: add own" on storage.objects for insert to authenticated
    with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
  drop policy if exists "task-files: replace own" on storage.objects;
  create policy "task-files: replace own" on storage.objects for update to authenticated
    using (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text)
    with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
  drop policy if exists "task-files: delete own" on storage.objects;
  create policy "task-files: delete own" on storage.objects for delete to authenticated
    using (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
exception when insufficient_privilege then
  if (select count(*) from pg_policies where schemaname = 'storage' and tablename = 'objects'
        and policyname like any (array['task-files: read own%', 'task-files: add own%', 'task-files: replace own%',
                                       'task-files: delete own%'])) < 4 then
    raise exception 'The platform refused the policies on storage.objects (%): make them in the dashboard as the README says, then run 035 again.', sqlerrm;
  end if;
  raise notice 'The policies on storage.objects were already there and are kept as they are.';
end $$;

insert into tavrbench.schema_migrations values (35) on conflict do nothing;
commit;
