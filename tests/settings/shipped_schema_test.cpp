#include "cloud/cloud_account.h"

#include "model/bench_fixture.h"

#include "cloud/schema_check.h"
#include "cloud/sync_round.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "settings/sync_status_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// What everything the files lay down looks like, and every row the account
// holds: equal before and after a run that changes nothing.
constexpr const char* shapeSql = R"sql(
select jsonb_build_array(
  (select jsonb_agg(jsonb_build_array(table_schema, table_name, column_name, data_type, is_nullable, column_default)
                    order by table_schema, table_name, column_name)
     from information_schema.columns where table_schema in ('tavrbench', 'storage')),
  (select jsonb_agg(jsonb_build_array(schemaname, tablename, policyname, cmd, roles, qual, with_check)
                    order by schemaname, tablename, policyname)
     from pg_policies where schemaname in ('tavrbench', 'storage', 'realtime')),
  (select jsonb_agg(jsonb_build_array(c.relname, t.tgname, t.tgenabled, pg_get_triggerdef(t.oid))
                    order by c.relname, t.tgname)
     from pg_trigger t join pg_class c on c.oid = t.tgrelid
     where c.relnamespace = 'tavrbench'::regnamespace and not t.tgisinternal),
  (select jsonb_agg(jsonb_build_array(c.relname, c.relrowsecurity, c.relreplident) order by c.relname)
     from pg_class c where c.relnamespace = 'tavrbench'::regnamespace),
  (select jsonb_agg(indexdef order by indexdef) from pg_indexes where schemaname = 'tavrbench'),
  (select jsonb_agg(jsonb_build_array(grantee, table_name, privilege_type) order by grantee, table_name, privilege_type)
     from information_schema.role_table_grants where table_schema = 'tavrbench'),
  (select jsonb_agg(pg_get_functiondef(p.oid) order by p.proname)
     from pg_proc p where p.pronamespace = 'tavrbench'::regnamespace),
  (select jsonb_agg(tablename order by tablename) from pg_publication_tables where pubname = 'supabase_realtime'),
  (select jsonb_agg(to_jsonb(b) - 'created_at' order by id) from storage.buckets b),
  (select jsonb_agg(jsonb_build_array(table_name, query_to_xml(format(
            'select coalesce(string_agg(t::text, '','' order by t::text), '''') as rows from tavrbench.%I t',
            table_name), false, true, '')::text) order by table_name)
     from information_schema.tables where table_schema = 'tavrbench'),
  (select jsonb_agg(to_jsonb(o) order by name) from storage.objects o))::text
)sql";

// A project of the hosted backend made for one test, set up by running the
// files in Supabase/ the way its owner would, with the app signed in to it.
class ShippedSchema : public CloudAccount {
protected:
    // Files by the version their name starts with, from `first` to `last`.
    static QStringList files(int first, int last = int(CloudStore::neededSchemaVersion))
    {
        QStringList chosen;
        for (const QString& path : AccountDatabase::migrationFiles()) {
            const int version = QFileInfo(path).fileName().first(3).toInt();
            if (version >= first && version <= last)
                chosen.append(path);
        }
        return chosen;
    }

    // A new project that has had `files`, with the app signed in to it.
    void openProject(const QStringList& ran,
                     AccountDatabase::PlatformPolicies policies = AccountDatabase::PlatformPolicies::allowed)
    {
        auto database = AccountDatabase::openNew(policies);
        ASSERT_TRUE(database) << database.error().toStdString();
        for (const QString& file : ran)
            ASSERT_TRUE((*database)->runFile(file)) << file.toStdString();
        client.reset();
        auth.reset();
        auto made = AccountStandIn::create(std::move(*database));
        ASSERT_TRUE(made) << made.error().toStdString();
        standIn = std::move(*made);
        userID = standIn->addUser(QString::fromLatin1(email), QString::fromLatin1(password));
        account = QUuid::fromString(QString::fromLatin1(userID));
        auth = signedIn();
        ASSERT_EQ(auth->phase().kind, SupabaseAuth::Phase::Kind::signedIn);
    }

    void run(const QStringList& ran)
    {
        for (const QString& file : ran) {
            const auto done = standIn->database().runFile(file);
            ASSERT_TRUE(done) << file.toStdString() << ": " << done.error().message.toStdString();
        }
        ASSERT_TRUE(standIn->reloadSchema());
    }

    // The account screen's line about the database.
    QString schemaLine()
    {
        const auto version = sync<std::optional<qint64>>(
            [&](QObject* context, auto done) { CloudStore::checkSchema(handle(), context, done); });
        EXPECT_TRUE(version) << version.error().errorDescription().toStdString();
        const auto line = SyncStatusText::schema(version ? std::optional(*version) : std::nullopt,
                                                 CloudStore::neededSchemaVersion);
        return line ? line->text : u"(no line)"_s;
    }

    QString shape()
    {
        const auto read = standIn->database().value(shapeSql);
        EXPECT_TRUE(read && *read);
        return QString::fromUtf8(read ? read->value_or(QByteArray()) : QByteArray());
    }



    // An attachment of `task` with its file in place.
    static QString attach(Computer& computer, const QUuid& task, const QString& name, const QByteArray& bytes)
    {
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        auto* file = computer.bench->insert(ModelObject::make<TaskFile>(task, name, bytes.size(), digest, at(1)));
        const QString place = TaskAttachments::location(*file).value_or(QString());
        QDir().mkpath(QFileInfo(place).absolutePath());
        QFile copy(place);
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
        EXPECT_TRUE(saveBench(*computer.bench));
        return place;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A new attachment of `task`, sent from one computer to the other through
    // the bucket; the other's round comes back. Both computers keep
    // attachments in this process's one folder, so the file is taken away
    // before the other's round must bring it back.
    std::expected<CloudStore::Result, CloudStore::SyncError> carry(Computer& from, Computer& to, const QUuid& task,
                                                                   const QString& name, const QByteArray& bytes)
    {
        const QString place = attach(from, task, name, bytes);
        const auto sent = round(from);
        EXPECT_TRUE(sent) << sent.error().errorDescription().toStdString();
        EXPECT_TRUE(QFile::remove(place));
        auto fetched = round(to);
        EXPECT_EQ(readAll(place), bytes);
        return fetched;
    }
};

const QString current = u"Database 36 \u00b7 app 36"_s;

// A new project gets everything the app needs from the files alone: sign-in,
// the rows of two computers and their attachments, each way through the bucket.
TEST_F(ShippedSchema, ANewProjectRunThroughEveryFileSyncsTwoComputersWithAttachments)
{
    openProject({});
    ASSERT_NO_FATAL_FAILURE();
    EXPECT_EQ(schemaLine(), u"The database has no migration ledger, so it is behind this build. Run the files in "
                            "Supabase/ from 022 to 36 in the SQL editor."_s);
    run(files(22));
    EXPECT_EQ(schemaLine(), current);

    Computer here;
    Computer there;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    const auto joined = carry(here, there, task->id(), u"recipe.txt"_s, "a glaze recipe");
    ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
    ASSERT_EQ(there.tasks().size(), 1);
    EXPECT_EQ(standIn->storage().keys().size(), 1);

    const auto back = carry(there, here, task->id(), u"firing.txt"_s, "cone six");
    ASSERT_TRUE(back) << back.error().errorDescription().toStdString();
    EXPECT_EQ(back->outcome.pulled, 1);
    EXPECT_EQ(standIn->storage().keys().size(), 2);
}

// A database left at 27 is told to run the files after 27; a later file run
// out of turn stops and changes nothing; the rest bring it to the build's
// version, and it syncs.
TEST_F(ShippedSchema, ADatabaseAtTwentySevenRunsTheRestAndSyncs)
{
    openProject(files(22, 27));
    ASSERT_NO_FATAL_FAILURE();
    EXPECT_EQ(schemaLine(),
              u"Database 27 \u00b7 app 36. Run the files in Supabase/ after 27 in the SQL editor, then sync again."_s);

    const QString before = shape();
    const auto skipped = standIn->database().runFile(files(29, 29).value(0));
    ASSERT_FALSE(skipped);
    EXPECT_EQ(skipped.error().message, u"This database has not had 028: run the files in Supabase/ in order up to it first."_s);
    EXPECT_EQ(shape(), before);

    // The own-rows policies as the earlier 022 made them, reading the user
    // for every row; step 34 makes them read it once per statement.
    ASSERT_TRUE(standIn->database().run(R"sql(
do $$ declare t record; begin
  for t in select tablename from pg_policies where schemaname = 'tavrbench' and policyname = 'own_rows' loop
    execute format('drop policy own_rows on tavrbench.%I', t.tablename);
    execute format('create policy own_rows on tavrbench.%I using (user_id = auth.uid()) with check (user_id = auth.uid())',
                   t.tablename);
  end loop;
end $$;
)sql"));
    const QByteArray perRow = "select count(*) from pg_policies where schemaname in ('tavrbench', 'storage', 'realtime') "
                              "and (qual ~ '(?<!SELECT )auth\\.uid\\(\\)' or with_check ~ '(?<!SELECT )auth\\.uid\\(\\)')";
    EXPECT_EQ(standIn->database().value(perRow), "9");
    run(files(28));
    EXPECT_EQ(standIn->database().value(perRow), "0");
    EXPECT_EQ(schemaLine(), current);
    Computer here;
    Computer there;
    addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    const auto joined = round(there);
    ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
    ASSERT_EQ(there.tasks().size(), 1);
    EXPECT_EQ(there.tasks().first()->title(), u"Glaze"_s);
}

// Running a file again, any of them, fails nothing and changes nothing: not
// the schema, its rules, the bucket, the ledger, nor a row.
TEST_F(ShippedSchema, EveryFileRunAgainChangesNothing)
{
    openProject(files(22));
    ASSERT_NO_FATAL_FAILURE();
    Computer here;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    attach(here, task->id(), u"recipe.txt"_s, "a glaze recipe");
    ASSERT_TRUE(round(here));
    const QString before = shape();
    for (const QString& file : files(22)) {
        SCOPED_TRACE(file.toStdString());
        const auto again = standIn->database().runFile(file);
        ASSERT_TRUE(again) << again.error().message.toStdString();
        EXPECT_EQ(shape(), before);
    }
    EXPECT_EQ(schemaLine(), current);
}

// A database that has the first tables but no ledger is told so; the files
// from 022 bring it to the build's version with its rows kept, which then
// sync to a new computer.
TEST_F(ShippedSchema, BaseTablesWithoutALedgerReachTheBuildsVersionKeepingTheirRows)
{
    openProject(files(22, 22));
    ASSERT_NO_FATAL_FAILURE();
    sql("drop table tavrbench.schema_migrations");
    ASSERT_TRUE(standIn->reloadSchema());
    const QString project = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString stamp = u"2026-03-01T09:30:00.000Z"_s;
    ASSERT_TRUE(standIn->insertRows(userID, "projects",
                                    QJsonArray{QJsonObject{{u"id"_s, project}, {u"name"_s, u"Kiln"_s},
                                                           {u"stage"_s, u"idea"_s}, {u"detail"_s, u""_s},
                                                           {u"closing_note"_s, u""_s}, {u"is_unseen"_s, false},
                                                           {u"created_at"_s, stamp}, {u"updated_at"_s, stamp}}}));
    ASSERT_TRUE(standIn->insertRows(
        userID, "tasks",
        QJsonArray{QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}, {u"project_id"_s, project},
                               {u"title"_s, u"Glaze"_s}, {u"note"_s, u"two coats"_s}, {u"board_column"_s, u"todo"_s},
                               {u"priority"_s, u"medium"_s}, {u"is_unseen"_s, false}, {u"created_at"_s, stamp},
                               {u"updated_at"_s, stamp}}}));
    EXPECT_EQ(schemaLine(), u"The database has no migration ledger, so it is behind this build. Run the files in "
                            "Supabase/ from 022 to 36 in the SQL editor."_s);

    run(files(22));
    EXPECT_EQ(schemaLine(), current);
    Computer here;
    const auto pulled = round(here);
    ASSERT_TRUE(pulled) << pulled.error().errorDescription().toStdString();
    ASSERT_EQ(here.tasks().size(), 1);
    EXPECT_EQ(here.tasks().first()->note(), u"two coats"_s);
    ASSERT_TRUE(here.tasks().first()->project());
    EXPECT_EQ(here.tasks().first()->project()->name(), u"Kiln"_s);
}

// Every file but the first, run on a project that never had 022, stops
// with the sentence that says to run 022 first, and lays nothing down.
TEST_F(ShippedSchema, EveryFileOnAnEmptyProjectSaysToRunTheFirstOneFirst)
{
    openProject({});
    ASSERT_NO_FATAL_FAILURE();
    for (const QString& file : files(23)) {
        SCOPED_TRACE(file.toStdString());
        const auto early = standIn->database().runFile(file);
        ASSERT_FALSE(early);
        EXPECT_EQ(early.error().message,
                  u"This database has not had 022: run 022_base.sql first, then the files after it in order."_s);
        EXPECT_EQ(standIn->database().value("select to_regnamespace('tavrbench') is null"), "t");
    }
}

// A platform that keeps storage.objects and realtime.messages to itself
// refuses the two policy files, each with the sentence that says what to
// do, and nothing else: every other file runs, the Account page asks for
// the step past the gap, and two computers sync. Once the policies are there
// (made in the dashboard, or by the earlier files of a database that ran
// them before they were split off), the refused files run again, keep them,
// record their steps, and attachments go through the bucket.
TEST_F(ShippedSchema, PoliciesThePlatformRefusesHoldUpNothingElse)
{
    struct Row {
        const char* name;
        // How the policies come to be there, run as the platform's own role.
        QByteArray made;
    };
    const std::vector<Row> rows{
        {"made in the dashboard, which adds to their names",
         R"sql(
create policy "task-files: read own 1abc_0" on storage.objects for select to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "task-files: add own 1abc_1" on storage.objects for insert to authenticated
  with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "task-files: replace own 1abc_2" on storage.objects for update to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "task-files: delete own 1abc_3" on storage.objects for delete to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = (select auth.uid())::text);
create policy "relay: own channel read" on realtime.messages for select to authenticated
  using (realtime.topic() = 'relay:' || (select auth.uid())::text);
create policy "relay: own channel write" on realtime.messages for insert to authenticated
  with check (realtime.topic() = 'relay:' || (select auth.uid())::text);
)sql"},
        {"made by the earlier 030 and 032",
         R"sql(
create policy "task-files: read own" on storage.objects for select to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
create policy "task-files: add own" on storage.objects for insert to authenticated
  with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
create policy "task-files: replace own" on storage.objects for update to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text)
  with check (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
create policy "task-files: delete own" on storage.objects for delete to authenticated
  using (bucket_id = 'task-files' and (storage.foldername(name))[1] = auth.uid()::text);
create policy "relay: own channel read" on realtime.messages for select to authenticated
  using (realtime.topic() = 'relay:' || auth.uid()::text);
create policy "relay: own channel write" on realtime.messages for insert to authenticated
  with check (realtime.topic() = 'relay:' || auth.uid()::text);
)sql"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openProject({}, AccountDatabase::PlatformPolicies::refused);
        ASSERT_NO_FATAL_FAILURE();
        for (const QString& file : files(22)) {
            SCOPED_TRACE(file.toStdString());
            const auto ran = standIn->database().runFile(file);
            const QString name = QFileInfo(file).fileName();
            if (name.startsWith(u"035_") || name.startsWith(u"036_")) {
                ASSERT_FALSE(ran);
                EXPECT_TRUE(ran.error().message.contains(name.startsWith(u"035_") ? u"must be owner of table objects"_s
                                                                                 : u"must be owner of table messages"_s))
                    << ran.error().message.toStdString();
                EXPECT_TRUE(ran.error().message.contains(u"as the README says, then run "_s + name.first(3) + u" again"_s))
                    << ran.error().message.toStdString();
            } else {
                EXPECT_TRUE(ran) << ran.error().message.toStdString();
            }
        }
        ASSERT_TRUE(standIn->reloadSchema());
        EXPECT_EQ(schemaLine(),
                  u"Database 34 \u00b7 app 36. Everything syncs but attachments\u2019 files and the phone link. Run 035 and "
                  "036 in the SQL editor; if the platform refuses (\u201cmust be owner of table\u201d), make the "
                  "policies listed there in the dashboard\u2019s policy editor, each as written, then run 035 and 036 "
                  "again."_s);
        Computer here;
        Computer there;
        ProjectTask* task = addTask(here, u"Glaze"_s);
        ASSERT_TRUE(round(here));
        const auto joined = round(there);
        ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
        ASSERT_EQ(there.tasks().size(), 1);
        EXPECT_FALSE(standIn->database().mayReadChannel(userID, "relay:" + userID));

        ASSERT_TRUE(standIn->database().run(row.made));
        run(files(35));
        EXPECT_EQ(schemaLine(), current);
        EXPECT_TRUE(standIn->database().mayReadChannel(userID, "relay:" + userID));
        const auto fetched = carry(here, there, task->id(), u"recipe.txt"_s, "a glaze recipe");
        EXPECT_TRUE(fetched) << fetched.error().errorDescription().toStdString();
        EXPECT_EQ(standIn->storage().keys().size(), 1);
    }
}

// A policy found under a refused file's name is kept only when it says what
// the file gives it: one made by hand that lets every signed-in user read
// every attachment, or hear every channel, is refused by name and the step
// stays unrecorded.
TEST_F(ShippedSchema, AKeptPolicyThatSaysOtherwiseIsRefusedByName)
{
    const struct {
        const char* name;
        const char* file;
        QByteArray made;
        QString refusal;
    } rows[] = {
        {"every user reads every file", "035",
         R"sql(create policy "task-files: read own" on storage.objects for select to authenticated
  using (bucket_id = 'task-files');)sql",
         u"The policy \"task-files: read own\" on storage.objects does not say what 035 gives it"_s},
        {"every user hears every channel", "036",
         R"sql(create policy "relay: own channel read" on realtime.messages for select to authenticated
  using (true);)sql",
         u"The policy \"relay: own channel read\" on realtime.messages does not say what 036 gives it"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        openProject(files(22, 34), AccountDatabase::PlatformPolicies::refused);
        ASSERT_NO_FATAL_FAILURE();
        ASSERT_TRUE(standIn->database().run(row.made));
        const QString file = files(QByteArray(row.file).toInt(), QByteArray(row.file).toInt()).value(0);

        const auto ran = standIn->database().runFile(file);

        ASSERT_FALSE(ran);
        EXPECT_TRUE(ran.error().message.contains(row.refusal)) << ran.error().message.toStdString();
        EXPECT_TRUE(ran.error().message.contains(u"as the README says"_s)) << ran.error().message.toStdString();
        const auto recorded = standIn->database().value(
            QByteArray("select count(*) from tavrbench.schema_migrations where version = ") + row.file);
        ASSERT_TRUE(recorded && *recorded);
        EXPECT_EQ(**recorded, "0");
    }
}

} // namespace
