-- Tavrin's account database, step 30: a task's attachments. Their rows sync
-- in "task_files"; their bytes go to the storage bucket "task-files", one
-- object per attachment under its user's id ("<user id>/<attachment id>"),
-- at most 50 MB each. Who may reach the objects is step 35's, in a file of
-- its own, since the platform may keep their table to itself.
begin;

do $$ begin
  perform tavrbench.require_migration(29);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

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

insert into tavrbench.schema_migrations values (30) on conflict do nothing;
commit;
