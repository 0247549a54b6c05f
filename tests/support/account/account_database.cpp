#include "support/account/account_database.h"

#include "support/account/postgres_cluster.h"

#include <libpq-fe.h>

#include <QSocketNotifier>
#include <QTimer>

#include <vector>

namespace {

// Column types follow what the account's rows hold: lists of names as text
// arrays, nested records as jsonb, times as timestamptz.
constexpr const char* schemaSql = R"sql(
create extension if not exists pgcrypto;
create role authenticated nologin;
create role anon nologin;
create schema auth;
grant usage on schema auth to authenticated, anon;
create function auth.uid() returns uuid language sql stable
  as $$ select nullif(current_setting('request.jwt.claim.sub', true), '')::uuid $$;
create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique,
  password_hash text not null,
  created_at timestamptz not null default now());
create table auth.factors (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  factor_type text not null default 'totp',
  status text not null,
  secret text not null,
  created_at timestamptz not null default now());
create table auth.challenges (
  id uuid primary key default gen_random_uuid(),
  factor_id uuid not null references auth.factors on delete cascade,
  used boolean not null default false,
  created_at timestamptz not null default now());
-- Refresh tokens rotate within a session: each renewal marks the token used
-- (in the stand-in's own seconds, as its clock may be moved) and hands out
-- its child.
create table auth.refresh_tokens (
  token text primary key,
  user_id uuid not null references auth.users on delete cascade,
  aal text not null,
  session_id uuid not null default gen_random_uuid(),
  used_at bigint,
  revoked boolean not null default false);

create schema tavrbench;
grant usage on schema tavrbench to authenticated, anon;
create table tavrbench.tavrin_packages (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  name text, package_name text not null, registry text not null default 'npm',
  installed_version text, latest_version text, versions_by_repo jsonb, skipped_version text,
  homepage text, description text, projects text[], last_checked timestamptz, sort_order integer,
  created_at timestamptz not null default now(),
  unique (user_id, registry, package_name));
create table tavrbench.tavrin_projects (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  name text not null, repo text,
  created_at timestamptz not null default now(),
  unique (user_id, name));
create table tavrbench.tavrin_services (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  service_id text not null, sort_order integer, projects text[], last_alerted_indicator text,
  unique (user_id, service_id));
create table tavrbench.tavrin_analyses (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  repo text not null, package_name text not null, registry text, current_version text,
  target_version text, state text, blockers jsonb, upgrade_plan jsonb, unknown_reason text,
  batch_safe boolean, manifest_updates jsonb, dependency_kind text,
  unique (user_id, repo, registry, package_name));
create table tavrbench.tavrin_briefings (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  registry text not null, name text not null, version text not null,
  source_kind text, source_url text, summary jsonb,
  unique (user_id, registry, name, version));
create table tavrbench.tavrin_lockfiles (
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  repo text not null, registry text not null, lockfile text, runtime jsonb,
  primary key (user_id, repo, registry));
create table tavrbench.tavrin_profile (
  id uuid primary key default auth.uid() references auth.users on delete cascade,
  email text not null default '', include_prerelease boolean not null default false, scan_repos text[],
  created_at timestamptz not null default now());
create table tavrbench.tavrin_github_accounts (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  username text not null, account_type text,
  created_at timestamptz not null default now());
create table tavrbench.tavrin_gitlab_accounts (like tavrbench.tavrin_github_accounts including all);
alter table tavrbench.tavrin_gitlab_accounts
  add foreign key (user_id) references auth.users on delete cascade;

-- The bench's synced tables. References between them are plain ids: a row
-- may arrive before the row it names. "received_at" is the time the backend
-- took the row in, set on every write.
create table tavrbench.categories (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  name text not null, hue_index bigint not null, sort_index bigint not null, links_to_github boolean not null,
  updated_at timestamptz not null, received_at timestamptz not null default clock_timestamp());
create table tavrbench.projects (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  category_id uuid, name text not null, stage text not null, detail text not null, closing_note text not null,
  is_unseen boolean not null, created_at timestamptz not null, completed_at timestamptz,
  updated_at timestamptz not null, files_upgrades boolean, source text, sort_index double precision,
  received_at timestamptz not null default clock_timestamp());
create table tavrbench.tasks (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid, title text not null, note text not null, board_column text not null, priority text not null,
  next_kind text, sort_index double precision not null, is_unseen boolean not null, issue_ref text,
  branch_name text, upgrade_key text, source text, repeats_every bigint, due timestamptz, planned_for text,
  planned_index double precision, created_at timestamptz not null, updated_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create table tavrbench.remotes (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid, owner text not null, repo text not null, node_id text not null, provider text not null,
  imported_issue_ids text[] not null, review_checklist text[] not null, cached_default_branch text not null,
  updated_at timestamptz not null, received_at timestamptz not null default clock_timestamp());
create table tavrbench.reviews (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid, pull_request_node_id text not null, head_ref_oid text not null, read_file_ids text[] not null,
  ticked_items text[] not null, carried_from_oid text, completed_at timestamptz, updated_at timestamptz not null,
  notes jsonb, received_at timestamptz not null default clock_timestamp());
create table tavrbench.planned_days (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  task_id uuid, day text not null, position double precision not null, updated_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create table tavrbench.time_entries (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  project_id uuid, project_name text not null, note text not null, created_at timestamptz not null,
  updated_at timestamptz not null, task_id uuid, received_at timestamptz not null default clock_timestamp());
create table tavrbench.time_sessions (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  entry_id uuid, started_at timestamptz not null, ended_at timestamptz, updated_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create table tavrbench.task_files (
  id uuid primary key, user_id uuid not null default auth.uid() references auth.users on delete cascade,
  task_id uuid not null, name text not null, bytes bigint not null, sha256 text not null,
  created_at timestamptz not null, updated_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create table tavrbench.tombstones (
  user_id uuid not null default auth.uid() references auth.users on delete cascade,
  table_name text not null, record_id uuid primary key, deleted_at timestamptz not null,
  received_at timestamptz not null default clock_timestamp());
create table tavrbench.settings (
  user_id uuid primary key default auth.uid() references auth.users on delete cascade,
  merge_method text not null, cooling_hours bigint not null, branch_prefix text not null,
  updated_at timestamptz not null, received_at timestamptz not null default clock_timestamp());
-- Raised by a write whose rows were asked for as one object but are not
-- one, so that the write is undone, as the row-table service undoes it.
create function tavrbench.not_one_row(n bigint) returns json language plpgsql as $$
begin
  raise exception 'Cannot coerce the result to a single JSON object'
    using errcode = 'PT406', detail = format('The result contains %s rows', n);
end $$;
create function tavrbench.stamp_received_at() returns trigger language plpgsql
  as $$ begin new.received_at = clock_timestamp(); return new; end $$;

do $$
declare t text;
begin
  foreach t in array array['categories', 'projects', 'tasks', 'remotes', 'reviews', 'planned_days',
                           'time_entries', 'time_sessions', 'task_files', 'tombstones', 'settings'] loop
    execute format('create trigger stamp_received_at before insert or update on tavrbench.%I'
                   ' for each row execute function tavrbench.stamp_received_at()', t);
  end loop;
  foreach t in array array['tavrin_packages', 'tavrin_projects', 'tavrin_services', 'tavrin_analyses',
                           'tavrin_briefings', 'tavrin_lockfiles', 'tavrin_github_accounts',
                           'tavrin_gitlab_accounts', 'categories', 'projects', 'tasks', 'remotes', 'reviews',
                           'planned_days', 'time_entries', 'time_sessions', 'task_files', 'tombstones',
                           'settings'] loop
    execute format('alter table tavrbench.%I enable row level security', t);
    execute format('create policy own_rows on tavrbench.%I using (user_id = auth.uid())'
                   ' with check (user_id = auth.uid())', t);
  end loop;
end $$;
alter table tavrbench.tavrin_profile enable row level security;
create policy own_rows on tavrbench.tavrin_profile using (id = auth.uid()) with check (id = auth.uid());
-- The anonymous role may ask, as on the service; row security shows it nothing.
grant select, insert, update, delete on all tables in schema tavrbench to authenticated, anon;
-- The ledger of the migrations applied, which the account's owner keeps;
-- signed-in users only read it.
create table tavrbench.schema_migrations (version bigint primary key);
insert into tavrbench.schema_migrations values (32), (33);
grant select on tavrbench.schema_migrations to authenticated;

-- Every row change is announced on the channel "realtime" once its
-- transaction commits, however the row was written; the realtime service
-- passes it to the clients subscribed to its table. The trigger stays small,
-- as it runs for every row a large sync writes: the column types are added
-- by the stand-in. A notice holds at most
-- 8000 bytes, so a larger row goes without its contents, as the real service
-- leaves out records too large to send. As logical replication records it,
-- the old row of an update or a deletion is its primary key alone unless the
-- table's replica identity is full; a deletion from a table with row
-- security keeps only the key even then, as it goes to every subscriber.
create function tavrbench.announce_change() returns trigger language plpgsql as $$
declare
  row_new jsonb := case when tg_op = 'DELETE' then null else to_jsonb(new) end;
  whole_old jsonb := case when tg_op = 'INSERT' then null else to_jsonb(old) end;
  owned jsonb := coalesce(row_new, whole_old);
  row_old jsonb := whole_old;
  message jsonb;
begin
  if whole_old is not null and not exists (
      select from pg_class c where c.oid = tg_relid and c.relreplident = 'f'
        and not (tg_op = 'DELETE' and c.relrowsecurity)) then
    select coalesce(jsonb_object_agg(a.attname, whole_old -> a.attname::text), '{}'::jsonb) into row_old
      from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey)
      where i.indrelid = tg_relid and i.indisprimary;
  end if;
  message := jsonb_build_object(
    'schema', tg_table_schema, 'table', tg_table_name, 'type', tg_op,
    'commit_timestamp', to_char(clock_timestamp() at time zone 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    'user_id', coalesce(owned ->> 'user_id', owned ->> 'id'),
    'record', coalesce(row_new, '{}'::jsonb), 'old_record', coalesce(row_old, '{}'::jsonb),
    'errors', null);
  if octet_length(message::text) > 7900 then
    message := message || jsonb_build_object('record', '{}'::jsonb, 'old_record', '{}'::jsonb,
                                             'errors', jsonb_build_array('Error 413: Payload Too Large'));
  end if;
  perform pg_notify('realtime', message::text);
  return null;
end $$;
do $$
declare t text;
begin
  for t in select table_name from information_schema.tables where table_schema = 'tavrbench' loop
    execute format('create trigger announce_change after insert or update or delete on tavrbench.%I'
                   ' for each row execute function tavrbench.announce_change()', t);
  end loop;
end $$;
)sql";

AccountDatabase::Failure failureOf(const PGresult* result, pg_conn* connection)
{
    if (!result)
        return {"08006", QString::fromUtf8(PQerrorMessage(connection)), {}};
    return {PQresultErrorField(result, PG_DIAG_SQLSTATE),
            QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)),
            QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))};
}

} // namespace

std::expected<std::unique_ptr<AccountDatabase>, QString> AccountDatabase::open()
{
    const auto cluster = PostgresCluster::shared();
    if (!cluster)
        return std::unexpected(cluster.error());
    pg_conn* connection = PQconnectdb((*cluster)->connectionString().constData());
    std::unique_ptr<AccountDatabase> database(new AccountDatabase(connection));
    if (PQstatus(connection) != CONNECTION_OK)
        return std::unexpected(QString::fromUtf8(PQerrorMessage(connection)));
    const auto made = database->value("select to_regnamespace('tavrbench') is not null");
    if (!made)
        return std::unexpected(made.error().message);
    const QByteArray setUp = *made == "t" ? QByteArray() : QByteArray(schemaSql);
    PGresult* result = PQexec(connection, setUp + "truncate auth.users cascade;");
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    const Failure failure = failureOf(result, connection);
    PQclear(result);
    if (!done)
        return std::unexpected(failure.message);
    return database;
}

AccountDatabase::~AccountDatabase()
{
    m_notifier.reset();
    PQfinish(m_connection);
}

std::expected<void, AccountDatabase::Failure> AccountDatabase::listen(std::function<void(const QByteArray&)> heard)
{
    if (const auto listening = value("listen realtime"); !listening)
        return std::unexpected(listening.error());
    m_heard = std::move(heard);
    // Notices of other connections wake the socket; those of this one's own
    // statements arrive with their results and are passed on after them.
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        PQconsumeInput(m_connection);
        passNotices();
    });
    return {};
}

void AccountDatabase::passNotices()
{
    if (!m_notifier)
        return;
    QList<QByteArray> notices;
    while (PGnotify* notice = PQnotifies(m_connection)) {
        notices.append(QByteArray(notice->extra));
        PQfreemem(notice);
    }
    if (notices.isEmpty())
        return;
    // Passed on after the statement's caller is done, never in its middle.
    QTimer::singleShot(0, m_notifier.get(), [this, notices] {
        for (const QByteArray& notice : notices)
            m_heard(notice);
    });
}

std::expected<std::optional<QByteArray>, AccountDatabase::Failure> AccountDatabase::value(const QByteArray& sql,
                                                                                          const Params& params)
{
    std::vector<const char*> values;
    for (const std::optional<QByteArray>& param : params)
        values.push_back(param ? param->constData() : nullptr);
    PGresult* result = PQexecParams(m_connection, sql.constData(), int(values.size()), nullptr, values.data(),
                                    nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    std::expected<std::optional<QByteArray>, Failure> answer = std::nullopt;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        answer = std::unexpected(failureOf(result, m_connection));
    else if (PQntuples(result) > 0 && PQnfields(result) > 0 && !PQgetisnull(result, 0, 0))
        answer = QByteArray(PQgetvalue(result, 0, 0), PQgetlength(result, 0, 0));
    PQclear(result);
    passNotices();
    return answer;
}

std::expected<std::optional<QByteArray>, AccountDatabase::Failure>
AccountDatabase::valueAsUser(const QByteArray& userID, const QByteArray& sql, const Params& params)
{
    if (const auto begun = value("begin"); !begun)
        return begun;
    auto answer = value("select set_config('request.jwt.claim.sub', $1, true)", {userID});
    if (answer)
        answer = value(userID.isEmpty() ? "set local role anon" : "set local role authenticated");
    if (answer)
        answer = value(sql, params);
    (void)value(answer ? "commit" : "rollback");
    return answer;
}
