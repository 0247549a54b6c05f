-- Tavrin's account database, step 30: a task's attachments. Their rows sync
-- in "task_files"; their bytes go to the storage bucket "task-files", one
-- object per attachment under its user's id ("<user id>/<attachment id>"),
-- at most 50 MB each, which only that user reads, writes or deletes.
begin;

select tavrbench.require_migration(29);

create table if not exists tavrbench.task_files (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  task_id uuid not null,
  name text not null,
  bytes bigint not null,
  sha256 text not null,
  created_at timestamptz not null,
  updated_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create or replace trigger stamp_received_at before insert or update on tavrbench.task_files
  for each row execute function tavrbench.stamp_received_at();
select tavrbench.keep_to_owner('task_files');

insert into storage.buckets (id, name, public, file_size_limit)
  values ('task-files', 'task-files', false, 52428800)
  on conflict (id) do update set public = false, file_size_limit = 52428800;

-- The bucket's objects: the first folder of an object's name is its user's id.
drop policy if exists "task-files: read own" on storage.objects;
create policy "task-files: read own" on storage.objects for select to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
drop policy if exists "task-files: add own" on storage.objects;
create policy "task-files: add own" on storage.objects for insert to authenticated
  with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
drop policy if exists "task-files: replace own" on storage.objects;
create policy "task-files: replace own" on storage.objects for update to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text)
  with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
drop policy if exists "task-files: delete own" on storage.objects;
create policy "task-files: delete own" on storage.objects for delete to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);

insert into tavrbench.schema_migrations values (30) on conflict do nothing;
commit;
