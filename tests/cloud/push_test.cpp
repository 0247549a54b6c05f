#include "cloud_account.h"

#include "model/bench_fixture.h"

#include "cloud/object_slices.h"
#include "cloud/push.h"
#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/tombstone.h"
#include "support/log_lines.h"

using namespace Qt::StringLiterals;

namespace {

// Where the pushed bench is held: a bench in a file has every object of a
// table made into rows on the pool, by a reader of its own.
enum class Held { inMemory, inFile };

class PushToAccount : public CloudAccount, public testing::WithParamInterface<Held> {
protected:
    void SetUp() override
    {
        CloudAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        bench = openBench(GetParam() == Held::inFile ? folder.filePath(u"bench.store"_s) : QString());
        ASSERT_TRUE(bench);
        auto* project = bench->insert(
            ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage{}, QString(), at(1), std::nullopt, QString()));
        auto* task = bench->insert(ModelObject::make<ProjectTask>(u"Secret glaze"_s, QString(), TaskColumn::todo,
                                                                  Priority{}, NextKind{}, std::nullopt, at(1), 1.0));
        task->setProject(project);
        ASSERT_TRUE(saveBench(*bench, at(2)));
    }

    std::expected<qint64, CloudStore::SyncError> push(std::optional<QDateTime> since)
    {
        return push(CloudStore::PushFrom{.user = account, .since = since, .token = token()});
    }
    std::expected<qint64, CloudStore::SyncError> push(const CloudStore::PushFrom& from)
    {
        const auto pushed = sync<CloudStore::Pushed>(
            [&](QObject* context, auto done) { CloudStore::push(handle(), *bench, from, context, done); });
        if (!pushed)
            return std::unexpected(pushed.error());
        lastPushed = *pushed;
        return pushed->rows;
    }
    qsizetype accountRows(const QByteArray& table)
    {
        return standIn->database().value("select count(*) from tavrbench." + table)->value_or("0").toLongLong();
    }

    QTemporaryDir folder;
    std::unique_ptr<ModelContext> bench;
    std::optional<CloudStore::Pushed> lastPushed;
};

INSTANTIATE_TEST_SUITE_P(Benches, PushToAccount, testing::Values(Held::inMemory, Held::inFile),
                         [](const testing::TestParamInfo<Held>& info) {
                             return info.param == Held::inFile ? "InFile" : "InMemory";
                         });

TEST_P(PushToAccount, ChangedRowsGoOncePerTableThenTheDeletionLogInHundreds)
{
    QList<QUuid> gone;
    for (int i = 0; i < 250; ++i) {
        gone.append(QUuid::createUuid());
        bench->insert(ModelObject::make<Tombstone>(gone.last(), u"tasks"_s, at(3)));
    }
    const auto pushed = push(std::nullopt);
    ASSERT_TRUE(pushed) << pushed.error().errorDescription().toStdString();
    EXPECT_EQ(*pushed, 2 + 250);
    EXPECT_EQ(accountRows("projects"), 1);
    EXPECT_EQ(accountRows("tombstones"), 250);
    // The log leaves the store with the round's save.
    EXPECT_TRUE(bench->fetch<Tombstone>()->isEmpty());
    // A table's rows come back with the receipts the backend stamped on
    // them; the log's, which no mark moves past, do not.
    const QString stamped = QString::fromLatin1(
        standIn->database().value("select to_json(received_at) #>> '{}' from tavrbench.projects")->value_or(""));
    EXPECT_EQ(lastPushed->receipts.value(u"projects"_s),
              (CloudStore::OwnReceipts{.rows = 1, .first = stamped, .last = stamped}));
    EXPECT_TRUE(lastPushed->receipts.contains(u"tasks"_s));
    EXPECT_FALSE(lastPushed->receipts.contains(u"tombstones"_s));

    QList<int> chunks;
    for (const auto& request : requestsTo("/rest/v1/tasks"))
        if (request.method == "DELETE")
            chunks.append(int(item(request, u"id"_s).count(u',') + 1));
    EXPECT_EQ(chunks, (QList<int>{100, 100, 50}));
    EXPECT_EQ(requestsTo("/rest/v1/tombstones").size(), 1);
    EXPECT_TRUE(item(requestsTo("/rest/v1/tasks").last(), u"id"_s)
                    .startsWith(u"in.("_s + gone.at(200).toString(QUuid::WithoutBraces).toLower()));

    // Nothing changed since the bound: no request at all.
    const qsizetype before = standIn->requests().size();
    const auto again = push(at(2).addMSecs(1));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0);
    EXPECT_EQ(standIn->requests().size(), before);
}

// From a start, the push sends what the store holds as changed at or after
// it, what memory changed since the save, and what the account is behind on
// whatever its time; nothing else.
TEST_P(PushToAccount, FromAStartOnlyTheChangedUnsavedAndBehindObjectsGo)
{
    auto* project = bench->fetch<Project>()->first();
    const auto task = [&](const QString& title, const QDateTime& changed) {
        auto* made = bench->insert(ModelObject::make<ProjectTask>(title, QString(), TaskColumn::todo, Priority{},
                                                                  NextKind{}, std::nullopt, at(1), 1.0));
        made->setProject(project);
        made->setUpdatedAt(changed);
        return made;
    };
    task(u"Saved late"_s, at(6));
    task(u"Saved early"_s, at(1));
    auto* editedLate = task(u"Edited late"_s, at(1));
    auto* editedEarly = task(u"Edited early"_s, at(6));
    ASSERT_TRUE(bench->save());
    editedLate->setUpdatedAt(at(7));
    editedEarly->setUpdatedAt(at(2));
    task(u"Unsaved"_s, at(8));
    task(u"Deleted unsaved"_s, at(8));
    bench->remove(
        bench->fetch<ProjectTask>([](const ProjectTask& t) { return t.title() == u"Deleted unsaved"_s; })->first());

    const auto pushed =
        push(CloudStore::PushFrom{.user = account, .since = at(5), .behind = {project->id()}, .token = token()});
    ASSERT_TRUE(pushed) << pushed.error().errorDescription().toStdString();

    EXPECT_EQ(accountRows("projects"), 1) << "the account is behind on it";
    const auto titles = standIn->database().value("select string_agg(title, ',' order by title) from tavrbench.tasks");
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->value_or(QByteArray()), QByteArray("Edited late,Saved late,Unsaved"));
    EXPECT_EQ(*pushed, 4);
}

// A row the pull read only as its version, because this computer holds that
// version, is the account's copy as much as one read whole.
TEST_P(PushToAccount, AnObjectInAVersionThePullReadAsHeldIsNotSentBack)
{
    const Project* project = bench->fetch<Project>()->first();
    const qint64 version = project->updatedAt().toMSecsSinceEpoch();
    const struct {
        const char* name;
        qint64 held;
        qsizetype projectsSent;
    } cases[] = {{"the version here", version, 0}, {"another version", version - 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from tavrbench.projects");
        CloudStore::PushFrom from{.user = account, .token = token()};
        from.pulled.held.insert(u"projects"_s, {{project->id(), c.held}});
        const auto pushed = push(from);
        ASSERT_TRUE(pushed) << pushed.error().errorDescription().toStdString();
        EXPECT_EQ(accountRows("projects"), c.projectsSent);
    }
}

// The push reads a table a slice at a time while the user goes on working:
// an object edited or deleted before its slice is read goes as it is then,
// or not at all, saved or not; one edited after its slice went is sent by
// the next push, and one deleted after it leaves the account with the log. Walked by row
// number without a start, and through the change times' index from one. A
// bench in a file is read on the pool without a start: what the user touched
// meanwhile goes as it is at the end of the table's read.
TEST_P(PushToAccount, AnObjectEditedOrDeletedWhileItsTableIsReadEndsAsItIsHere)
{
    const struct {
        const char* name;
        bool fromTheSave;
    } cases[] = {{"every object", false}, {"objects changed since the save", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        QList<Category*> categories;
        for (qsizetype i = 0; i < 3 * CloudStore::objectsPerSlice; ++i)
            categories.append(
                bench->insert(ModelObject::make<Category>(u"Shelf %1"_s.arg(i), 1, int(i), Category::GitHubLinks::no)));
        const QDateTime savedAt = at(10 * round);
        const QDateTime editedAt = at(10 * round + 5);
        ASSERT_TRUE(saveBench(*bench, savedAt));
        const std::optional<QDateTime> since = c.fromTheSave ? std::optional(savedAt) : std::nullopt;
        Category* editedEarly = categories.at(0);
        Category* editedLate = categories.last();
        Category* deletedEarly = categories.at(1);
        Category* deletedLate = categories.at(categories.size() - 2);

        const auto pushed = sync<CloudStore::Pushed>([&](QObject* context, auto done) {
            CloudStore::push(handle(), *bench, CloudStore::PushFrom{.user = account, .since = since, .token = token()},
                             context, done);
            // The first slice of categories is read; the rest are not.
            editedEarly->setName(u"Edited early"_s);
            editedLate->setName(u"Edited late"_s);
            bench->remove(deletedEarly);
            EXPECT_TRUE(saveBench(*bench, editedAt));
            bench->remove(deletedLate);
        });
        ASSERT_TRUE(pushed) << pushed.error().errorDescription().toStdString();
        const auto nameInAccount = [&](const Category* category) {
            return standIn->database()
                .value("select name from tavrbench.categories where id = '" +
                       category->id().toString(QUuid::WithoutBraces).toLatin1() + "'")
                ->value_or("gone");
        };
        EXPECT_EQ(nameInAccount(editedLate), "Edited late");
        EXPECT_EQ(nameInAccount(deletedLate), "gone");
        EXPECT_EQ(nameInAccount(deletedEarly), "gone");
        EXPECT_EQ(nameInAccount(categories.at(2)), "Shelf 2");

        ASSERT_TRUE(saveBench(*bench, editedAt));
        const auto next = push(editedAt);
        ASSERT_TRUE(next) << next.error().errorDescription().toStdString();
        EXPECT_EQ(nameInAccount(editedEarly), "Edited early");
        EXPECT_EQ(nameInAccount(deletedLate), "gone");
        EXPECT_EQ(nameInAccount(deletedEarly), "gone");
        EXPECT_EQ(accountRows("categories"), round * (categories.size() - 2));
    }
}

// Rows no second connection can reach are read on this thread, and every
// one goes: a bench in memory, or a file taken away while the bench holds it
// open.
TEST_P(PushToAccount, RowsTheReaderCannotReachAreReadHereAndAllGo)
{
    const bool inFile = GetParam() == Held::inFile;
    if (inFile) {
        ASSERT_TRUE(QFile::remove(folder.filePath(u"bench.store"_s)));
    }
    const LogLines log;
    const auto pushed = push(std::nullopt);
    ASSERT_TRUE(pushed) << pushed.error().errorDescription().toStdString();
    EXPECT_EQ(*pushed, 2);
    EXPECT_EQ(accountRows("projects"), 1);
    EXPECT_EQ(accountRows("tasks"), 1);
    EXPECT_EQ(LogLines::lines().join(u'\n').contains(u"reading it here"_s), inFile);
}

TEST_P(PushToAccount, TheSettingsRowGoesWhenTheChoiceHereIsNewerThanTheLastPushAndTheAccounts)
{
    const QDateTime chosen = at(5).addMSecs(250);
    const struct {
        const char* name;
        QDateTime since;
        std::optional<QDateTime> accountChose;
        bool sent;
    } cases[] = {
        // Chosen in the millisecond the last push started, after it had read the choice.
        {"chosen as the last push started", chosen, std::nullopt, true},
        {"chosen before the last push", chosen.addMSecs(1), std::nullopt, false},
        {"the account holds this choice", at(3), chosen, false},
        {"the account holds an older choice", chosen, chosen.addMSecs(-1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CloudStore::Policy policy{
            .mergeMethod = u"rebase"_s, .coolingHours = 6, .branchPrefix = u"fix"_s, .chosenAt = chosen};
        CloudStore::Pulled pulled;
        if (c.accountChose)
            pulled.settings = CloudRows::SettingsRow{.user_id = account,
                                                     .merge_method = u"squash"_s,
                                                     .cooling_hours = 1,
                                                     .branch_prefix = u"none"_s,
                                                     .updated_at = *c.accountChose};
        const qsizetype before = requestsTo("/rest/v1/settings").size();
        const auto pushed = push(CloudStore::PushFrom{
            .user = account, .since = c.since, .policy = policy, .pulled = pulled, .token = token()});
        ASSERT_TRUE(pushed) << pushed.error().errorDescription().toStdString();
        EXPECT_EQ(*pushed, c.sent ? 1 : 0);
        EXPECT_EQ(requestsTo("/rest/v1/settings").size() - before, c.sent ? 1 : 0);
    }
}

TEST_P(PushToAccount, ABrokenTriggerStopsThePushAtItsTableAndKeepsTheLog)
{
    bench->insert(ModelObject::make<Tombstone>(QUuid::createUuid(), u"tasks"_s, at(3)));
    changeSchema("create function tavrbench.broken() returns trigger language plpgsql as $$ begin "
                 "if new.nothing is null then return new; end if; return new; end $$",
                 "drop function tavrbench.broken()");
    changeSchema("create trigger broken before insert or update on tavrbench.tasks for each row execute function "
                 "tavrbench.broken()",
                 "drop trigger broken on tavrbench.tasks");
    const LogLines log;
    const auto pushed = push(std::nullopt);
    ASSERT_FALSE(pushed);
    ASSERT_TRUE(pushed.error().problem());
    EXPECT_EQ(*pushed.error().problem(), CloudStore::Problem::brokenTrigger(u"tasks"_s));
    EXPECT_EQ(accountRows("projects"), 1);
    EXPECT_EQ(accountRows("tombstones"), 0);
    EXPECT_EQ(bench->fetch<Tombstone>()->size(), 1);
    const QString logged = LogLines::lines().join(u'\n');
    EXPECT_TRUE(logged.contains(u"A trigger refused tasks (400)"_s)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(u"Secret glaze"_s)) << logged.toStdString();
}

} // namespace

namespace {

// A record whose id another account's row holds is one the account refuses:
// the push sends every other row, of its table and of the rest, however many
// such records there are, and then fails, naming one. A table that refuses
// every row is not tried one row at a time.
class RefusedRecords : public CloudAccount {
protected:
    enum class Refused { category, project, task, deletion, everyCategory, manyCategories };

    qsizetype rowsOf(const QByteArray& user, const QByteArray& table)
    {
        return standIn->database()
            .value("select count(*) from tavrbench." + table + " where user_id = $1", {user})
            ->value_or("0")
            .toLongLong();
    }
};

TEST_F(RefusedRecords, ARecordTheAccountRefusesHoldsBackNoOther)
{
    const QByteArray bob = standIn->addUser(u"bob@example.com"_s, QString::fromLatin1(password));
    const std::pair<const char*, Refused> cases[] = {{"a category", Refused::category},
                                                     {"a project", Refused::project},
                                                     {"a task", Refused::task},
                                                     {"a deletion", Refused::deletion},
                                                     {"every category", Refused::everyCategory},
                                                     {"twenty categories of forty", Refused::manyCategories}};
    constexpr int categories = 40;
    constexpr int manyRefused = 20;
    for (const auto& [name, refused] : cases) {
        SCOPED_TRACE(name);
        for (const char* table : {"tasks", "projects", "categories", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
        Computer here;
        QList<Category*> made;
        for (int index = 0; index < categories; ++index)
            made.append(here.bench->insert(
                ModelObject::make<Category>(u"Clay %1"_s.arg(index), 0, index, Category::GitHubLinks::no)));
        QList<ProjectTask*> tasks;
        for (int index = 0; index < 3; ++index) {
            auto* project = here.bench->insert(ModelObject::make<Project>(
                u"Kiln %1"_s.arg(index), made.at(index), Stage{}, QString(), at(1), std::nullopt, QString()));
            auto* task = here.bench->insert(ModelObject::make<ProjectTask>(
                u"Glaze %1"_s.arg(index), QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, at(1),
                double(index)));
            task->setProject(project);
            tasks.append(task);
        }
        ASSERT_TRUE(saveBench(*here.bench));
        here.bench->remove(tasks.takeLast());
        ASSERT_TRUE(saveBench(*here.bench));

        // Bob's copy of the record, made on a bench of his own.
        Computer bobs;
        QUuid id;
        QByteArray table;
        switch (refused) {
        case Refused::category:
        case Refused::everyCategory:
        case Refused::manyCategories:
            id = made.at(1)->id();
            table = "categories";
            break;
        case Refused::project:
            id = tasks.at(1)->project()->id();
            table = "projects";
            break;
        case Refused::task:
            id = tasks.at(1)->id();
            table = "tasks";
            break;
        case Refused::deletion:
            id = here.bench->fetch<Tombstone>().value().first()->recordID();
            table = "tombstones";
            break;
        }
        if (refused == Refused::deletion) {
            const CloudRows::TombstoneRow row{.user_id = std::nullopt,
                                              .table_name = u"tasks"_s,
                                              .record_id = id,
                                              .deleted_at = at(1)};
            ASSERT_TRUE(standIn->insertRows(bob, table, QJsonArray{row.toJson()}));
        } else {
            auto* category = bobs.bench->insert(ModelObject::make<Category>(u"Bob's"_s, 0, 0, Category::GitHubLinks::no));
            auto* project = bobs.bench->insert(ModelObject::make<Project>(u"Bob's"_s, category, Stage{}, QString(),
                                                                          at(1), std::nullopt, QString()));
            auto* task = bobs.bench->insert(ModelObject::make<ProjectTask>(
                u"Bob's"_s, QString(), TaskColumn::todo, Priority{}, NextKind{}, std::nullopt, at(1), 1.0));
            task->setProject(project);
            (table == "categories" ? static_cast<Syncable*>(category)
             : table == "projects" ? static_cast<Syncable*>(project)
                                   : static_cast<Syncable*>(task))
                ->setId(id);
            // Bob holds the ids of the twenty categories after it too.
            for (int index = 2; refused == Refused::manyCategories && index <= manyRefused; ++index)
                bobs.bench
                    ->insert(ModelObject::make<Category>(u"Bob's %1"_s.arg(index), 0, 0, Category::GitHubLinks::no))
                    ->setId(made.at(index)->id());
            ASSERT_TRUE(saveBench(*bobs.bench));
            const QJsonObject rows = CloudStore::allRows(*bobs.bench).toJson();
            ASSERT_TRUE(standIn->insertRows(bob, table, rows.value(QString::fromLatin1(table)).toArray()));
        }
        if (refused == Refused::everyCategory)
            changeSchema("create policy no_new_rows on tavrbench.categories as restrictive for insert to authenticated "
                         "with check (false)",
                         "drop policy no_new_rows on tavrbench.categories");
        const qsizetype before = requestsTo("/rest/v1/categories").size();

        const auto result = round(here);

        ASSERT_FALSE(result);
        if (refused == Refused::everyCategory) {
            ASSERT_TRUE(result.error().backend()) << result.error().errorDescription().toStdString();
            EXPECT_EQ(result.error().backend()->status, 403);
            EXPECT_LT(requestsTo("/rest/v1/categories").size() - before, categories);
            repairSchema();
            continue;
        }
        const CloudStore::Problem* problem = result.error().problem();
        ASSERT_TRUE(problem) << result.error().errorDescription().toStdString();
        EXPECT_EQ(problem->kind, CloudStore::Problem::Kind::refusedRecords);
        EXPECT_EQ(problem->table.toStdString(), table.toStdString());
        EXPECT_EQ(problem->record, id.toString(QUuid::WithoutBraces));
        EXPECT_TRUE(result.error().errorDescription().contains(id.toString(QUuid::WithoutBraces)));
        const int refusedHere = refused == Refused::manyCategories ? manyRefused : 1;
        const auto refusedIn = [&](const char* each) { return QByteArray(each) == table ? refusedHere : 0; };
        EXPECT_EQ(rowsOf(userID, "categories"), categories - refusedIn("categories"));
        EXPECT_EQ(rowsOf(userID, "projects"), 3 - refusedIn("projects"));
        EXPECT_EQ(rowsOf(userID, "tasks"), 2 - refusedIn("tasks"));
        EXPECT_EQ(rowsOf(userID, "tombstones"), 1 - refusedIn("tombstones"));
        EXPECT_EQ(rowsOf(bob, table), refusedHere) << "bob's rows stay his";
        EXPECT_FALSE(here.bench->fetch<Tombstone>().value().isEmpty()) << "the log stays to be sent again";
    }
}

} // namespace
