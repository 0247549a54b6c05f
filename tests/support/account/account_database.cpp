#include "support/account/account_database.h"

#include "support/account/postgres_cluster.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

namespace {

// What the hosted platform gives every new project before any of the
// account's own files run: the roles requests run as, "postgres" (the
// owner's role, which the SQL editor runs as: no superuser, but with the
// roles requests run as, and bypassing row security), the services' own
// roles, the auth schema with auth.uid() (here over the stand-in's own
// users, factors and refresh tokens), the storage schema with its buckets and
// objects, and the realtime publication. Each service's tables belong to
// its role; "postgres" may use them as the platform documents, and owns only
// the publication and what the files make.
constexpr const char* platformSql = R"sql(
create extension if not exists pgcrypto;
do $$
begin
  if not exists (select from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
    create role anon nologin noinherit;
    create role service_role nologin noinherit bypassrls;
    create role supabase_auth_admin nologin noinherit;
    create role supabase_storage_admin nologin noinherit;
    create role supabase_realtime_admin nologin noinherit;
    create role postgres login createrole createdb replication bypassrls;
    grant anon, authenticated, service_role to postgres;
    -- The platform lets its editor make policies on the storage objects and
    -- the realtime messages, though postgres owns neither; the stand-in
    -- lets postgres act for their roles, and refuses whatever else it would
    -- do to their tables (see keep_platform_tables).
    grant supabase_storage_admin, supabase_realtime_admin to postgres;
  end if;
  execute format('grant create on database %I to postgres', current_database());
end $$;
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
-- its child, which names it as its parent.
create table auth.refresh_tokens (
  token text primary key,
  user_id uuid not null references auth.users on delete cascade,
  aal text not null,
  session_id uuid not null default gen_random_uuid(),
  parent text,
  used_at bigint,
  revoked boolean not null default false);

-- The storage service keeps each object's bytes itself; the rows say which
-- objects exist, and row security on them decides who may reach which.
create schema storage;
grant usage on schema storage to authenticated, anon;
create table storage.buckets (
  id text primary key,
  name text not null,
  public boolean not null default false,
  file_size_limit bigint,
  allowed_mime_types text[],
  created_at timestamptz not null default now());
create table storage.objects (
  id uuid primary key default gen_random_uuid(),
  bucket_id text not null references storage.buckets,
  name text not null,
  owner uuid,
  metadata jsonb,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (bucket_id, name));
alter table storage.objects enable row level security;
grant select on storage.buckets to authenticated, anon;
grant select, insert, update, delete on storage.objects to authenticated, anon;
-- The folders of an object's name, without its last part.
create function storage.foldername(name text) returns text[] language sql immutable
  as $$ select (string_to_array(name, '/'))[1:cardinality(string_to_array(name, '/')) - 1] $$;

-- Raised by a write whose rows were asked for as one object but are not
-- one, so that the write is undone, as the row-table service undoes it.
create schema rest;
grant usage on schema rest to authenticated, anon;
create function rest.not_one_row(n bigint) returns json language plpgsql as $$
begin
  raise exception 'Cannot coerce the result to a single JSON object'
    using errcode = 'PT406', detail = format('The result contains %s rows', n);
end $$;

-- Every row change of a table in the realtime publication is announced on
-- the channel "realtime" once its transaction commits, however the row was
-- written; the realtime service passes it to the clients subscribed to its
-- table. The trigger stays small, as it runs for every row a large sync
-- writes: the column types are added by the stand-in. A notice holds at most
-- 8000 bytes, so a larger row goes without its contents, as the real service
-- leaves out records too large to send. As logical replication records it,
-- the old row of an update or a deletion is its primary key alone unless the
-- table's replica identity is full; a deletion from a table with row
-- security keeps only the key even then, as it goes to every subscriber.
create publication supabase_realtime;
create schema realtime;
grant usage on schema realtime to authenticated, anon;
-- Who may join a private channel: the policies on its messages decide, read
-- with the channel's topic (without "realtime:") as realtime.topic().
create table realtime.messages (
  id bigserial primary key,
  topic text not null,
  extension text not null,
  payload jsonb,
  event text,
  private boolean not null default true,
  inserted_at timestamptz not null default now());
alter table realtime.messages enable row level security;
grant select, insert on realtime.messages to authenticated, anon;
create function realtime.topic() returns text language sql stable
  as $$ select nullif(current_setting('realtime.topic', true), '') $$;
create function realtime.announce_change() returns trigger language plpgsql as $$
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
-- The announcing trigger follows the publication: a table that joins it
-- gets one, a table that leaves it loses its own.
create function realtime.follow_publication() returns event_trigger language plpgsql security definer as $$
declare t record;
begin
  for t in select c.oid::regclass as relation from pg_class c join pg_trigger g on g.tgrelid = c.oid
           where g.tgname = 'realtime_announce' and c.oid not in (
             select format('%I.%I', p.schemaname, p.tablename)::regclass from pg_publication_tables p
             where p.pubname = 'supabase_realtime') loop
    execute format('drop trigger realtime_announce on %s', t.relation);
  end loop;
  for t in select format('%I.%I', p.schemaname, p.tablename)::regclass as relation from pg_publication_tables p
           where p.pubname = 'supabase_realtime' and not exists (
             select from pg_trigger g where g.tgname = 'realtime_announce'
               and g.tgrelid = format('%I.%I', p.schemaname, p.tablename)::regclass) loop
    execute format('create trigger realtime_announce after insert or update or delete on %s'
                   ' for each row execute function realtime.announce_change()', t.relation);
  end loop;
end $$;
create event trigger follow_publication on ddl_command_end
  when tag in ('ALTER PUBLICATION', 'CREATE PUBLICATION', 'DROP PUBLICATION')
  execute function realtime.follow_publication();

-- Who owns what, and what postgres may do with the services' tables: refer
-- to the users, read and write the buckets and objects, and add its own
-- tables to the publication it owns.
alter schema auth owner to supabase_auth_admin;
alter table auth.users owner to supabase_auth_admin;
alter table auth.factors owner to supabase_auth_admin;
alter table auth.challenges owner to supabase_auth_admin;
alter table auth.refresh_tokens owner to supabase_auth_admin;
alter function auth.uid() owner to supabase_auth_admin;
grant usage on schema auth, storage, realtime to postgres;
grant usage on schema storage to supabase_storage_admin;
grant usage on schema realtime to supabase_realtime_admin;
grant select, references on auth.users to postgres;
grant all on storage.buckets, storage.objects to postgres;
grant all on realtime.messages to postgres;
alter publication supabase_realtime owner to postgres;

-- What the platform refuses postgres on its services' tables, policies
-- apart: to alter them, index them, put triggers on them.
create schema platform;
create function platform.keep_platform_tables() returns event_trigger language plpgsql as $$
declare made record;
begin
  if current_user <> 'postgres' then
    return;
  end if;
  for made in select * from pg_event_trigger_ddl_commands()
              where schema_name in ('auth', 'storage', 'realtime') and command_tag not like '% POLICY' loop
    raise exception 'must be owner of % %', made.object_type, made.object_identity using errcode = '42501';
  end loop;
end $$;
create event trigger keep_platform_tables on ddl_command_end execute function platform.keep_platform_tables();
)sql";

// The services' roles own their tables, so that postgres may make policies
// on them; without this, the stand-in's own superuser keeps them, as a
// platform does that refuses those policies.
constexpr const char* policiesAllowedSql = R"sql(
alter table storage.buckets owner to supabase_storage_admin;
alter table storage.objects owner to supabase_storage_admin;
alter table realtime.messages owner to supabase_realtime_admin;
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

std::expected<std::unique_ptr<AccountDatabase>, QString> AccountDatabase::connect(const QByteArray& name)
{
    const auto cluster = PostgresCluster::shared();
    if (!cluster)
        return std::unexpected(cluster.error());
    pg_conn* connection = PQconnectdb((*cluster)->connectionString(name).constData());
    std::unique_ptr<AccountDatabase> database(new AccountDatabase(connection, name));
    if (PQstatus(connection) != CONNECTION_OK)
        return std::unexpected(QString::fromUtf8(PQerrorMessage(connection)));
    return database;
}

std::expected<std::unique_ptr<AccountDatabase>, QString> AccountDatabase::open()
{
    auto database = connect("postgres");
    if (!database)
        return database;
    const auto made = (*database)->value("select to_regnamespace('auth') is not null");
    if (!made)
        return std::unexpected(made.error().message);
    if (*made != "t") {
        if (migrationFiles().isEmpty())
            return std::unexpected(QStringLiteral("there are no files in " TAVRIN_SUPABASE_FOLDER));
        if (const auto given = (*database)->givePlatform(PlatformPolicies::allowed); !given)
            return std::unexpected(given.error());
        for (const QString& file : migrationFiles())
            if (const auto ran = (*database)->runFile(file); !ran)
                return std::unexpected(file + QStringLiteral(": ") + ran.error().message);
    }
    if (const auto emptied = (*database)->run("truncate auth.users cascade; truncate storage.objects;"); !emptied)
        return std::unexpected(emptied.error().message);
    return database;
}

std::expected<std::unique_ptr<AccountDatabase>, QString> AccountDatabase::openNew(PlatformPolicies policies)
{
    auto shared = connect("postgres");
    if (!shared)
        return shared;
    // The cluster lives as long as this process, so the names are new in it.
    static int made = 0;
    const QByteArray name = "project_" + QByteArray::number(++made);
    if (const auto created = (*shared)->run("create database " + name); !created)
        return std::unexpected(created.error().message);
    auto database = connect(name);
    if (!database)
        return database;
    if (const auto given = (*database)->givePlatform(policies); !given)
        return std::unexpected(given.error());
    return database;
}

std::expected<void, QString> AccountDatabase::givePlatform(PlatformPolicies policies)
{
    if (const auto given = run(platformSql); !given)
        return std::unexpected(given.error().message);
    switch (policies) {
    case PlatformPolicies::allowed:
        if (const auto allowed = run(policiesAllowedSql); !allowed)
            return std::unexpected(allowed.error().message);
        break;
    case PlatformPolicies::refused:
        break;
    }
    return {};
}

QStringList AccountDatabase::migrationFiles()
{
    const QDir folder(QStringLiteral(TAVRIN_SUPABASE_FOLDER));
    QStringList files;
    for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files.append(folder.filePath(name));
    return files;
}

std::expected<void, AccountDatabase::Failure> AccountDatabase::runFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Failure{"58P01", file.errorString(), path});
    const auto cluster = PostgresCluster::shared();
    if (!cluster)
        return std::unexpected(Failure{"08006", cluster.error(), {}});
    // As the SQL editor runs it: a session of the owner's role of its own.
    const std::unique_ptr<pg_conn, void (*)(pg_conn*)> editor(
        PQconnectdb((*cluster)->connectionString(m_name, "postgres").constData()), &PQfinish);
    if (PQstatus(editor.get()) != CONNECTION_OK)
        return std::unexpected(Failure{"08006", QString::fromUtf8(PQerrorMessage(editor.get())), {}});
    return runScript(editor.get(), file.readAll());
}

std::expected<void, AccountDatabase::Failure> AccountDatabase::run(const QByteArray& script)
{
    const auto ran = runScript(m_connection, script);
    passNotices();
    return ran;
}

std::expected<void, AccountDatabase::Failure> AccountDatabase::runScript(pg_conn* connection, const QByteArray& script)
{
    PGresult* result = PQexec(connection, script.constData());
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    const Failure failure = failureOf(result, connection);
    PQclear(result);
    // A script stopped by an error leaves its transaction open and aborted;
    // the editor ends it, undoing everything the script did.
    if (PQtransactionStatus(connection) != PQTRANS_IDLE)
        PQclear(PQexec(connection, "rollback"));
    if (!done)
        return std::unexpected(failure);
    return {};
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

bool AccountDatabase::mayReadChannel(const QByteArray& userID, const QByteArray& topic)
{
    // As the realtime service asks: a message of the topic is written, and
    // the user must be able to read it back; undone either way.
    if (!value("begin"))
        return false;
    const auto probe =
        value("insert into realtime.messages (topic, extension) values ($1, 'broadcast') returning id", {topic});
    std::expected<std::optional<QByteArray>, Failure> seen = std::nullopt;
    if (probe && *probe)
        seen = value("select set_config('request.jwt.claim.sub', $1, true), set_config('realtime.topic', $2, true)",
                     {userID, topic});
    if (seen)
        seen = value("set local role authenticated");
    if (seen && probe && *probe)
        seen = value("select count(*) from realtime.messages where id = $1", {**probe});
    (void)value("rollback");
    return seen && *seen == "1";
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
