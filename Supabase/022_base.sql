-- Tavrin's account database, step 22: the schema "tavrbench", the ledger of
-- the steps applied, and the bench's first synced tables, each readable and
-- writable by its own user only.
--
-- Run the files in this folder in order in the SQL editor; a database that
-- has no ledger starts here. Every file is one transaction and may be run
-- again: a step already applied changes nothing.
begin;

create extension if not exists pgcrypto;

create schema if not exists tavrbench;
grant usage on schema tavrbench to authenticated, anon;

-- One row per step applied, written only by these files.
create table if not exists tavrbench.schema_migrations (version bigint primary key);
alter table tavrbench.schema_migrations enable row level security;
drop policy if exists signed_in_read on tavrbench.schema_migrations;
create policy signed_in_read on tavrbench.schema_migrations for select to authenticated using (true);
revoke all on tavrbench.schema_migrations from anon, authenticated;
grant select on tavrbench.schema_migrations to authenticated;

-- Each later file starts with this, so that on a database that has not had
-- the step before it, it stops before changing anything; on one that has no
-- schema "tavrbench" yet, the file itself names this one.
create or replace function tavrbench.require_migration(wanted bigint) returns void language plpgsql as $$
begin
  if not exists (select from tavrbench.schema_migrations where version = wanted) then
    raise exception 'This database has not had %: run the files in Supabase/ in order up to it first.',
      lpad(wanted::text, 3, '0');
  end if;
end $$;

-- Lets each user read and write only the rows of the table whose `owner`
-- column holds their id, read once per statement. The anonymous role may
-- ask; it is shown nothing. (Step 34 makes it so on databases that had the
-- earlier form, which read the id for every row.)
create or replace function tavrbench.keep_to_owner(name text, owner text default 'user_id') returns void
language plpgsql as $$
begin
  execute format('alter table tavrbench.%I enable row level security', name);
  execute format('drop policy if exists own_rows on tavrbench.%I', name);
  execute format('create policy own_rows on tavrbench.%I using (%I = (select auth.uid())) '
                 'with check (%I = (select auth.uid()))', name, owner, owner);
  execute format('grant select, insert, update, delete on tavrbench.%I to authenticated, anon', name);
end $$;
revoke all on function tavrbench.require_migration(bigint), tavrbench.keep_to_owner(text, text)
  from public, anon, authenticated;

-- References between synced rows are plain ids: a row may arrive before the
-- row it names.
create table if not exists tavrbench.categories (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  name text not null,
  hue_index bigint not null,
  sort_index bigint not null,
  links_to_github boolean not null,
  updated_at timestamptz not null);

create table if not exists tavrbench.projects (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  category_id uuid,
  name text not null,
  stage text not null,
  detail text not null,
  closing_note text not null,
  is_unseen boolean not null,
  created_at timestamptz not null,
  completed_at timestamptz,
  updated_at timestamptz not null);

create table if not exists tavrbench.tasks (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid,
  title text not null,
  note text not null,
  board_column text not null,
  priority text not null,
  is_unseen boolean not null,
  issue_ref text,
  branch_name text,
  due timestamptz,
  created_at timestamptz not null,
  updated_at timestamptz not null);

create table if not exists tavrbench.remotes (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid,
  owner text not null,
  repo text not null,
  node_id text not null,
  provider text not null,
  imported_issue_ids text[] not null,
  review_checklist text[] not null,
  cached_default_branch text not null,
  updated_at timestamptz not null);

create table if not exists tavrbench.reviews (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid,
  pull_request_node_id text not null,
  head_ref_oid text not null,
  read_file_ids text[] not null,
  ticked_items text[] not null,
  carried_from_oid text,
  completed_at timestamptz,
  updated_at timestamptz not null);

create table if not exists tavrbench.planned_days (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  task_id uuid,
  day text not null,
  position double precision not null,
  updated_at timestamptz not null);

create table if not exists tavrbench.time_entries (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid,
  project_name text not null,
  note text not null,
  created_at timestamptz not null,
  updated_at timestamptz not null);

create table if not exists tavrbench.time_sessions (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  entry_id uuid,
  started_at timestamptz not null,
  ended_at timestamptz,
  updated_at timestamptz not null);

-- A deletion, kept so that every computer of the account makes it too.
create table if not exists tavrbench.tombstones (
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  table_name text not null,
  record_id uuid primary key,
  deleted_at timestamptz not null);

do $$
declare t text;
begin
  foreach t in array array['categories', 'projects', 'tasks', 'remotes', 'reviews', 'planned_days',
                           'time_entries', 'time_sessions', 'tombstones'] loop
    perform tavrbench.keep_to_owner(t);
  end loop;
end $$;

insert into tavrbench.schema_migrations values (22) on conflict do nothing;
commit;
