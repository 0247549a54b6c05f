#include "cloud_account.h"
#include "synced_computer.h"

#include "model/bench_fixture.h"

#include "cloud/sync_round.h"
#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_deletion.h"
#include "model/project_task.h"
#include "model/stored_sync_marks.h"
#include "model/task_attachments.h"
#include "model/task_deletion.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"
#include "platform/iso_date.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class SyncRound : public CloudAccount {
protected:
    qsizetype accountRows(const QByteArray& table)
    {
        return standIn->database().value("select count(*) from tavrbench." + table)->value_or("0").toLongLong();
    }
    // The requests so far that write to the account.
    qsizetype writes() const
    {
        return std::ranges::count_if(standIn->requests(), [](const auto& request) { return request.method != "GET"; });
    }
};

TEST_F(SyncRound, TwoComputersConvergeOnEditsAndDeletions)
{
    Computer here;
    Computer there;
    addTask(here, u"Glaze"_s);
    const auto first = round(here);
    ASSERT_TRUE(first) << first.error().errorDescription().toStdString();
    EXPECT_EQ(first->outcome.pushed, 2);
    EXPECT_EQ(first->marks.user, account);
    ASSERT_TRUE(first->marks.pushedFrom);

    const auto joined = round(there);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->outcome.pulled, 2);
    ASSERT_EQ(there.tasks().size(), 1);
    ASSERT_TRUE(there.tasks().first()->project());

    there.tasks().first()->setTitle(u"Glaze twice"_s);
    ASSERT_TRUE(saveBench(*there.bench));
    ASSERT_TRUE(round(there));
    const auto edited = round(here);
    ASSERT_TRUE(edited);
    EXPECT_EQ(here.tasks().first()->title(), u"Glaze twice"_s);

    TaskDeletion::remove(*here.tasks().first(), *here.bench, nullptr);
    ASSERT_TRUE(round(here));
    EXPECT_TRUE(here.bench->fetch<Tombstone>()->isEmpty());
    EXPECT_EQ(accountRows("tasks"), 0);
    const auto removed = round(there);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->outcome.removed, 1);
    EXPECT_TRUE(there.tasks().isEmpty());

    // Nothing changed anywhere: nothing moves but the push's start, and what
    // the views hear of is the marks alone, which they pass over.
    int turns = 0;
    QObject watching;
    QObject::connect(there.bench.get(), &ModelContext::changed, &watching, [&] {
        ++turns;
        EXPECT_TRUE(StoredSyncMarks::onlyMarks(there.bench->touchedObjects()));
    });
    const auto quiet = round(there);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->outcome, CloudStore::Outcome{});
    EXPECT_GT(turns, 0);
}

TEST_F(SyncRound, AnUndoneDeletionSurvivesAndItsTombstoneLeavesTheAccount)
{
    Computer here;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    const QUuid id = task->id();
    const TaskDeletion::Snapshot snapshot(*task);
    TaskDeletion::remove(*task, *here.bench, nullptr);
    // The deletion reached the account (from a push cut short here) before
    // the user took it back.
    ASSERT_TRUE(standIn->insertRows(
        userID, "tombstones",
        QJsonArray{
            QJsonObject{{u"table_name"_s, u"tasks"_s},
                        {u"record_id"_s, id.toString(QUuid::WithoutBraces)},
                        {u"deleted_at"_s, QDateTime::currentDateTimeUtc().addSecs(-1).toString(Qt::ISODateWithMs)}}}));
    ASSERT_TRUE(TaskDeletion::restore(snapshot, *here.bench));
    ASSERT_EQ(here.tasks().first()->id(), id);

    ASSERT_TRUE(round(here));
    ASSERT_EQ(here.tasks().size(), 1);
    EXPECT_EQ(accountRows("tombstones"), 0);

    Computer there;
    ASSERT_TRUE(round(there));
    ASSERT_EQ(there.tasks().size(), 1);
    EXPECT_EQ(there.tasks().first()->id(), id);
}

// The round after a deletion first reads back the row its own last push
// wrote; the deletion, which has not left yet, is newer.
TEST_F(SyncRound, ATaskDeletedAfterItsPushIsNotBroughtBackByItsOwnRow)
{
    Computer here;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    TaskDeletion::remove(*task, *here.bench, nullptr);

    const auto next = round(here);
    ASSERT_TRUE(next);
    EXPECT_TRUE(here.tasks().isEmpty());
    EXPECT_EQ(accountRows("tasks"), 0);
    ASSERT_TRUE(round(here));
    EXPECT_TRUE(here.tasks().isEmpty());
}

// Two computers edit one task; the older edit's push had pulled before the
// newer one reached the account, and overwrites it there.
TEST_F(SyncRound, AnOlderCopyPushedOverANewerOneLosesToItAgain)
{
    Computer here;
    Computer there;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    ASSERT_TRUE(round(there));
    task->setTitle(u"Glaze twice"_s);
    ASSERT_TRUE(saveBench(*here.bench));
    ASSERT_TRUE(round(here));
    sql("update tavrbench.tasks set title = 'Glaze once', updated_at = updated_at - interval '1 millisecond'");

    ASSERT_TRUE(round(here));
    ASSERT_TRUE(round(there));
    ASSERT_EQ(there.tasks().size(), 1);
    EXPECT_EQ(there.tasks().first()->title(), u"Glaze twice"_s);
    EXPECT_EQ(here.tasks().first()->title(), u"Glaze twice"_s);
}

TEST_F(SyncRound, AChangeSavedInTheMillisecondThePushStartedGoesOutNextRound)
{
    Computer here;
    Computer there;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    // Saved after the push had read the tasks, within the millisecond it started.
    task->setTitle(u"Glaze twice"_s);
    task->setUpdatedAt(*here.marks.pushedFrom);
    ASSERT_TRUE(here.bench->save());

    const auto next = round(here);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->outcome.pushed, 1);
    ASSERT_TRUE(round(there));
    ASSERT_EQ(there.tasks().size(), 1);
    EXPECT_EQ(there.tasks().first()->title(), u"Glaze twice"_s);
}

TEST_F(SyncRound, RowsTakenFromTheAccountAreNotSentBack)
{
    Computer here;
    Computer there;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    const QByteArray bytes = "a glaze recipe";
    auto* file = here.bench->insert(ModelObject::make<TaskFile>(
        task->id(), u"recipe.txt"_s, bytes.size(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), at(1)));
    const QString place = TaskAttachments::location(*file).value();
    QDir().mkpath(QFileInfo(place).absolutePath());
    QFile copy(place);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    copy.close();
    ASSERT_TRUE(saveBench(*here.bench));
    ASSERT_TRUE(round(here));

    // The first sync into an empty store takes the whole bench and writes
    // nothing back, the attachment's file included.
    const auto before = writes();
    const auto joined = round(there);
    ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
    EXPECT_EQ(joined->outcome.pulled, 3);
    EXPECT_EQ(joined->outcome.pushed, 0);
    EXPECT_EQ(writes(), before);

    // An edit made there afterwards goes out once, and does not come back
    // from here.
    there.tasks().first()->setTitle(u"Glaze twice"_s);
    ASSERT_TRUE(saveBench(*there.bench));
    const auto edited = round(there);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->outcome.pushed, 1);
    const auto taken = round(here);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->outcome, (CloudStore::Outcome{.pushed = 0, .pulled = 1, .removed = 0}));
    EXPECT_EQ(here.tasks().first()->title(), u"Glaze twice"_s);
}

// A first sync writes each slice of the rows it took on the pool, and the
// user may save before that write is in: the save stamps only the user's
// own changes, never the rows still being written, which go back to the
// account with no change of their own.
TEST_F(SyncRound, AUserSaveWhileTheTakenRowsAreWrittenStampsOnlyTheUsersEdit)
{
    enum class Edit { newProject, landedTask };
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {{"a project added", Edit::newProject}, {"a task just taken retitled", Edit::landedTask}};
    Computer here;
    for (const QString& title : {u"Glaze"_s, u"Fire"_s, u"Sand"_s})
        addTask(here, title);
    ASSERT_TRUE(round(here));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Computer there;
        bool edited = false;
        // Heard in the turn after the slice that made the tasks, while its
        // write is still on its way to the pool or back.
        QObject watching;
        QObject::connect(there.bench.get(), &ModelContext::changed, &watching, [&] {
            const QList<ProjectTask*> tasks = there.tasks();
            if (edited || tasks.isEmpty())
                return;
            edited = true;
            if (c.edit == Edit::newProject)
                there.bench->insert(ModelObject::make<Project>(u"Studio"_s, nullptr, Stage{}, QString(), at(2),
                                                               std::nullopt, QString()));
            else
                tasks.first()->setTitle(u"Glaze again"_s);
            EXPECT_TRUE(saveBench(*there.bench));
        });
        const qsizetype held = accountRows("projects") + accountRows("tasks");
        const auto joined = round(there);
        ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
        ASSERT_TRUE(edited);
        EXPECT_EQ(joined->outcome.pulled, held);
        EXPECT_EQ(joined->outcome.pushed, 1) << "only the user's edit goes back";
        EXPECT_EQ(there.tasks().size(), 3);
    }
}

// What a first sync says of the clocks: the one running on another computer
// is shown, every closed run is forgotten, whether the round pulled a few
// runs or more than it reads on the interface thread.
TEST_F(SyncRound, AFirstSyncTellsTheClockRunningElsewhereHoweverManyRunsItPulled)
{
    qsizetype pulled = 0;
    for (const qsizetype closed : {qsizetype(2), CloudStore::rowsPerSlice + 1}) {
        SCOPED_TRACE(closed);
        Computer here;
        ProjectTask* task = addTask(here, u"Glaze"_s);
        auto* entry = here.bench->insert(ModelObject::make<TimeEntry>(task->project(), u"Firing"_s, at(1)));
        QList<TimeSession*> runs;
        for (qsizetype i = 0; i < closed; ++i) {
            runs.append(here.bench->insert(ModelObject::make<TimeSession>(at(1).addSecs(i * 60), at(1).addSecs(i * 60 + 30))));
            runs.last()->setEntry(entry);
        }
        const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-600);
        auto* running = here.bench->insert(ModelObject::make<TimeSession>(started, std::nullopt));
        running->setEntry(entry);
        ASSERT_TRUE(saveBench(*here.bench));
        ASSERT_TRUE(round(here));
        pulled += closed + 1;

        Computer there;
        const auto joined = round(there);
        ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
        const auto& clocks = joined->openElsewhere;
        EXPECT_EQ(clocks.size(), pulled);
        EXPECT_EQ(clocks.value(running->id()), CloudStore::ElsewhereClock(task->project()->id(), started));
        for (const TimeSession* run : runs) {
            ASSERT_TRUE(clocks.contains(run->id()));
            EXPECT_EQ(clocks.value(run->id()), std::nullopt);
        }
    }
}

// Benches in files, as the app holds them beside its caches in memory: a
// first sync reads every saved row on the pool, for the copies that share an
// id and for the rows to push, and a bench that took the account whole sends
// nothing back.
TEST_F(SyncRound, AFirstSyncOfBenchesInFilesGivesSharedIdsTheirOwnAndSendsNothingBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Computer here{.bench = openBenchWithCaches(folder.filePath(u"here.store"_s))};
    Computer there{.bench = openBenchWithCaches(folder.filePath(u"there.store"_s))};
    addTask(here, u"Glaze"_s);
    const QUuid shared = QUuid::createUuid();
    for (int day : {2, 3}) {
        auto* copy = here.bench->insert(ModelObject::make<Category>(u"Work"_s, 0, 0, Category::GitHubLinks::no));
        copy->setId(shared);
        copy->setUpdatedAt(at(day));
    }
    ASSERT_TRUE(here.bench->save());

    const auto first = round(here);
    ASSERT_TRUE(first) << first.error().errorDescription().toStdString();
    EXPECT_EQ(accountRows("categories"), 2);
    EXPECT_EQ(standIn->database()
                  .value("select count(*) from tavrbench.categories where id = '" +
                         shared.toString(QUuid::WithoutBraces).toLatin1() + "'")
                  ->value_or("0"),
              "1")
        << "the newer copy keeps the id";
    EXPECT_EQ(first->outcome.pushed, 4);

    const auto before = writes();
    const auto joined = round(there);
    ASSERT_TRUE(joined) << joined.error().errorDescription().toStdString();
    EXPECT_EQ(joined->outcome.pulled, 4);
    EXPECT_EQ(joined->outcome.pushed, 0);
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(there.tasks().size(), 1);
}

// A computer whose clock is set forward between its rounds, as NTP, a hand
// or a resumed machine does, still reads every row written elsewhere: the
// time between its rounds is measured on the steady clock, so its marks
// never pass what the backend's clock reached.
TEST_F(SyncRound, AClockSetForwardBetweenRoundsMissesNoRowWrittenElsewhere)
{
    Computer here;
    Computer there;
    ProjectTask* task = addTask(there, u"Glaze"_s);
    ASSERT_TRUE(round(there));
    std::chrono::seconds skew{};
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(syncRound(*here.bench, here.marks, here.device, skew));
        skew += std::chrono::minutes(2);
    }
    task->setTitle(u"Fired"_s);
    ASSERT_TRUE(saveBench(*there.bench));
    ASSERT_TRUE(round(there));

    const auto pulled = syncRound(*here.bench, here.marks, here.device, skew);

    ASSERT_TRUE(pulled) << pulled.error().errorDescription().toStdString();
    EXPECT_EQ(pulled->outcome.pulled, 1);
    ASSERT_EQ(here.tasks().size(), 1);
    EXPECT_EQ(here.tasks().first()->title(), u"Fired"_s);
}

TEST_F(SyncRound, ARowStampedInTheOverlapArrivesAndAQuietAccountIsNotReadAgain)
{
    Computer here;
    Computer there;
    addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    ASSERT_TRUE(round(there));
    const QDateTime newest = there.marks.received.value(u"tasks"_s);
    ASSERT_TRUE(newest.isValid());
    // As if that round had been an overlap ago.
    CloudStore::Marks earlier = there.marks;
    earlier.pushedFrom = earlier.pushedFrom->addSecs(-10);
    earlier.pushedFromSteady = *earlier.pushedFromSteady - std::chrono::seconds(10);
    there.keepMarks(earlier);

    // A third computer's task that the backend stamped before the newest one
    // there has read, but that only shows now, as a slow write does.
    changeSchema("alter table tavrbench.tasks disable trigger stamp_received_at",
                 "alter table tavrbench.tasks enable trigger stamp_received_at");
    const QByteArray stamped = isoMillis(newest.addSecs(-5)).toLatin1();
    sql("insert into tavrbench.tasks (id, user_id, title, note, board_column, priority, sort_index, is_unseen,"
        " created_at, updated_at, received_at) values ('" +
        QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "', '" + userID +
        "', 'Fire', '', 'todo', 'medium', 2, false, '" + stamped + "', '" + stamped + "', '" + stamped + "')");
    repairSchema();
    const auto late = round(there);
    ASSERT_TRUE(late) << late.error().errorDescription().toStdString();
    EXPECT_EQ(late->outcome.pulled, 1);
    EXPECT_EQ(there.tasks().size(), 2);

    // Everything up to the newest row has now been read after the overlap, so
    // the next round asks only for what came after it: its read of the
    // overlap, as versions, starts there.
    const auto quiet = round(there);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->outcome, CloudStore::Outcome{});
    QList<LoopbackHttpServer::Request> versionReads;
    for (const auto& request : requestsTo("/rest/v1/tasks"))
        if (item(request, u"select"_s) == u"id,updated_at,received_at"_s)
            versionReads.append(request);
    ASSERT_FALSE(versionReads.isEmpty());
    EXPECT_EQ(item(versionReads.last(), u"received_at"_s).toStdString(), (u"gt."_s + isoMillis(newest)).toStdString());
}

TEST_F(SyncRound, ABenchOfAnotherAccountCopiesNothing)
{
    Computer here;
    addTask(here, u"Glaze"_s);
    here.marks.user = QUuid::createUuid();
    const auto refused = round(here);
    ASSERT_FALSE(refused);
    ASSERT_TRUE(refused.error().problem());
    EXPECT_EQ(*refused.error().problem(), CloudStore::Problem::anotherAccount());
    EXPECT_TRUE(requestsTo("/rest/v1/").isEmpty());
}

TEST_F(SyncRound, ACallerGoneMidRoundGetsNoAnswerAndNothingMoreIsSent)
{
    Computer here;
    addTask(here, u"Glaze"_s);
    standIn->inject("/rest/v1/tasks", AccountStandIn::Fault::hang);
    bool answered = false;
    auto context = std::make_unique<QObject>();
    CloudStore::sync(handle(), *here.bench, here.marks, CloudStore::Policy{}, QDateTime::currentDateTimeUtc(),
                     here.device, context.get(), [&](const auto&) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/rest/v1/tasks").isEmpty(); }));
    context.reset();

    // Another computer's whole round runs past where the first one stopped.
    Computer elsewhere;
    ASSERT_TRUE(round(elsewhere));
    EXPECT_FALSE(answered);
    EXPECT_EQ(accountRows("tasks"), 0);
    EXPECT_EQ(accountRows("projects"), 0);
    EXPECT_EQ(requestsTo("/rest/v1/tasks").size(), 2);
}

TEST_F(SyncRound, ADatabaseBehindFailsTheRoundUntilItIsMigrated)
{
    Computer here;
    addTask(here, u"Glaze"_s);
    changeSchema("alter table tavrbench.tasks rename column note to old_note",
                 "alter table tavrbench.tasks rename column old_note to note");
    const auto refused = round(here);
    ASSERT_FALSE(refused);
    ASSERT_TRUE(refused.error().problem()) << refused.error().errorDescription().toStdString();
    EXPECT_EQ(refused.error().problem()->kind, CloudStore::Problem::Kind::needsMigration);
    // The rows that went before stay sent, the marks stay where they were.
    EXPECT_EQ(accountRows("projects"), 1);
    EXPECT_EQ(here.marks, CloudStore::Marks{});

    repairSchema();
    const auto recovered = round(here);
    ASSERT_TRUE(recovered) << recovered.error().errorDescription().toStdString();
    EXPECT_EQ(accountRows("tasks"), 1);
}

// The marks say what the store holds only while the store holds those very
// marks: a store emptied or made afresh under them, or one restored from a
// copy taken before the last round, is read again from the account in full.
TEST_F(SyncRound, AStoreThatHoldsLessThanItsMarksSayIsFilledAgain)
{
    enum class Loss { emptied, restored, keptBeforeStoresHadMarks, marksSetBack };
    const std::pair<const char*, Loss> losses[] = {
        {"emptied", Loss::emptied},
        {"restored", Loss::restored},
        {"kept by a version before stores had marks", Loss::keptBeforeStoresHadMarks},
        {"marks set back, as an import does", Loss::marksSetBack}};
    for (const auto& [name, loss] : losses) {
        SCOPED_TRACE(name);
        for (const char* table : {"tasks", "projects", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"bench.store"_s);
        Computer here{.bench = openBench(path)};
        Computer there;
        addTask(there, u"Glaze"_s);
        ASSERT_TRUE(round(there));
        ASSERT_TRUE(round(here));
        ASSERT_EQ(here.tasks().size(), 1);
        const QString older = folder.filePath(u"older.store"_s);
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
            if (QFile::exists(path + suffix)) {
                ASSERT_TRUE(QFile::copy(path + suffix, older + suffix));
            }
        }
        addTask(there, u"Trim"_s);
        ASSERT_TRUE(round(there));
        ASSERT_TRUE(round(here));
        ASSERT_EQ(here.tasks().size(), 2);
        // As if the rows had come in longer ago than a pull reads back.
        CloudStore::Marks later = here.marks;
        for (QDateTime& mark : later.received)
            mark = mark.addSecs(60);
        here.keepMarks(later);

        switch (loss) {
        case Loss::emptied:
            here.bench = openBench();
            break;
        case Loss::restored:
            here.bench = openBench(older);
            break;
        case Loss::keptBeforeStoresHadMarks: {
            // Held here: a range over the fetch's own answer would outlive it.
            const QList<StoredSyncMarks*> kept = here.bench->fetch<StoredSyncMarks>().value();
            for (StoredSyncMarks* each : kept)
                here.bench->remove(each);
            ASSERT_TRUE(here.bench->save());
            break;
        }
        case Loss::marksSetBack:
            here.marks.pushedFrom.reset();
            break;
        }
        const auto refilled = round(here);
        ASSERT_TRUE(refilled);
        // Only a loss is told of.
        const bool lost = loss == Loss::emptied || loss == Loss::restored;
        EXPECT_EQ(refilled->refill, lost ? CloudStore::Refill::storeHeldLess : CloudStore::Refill::none);
        EXPECT_EQ(here.tasks().size(), 2);
        const std::string account = rowsText(comparable(CloudAccount::accountRows()));
        EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*here.bench))), account);
    }
}

// This computer deleted a task and had not sent the deletion when another
// computer's later edit of it arrived: the edit wins in one round, here, in
// the account and on a computer that signs in afterwards.
TEST_F(SyncRound, AnEditFromElsewhereWinsOverAnOlderDeletionNotSentYet)
{
    Computer here;
    Computer there;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    ASSERT_TRUE(round(here));
    ASSERT_TRUE(round(there));
    TaskDeletion::remove(*task, *here.bench, nullptr);
    const QDateTime deletedAt = here.bench->fetch<Tombstone>()->first()->deletedAt();
    there.tasks().first()->setTitle(u"Glaze twice"_s);
    ASSERT_TRUE(saveBench(*there.bench, deletedAt.addMSecs(1)));
    ASSERT_TRUE(round(there));

    ASSERT_TRUE(round(here));
    ASSERT_EQ(here.tasks().size(), 1);
    EXPECT_EQ(here.tasks().first()->title(), u"Glaze twice"_s);
    EXPECT_TRUE(here.bench->fetch<Tombstone>()->isEmpty());
    EXPECT_EQ(accountRows("tombstones"), 0);
    Computer later;
    ASSERT_TRUE(round(later));
    ASSERT_EQ(later.tasks().size(), 1);
    EXPECT_EQ(later.tasks().first()->title(), u"Glaze twice"_s);
}

// The round after an attachment's deletion first reads back the row its own
// last push wrote, as for a task.
TEST_F(SyncRound, AnAttachmentDeletedAfterItsPushIsNotBroughtBackByItsOwnRow)
{
    Computer here;
    ProjectTask* task = addTask(here, u"Glaze"_s);
    auto* file = here.bench->insert(ModelObject::make<TaskFile>(task->id(), u"recipe.txt"_s, 0, QString(), at(1)));
    ASSERT_TRUE(saveBench(*here.bench));
    ASSERT_TRUE(round(here));
    ASSERT_EQ(accountRows("task_files"), 1);
    ASSERT_TRUE(TaskAttachments::remove(*file, *here.bench));
    ASSERT_TRUE(saveBench(*here.bench));

    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(round(here));
        EXPECT_TRUE(all<TaskFile>(*here.bench).isEmpty()) << "round " << pass;
        EXPECT_EQ(accountRows("task_files"), 0) << "round " << pass;
    }
}

// A task added to, or moved into, a project that another computer deletes
// about the same time: the later of the two wins everywhere. A deletion
// after the task's change takes the task too, and that deletion reaches the
// account; a change after the deletion brings the project back.
TEST_F(SyncRound, ATaskAddedOrMovedIntoAProjectDeletedElsewhereFollowsTheLaterOfTheTwo)
{
    enum class Change { added, movedIn };
    enum class Deletion { later, earlier };
    enum class Rounds { deleterFirst, deleterAfterThePush };
    struct Case {
        const char* name;
        Change change;
        Deletion deletion;
        Rounds rounds;
    };
    const Case cases[] = {
        {"added, deletion later, deleter first", Change::added, Deletion::later, Rounds::deleterFirst},
        {"added, deletion later, deleter after", Change::added, Deletion::later, Rounds::deleterAfterThePush},
        {"added, deletion earlier, deleter first", Change::added, Deletion::earlier, Rounds::deleterFirst},
        {"added, deletion earlier, deleter after", Change::added, Deletion::earlier, Rounds::deleterAfterThePush},
        {"moved in, deletion later, deleter first", Change::movedIn, Deletion::later, Rounds::deleterFirst},
        {"moved in, deletion later, deleter after", Change::movedIn, Deletion::later, Rounds::deleterAfterThePush},
        {"moved in, deletion earlier, deleter first", Change::movedIn, Deletion::earlier, Rounds::deleterFirst},
        {"moved in, deletion earlier, deleter after", Change::movedIn, Deletion::earlier, Rounds::deleterAfterThePush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"tasks", "projects", "tombstones"})
            sql(QByteArray("delete from tavrbench.") + table);
        Computer mover;
        Computer deleter;
        ProjectTask* moving = addTask(mover, u"Throw"_s);
        Project* doomed = mover.bench->insert(
            ModelObject::make<Project>(u"Doomed"_s, nullptr, Stage{}, QString(), at(1), std::nullopt, QString()));
        ASSERT_TRUE(saveBench(*mover.bench));
        const QUuid doomedID = doomed->id();
        ASSERT_TRUE(round(mover));
        ASSERT_TRUE(round(deleter));

        const auto change = [&] {
            ProjectTask* task = moving;
            if (c.change == Change::added)
                task = mover.bench->insert(ModelObject::make<ProjectTask>(u"Trim"_s, QString(), TaskColumn::todo,
                                                                          Priority{}, NextKind{}, std::nullopt,
                                                                          QDateTime::currentDateTimeUtc(), 2.0));
            task->setProject(doomed);
            EXPECT_TRUE(saveBench(*mover.bench));
            return task->id();
        };
        const auto remove = [&] {
            Project* there =
                deleter.bench->fetch<Project>([&](const Project& p) { return p.id() == doomedID; })->first();
            ProjectDeletion::remove(*there, *deleter.bench);
        };
        // Each side's change is stamped with the clock; the second waits for
        // the clock to have moved past the first.
        const auto afterNow = [] {
            const QDateTime first = QDateTime::currentDateTimeUtc();
            ASSERT_TRUE(waitUntil([&] { return QDateTime::currentDateTimeUtc() > first; }));
        };
        QUuid changed;
        if (c.deletion == Deletion::later) {
            changed = change();
            afterNow();
            remove();
        } else {
            remove();
            afterNow();
            changed = change();
        }
        if (c.rounds == Rounds::deleterFirst) {
            ASSERT_TRUE(round(deleter));
            ASSERT_TRUE(round(mover));
        } else {
            ASSERT_TRUE(round(mover));
            ASSERT_TRUE(round(deleter));
        }
        bool quiet = false;
        for (int pass = 0; pass < 4 && !quiet; ++pass) {
            const auto fromMover = round(mover);
            const auto fromDeleter = round(deleter);
            quiet = fromMover && fromDeleter && fromMover->outcome == CloudStore::Outcome{} &&
                    fromDeleter->outcome == CloudStore::Outcome{};
        }
        EXPECT_TRUE(quiet);

        const CloudRows::Batch account = CloudAccount::accountRows();
        QSet<QUuid> buried;
        for (const CloudRows::TombstoneRow& row : account.tombstones)
            buried.insert(row.record_id);
        for (const CloudRows::TaskRow& row : account.tasks)
            EXPECT_FALSE(row.project_id && buried.contains(*row.project_id)) << row.title.toStdString();
        for (const Computer* computer : {&mover, &deleter})
            for (const ProjectTask* task : computer->tasks()) {
                EXPECT_TRUE(task->project()) << task->title().toStdString();
                EXPECT_FALSE(task->awaitedParentID()) << task->title().toStdString();
            }
        const bool taskKept = std::ranges::any_of(account.tasks, [&](const auto& row) { return row.id == changed; });
        const bool projectKept =
            std::ranges::any_of(account.projects, [&](const auto& row) { return row.id == doomedID; });
        EXPECT_EQ(taskKept, c.deletion == Deletion::earlier);
        EXPECT_EQ(projectKept, c.deletion == Deletion::earlier);
        EXPECT_EQ(buried.contains(changed), c.deletion == Deletion::later) << "the task's own deletion was sent";
        const std::string accountText = rowsText(comparable(account));
        EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*mover.bench))), accountText);
        EXPECT_EQ(rowsText(comparable(CloudStore::allRows(*deleter.bench))), accountText);
    }
}

} // namespace
