-- Tavrin's account database, step 31: the tables the stack section and the
-- repository picker read from the account: watched packages and services,
-- the account's projects and their repositories, upgrade analyses and
-- release briefings, lockfiles, the profile, and the linked GitHub and
-- GitLab accounts. Each user reads and writes their own rows only; the
-- profile is the user's by its own id.
begin;

do $$ begin
  perform tavrbench.require_migration(30);
exception when invalid_schema_name or undefined_function or undefined_table then
  raise exception 'This database has not had 022: run 022_base.sql first, then the files after it in order.';
end $$;

create table if not exists tavrbench.tavrin_packages (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  name text,
  package_name text not null,
  registry text not null default 'npm',
  installed_version text,
  latest_version text,
  versions_by_repo jsonb,
  skipped_version text,
  homepage text,
  description text,
  projects text[],
  last_checked timestamptz,
  sort_order integer,
  created_at timestamptz not null default now(),
  unique (user_id, registry, package_name));

create table if not exists tavrbench.tavrin_projects (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  name text not null,
  repo text,
  created_at timestamptz not null default now(),
  unique (user_id, name));

create table if not exists tavrbench.tavrin_services (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  service_id text not null,
  sort_order integer,
  projects text[],
  last_alerted_indicator text,
  unique (user_id, service_id));

create table if not exists tavrbench.tavrin_analyses (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  repo text not null,
  package_name text not null,
  registry text,
  current_version text,
  target_version text,
  state text,
  blockers jsonb,
  upgrade_plan jsonb,
  unknown_reason text,
  batch_safe boolean,
  manifest_updates jsonb,
  dependency_kind text,
  unique (user_id, repo, registry, package_name));

create table if not exists tavrbench.tavrin_briefings (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  registry text not null,
  name text not null,
  version text not null,
  source_kind text,
  source_url text,
  summary jsonb,
  unique (user_id, registry, name, version));

create table if not exists tavrbench.tavrin_lockfiles (
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  repo text not null,
  registry text not null,
  lockfile text,
  runtime jsonb,
  primary key (user_id, repo, registry));

create table if not exists tavrbench.tavrin_profile (
  id uuid primary key default auth.uid() references auth.users on delete cascade,
  email text not null default '',
  include_prerelease boolean not null default false,
  scan_repos text[],
  created_at timestamptz not null default now());

create table if not exists tavrbench.tavrin_github_accounts (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  username text not null,
  account_type text,
  created_at timestamptz not null default now());

create table if not exists tavrbench.tavrin_gitlab_accounts (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  username text not null,
  account_type text,
  created_at timestamptz not null default now());

do $$
declare t text;
begin
  foreach t in array array['tavrin_packages', 'tavrin_projects', 'tavrin_services', 'tavrin_analyses',
                           'tavrin_briefings', 'tavrin_lockfiles', 'tavrin_github_accounts',
                           'tavrin_gitlab_accounts'] loop
    perform tavrbench.keep_to_owner(t);
  end loop;
end $$;
select tavrbench.keep_to_owner('tavrin_profile', 'id');

insert into tavrbench.schema_migrations values (31) on conflict do nothing;
commit;
