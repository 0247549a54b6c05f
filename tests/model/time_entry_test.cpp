/*
 * Checks how time entries add up their sessions, keep a copy of their project's name and find
 * their linked task, and that an older store gains the device column. Most cases share a fixture
 * that opens a bench context and inserts one project with one entry, to which helpers attach
 * sessions and tasks. Time is measured against a fixed moment passed in, so the expected seconds
 * are exact. The store test instead reopens one file on disk several times, and each context must
 * close before the next opening.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/sqlite_database.h"
#include "support/case_name.h"

#include <QTemporaryDir>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

// Running sessions are measured up to this moment and not the real clock, which keeps the results
// repeatable.
const QDateTime entryNow(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);

// A negative argument gives a moment after entryNow: secondsAgo(-30) lies 30 seconds ahead.
// Fractions survive down to the millisecond, so 1.25 becomes 1250 ms.
QDateTime secondsAgo(double seconds)
{
    return entryNow.addMSecs(qint64(-seconds * 1000));
}

// Members are initialised in the order they are declared: the context must come before the
// project, which is inserted into it, and the project before the entry that refers to it.
class TimeEntryTest : public testing::Test {
protected:
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = addProject(u"Kiln"_s);
    TimeEntry* entry = context->insert(ModelObject::make<TimeEntry>(project, u"glazing"_s, secondsAgo(7200)));

    Project* addProject(const QString& name)
    {
        return context->insert(
            ModelObject::make<Project>(name, nullptr, Stage::building, QString(), entryNow, std::nullopt, QString()));
    }

    // The session is never inserted by hand; setEntry is what ties it to the fixture's entry. The
    // local handle ends at the return, so the link has to be made before the raw pointer is handed
    // out. An end of nullopt makes a running session.
    TimeSession* addSession(const QDateTime& start, std::optional<QDateTime> end)
    {
        auto session = ModelObject::make<TimeSession>(start, end);
        session->setEntry(entry);
        return session.get();
    }

    // The owner is a parameter so that a test can also place a task in a project other than the
    // entry's.
    ProjectTask* addTask(Project* owner)
    {
        auto task = ModelObject::make<ProjectTask>(u"task"_s, QString(), TaskColumn::todo, Priority::medium,
                                                   NextKind::doIt, std::nullopt, entryNow, 1.0);
        task->setProject(owner);
        return task.get();
    }
};

TEST_F(TimeEntryTest, InitTakesTheProjectsNameAndNoSessions)
{
    EXPECT_EQ(entry->project(), project);
    EXPECT_EQ(entry->projectName(), u"Kiln"_s);
    EXPECT_EQ(entry->note(), u"glazing"_s);
    EXPECT_EQ(entry->createdAt(), secondsAgo(7200));
    EXPECT_EQ(entry->taskID(), std::nullopt);
    EXPECT_TRUE(entry->sessions().isEmpty());
    EXPECT_EQ(project->timeEntries(), QList<TimeEntry*>{entry});
    EXPECT_STREQ(TimeEntry::tableName, "time_entries");
    EXPECT_STREQ(TimeSession::tableName, "time_sessions");
}

TEST_F(TimeEntryTest, WithoutSessionsNothingIsLoggedAndItStartedInTheDistantPast)
{
    EXPECT_DOUBLE_EQ(entry->seconds(entryNow), 0);
    EXPECT_FALSE(entry->isRunning());
    EXPECT_EQ(entry->openSession(), nullptr);
    // With no session to take a start from, startedAt() falls back to the first day of year 1, a
    // valid date and not a null one.
    EXPECT_EQ(entry->startedAt(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(TimeEntryTest, ARunningEntryGrowsWithTheTimePassedIn)
{
    TimeSession* running = addSession(secondsAgo(90), std::nullopt);
    EXPECT_DOUBLE_EQ(entry->seconds(entryNow), 90);
    // Nothing is stored between the two calls: the open session is measured again against the
    // later moment, giving 90 + 10 seconds.
    EXPECT_DOUBLE_EQ(entry->seconds(entryNow.addSecs(10)), 100);
    EXPECT_TRUE(entry->isRunning());
    EXPECT_EQ(entry->openSession(), running);
}

// A nullopt end means the session still runs, and its span is then measured up to entryNow.
struct SpanCase {
    const char* name;
    QDateTime start;
    std::optional<QDateTime> end;
    double seconds;
};

class SessionSpan : public testing::TestWithParam<SpanCase> {};

TEST_P(SessionSpan, IsNeverNegative)
{
    const auto session = ModelObject::make<TimeSession>(GetParam().start, GetParam().end);
    EXPECT_DOUBLE_EQ(session->seconds(entryNow), GetParam().seconds);
}

// ClosedIgnoresNow lies wholly in the future, from 7200 to 7230 seconds ahead, and still counts
// its 30 seconds because a closed session doesn't look at the moment passed in. A reversed span, a
// running one that starts later than now and an invalid start all give 0, so they can't reduce an
// entry's total.
INSTANTIATE_TEST_SUITE_P(Sessions, SessionSpan,
                         testing::Values(SpanCase{"Closed", secondsAgo(3600), secondsAgo(1800), 1800},
                                         SpanCase{"ClosedIgnoresNow", secondsAgo(-7200), secondsAgo(-7230), 30},
                                         SpanCase{"FractionsCount", secondsAgo(1.25), entryNow, 1.25},
                                         SpanCase{"EndBeforeStart", secondsAgo(60), secondsAgo(120), 0},
                                         SpanCase{"RunningStartsAfterNow", secondsAgo(-30), std::nullopt, 0},
                                         SpanCase{"InvalidStart", QDateTime(), entryNow, 0}),
                         CaseName());

TEST_F(TimeEntryTest, ClosedAndOpenSessionsAddUp)
{
    TimeSession* closed = addSession(secondsAgo(7200), secondsAgo(3600));
    TimeSession* open = addSession(secondsAgo(60), std::nullopt);
    addSession(secondsAgo(30), secondsAgo(90)); // ends before it starts: adds nothing

    // 3600 from the closed session, 60 from the open one and 0 from the reversed one. Without the
    // lower limit of 0 the last would take away 60.
    EXPECT_DOUBLE_EQ(entry->seconds(entryNow), 3660);
    EXPECT_TRUE(entry->isRunning());
    EXPECT_EQ(entry->openSession(), open);
    EXPECT_EQ(entry->startedAt(), closed->start());
}

TEST_F(TimeEntryTest, OpenSessionIsTheFirstLiveOneWithoutAnEnd)
{
    // This open session is both added first and the earliest, so it would be the answer if deleted
    // sessions weren't passed over.
    TimeSession* deleted = addSession(secondsAgo(300), std::nullopt);
    addSession(secondsAgo(200), secondsAgo(100));
    TimeSession* first = addSession(secondsAgo(50), std::nullopt);
    addSession(secondsAgo(40), std::nullopt);
    context->remove(deleted);
    EXPECT_EQ(entry->openSession(), first);
}

TEST_F(TimeEntryTest, ADeletedSessionNoLongerCounts)
{
    addSession(secondsAgo(600), secondsAgo(300));
    TimeSession* earlier = addSession(secondsAgo(7200), std::nullopt);
    context->remove(earlier);

    // Removal marks the session without taking it out of sessions() before a save, so sums must go
    // over liveSessions(). Counting the removed one would add 7200 seconds, leave the entry
    // running and move its start back.
    EXPECT_EQ(entry->liveSessions().size(), 1);
    EXPECT_EQ(entry->sessions().size(), 2);
    EXPECT_DOUBLE_EQ(entry->seconds(entryNow), 300);
    EXPECT_FALSE(entry->isRunning());
    EXPECT_EQ(entry->startedAt(), secondsAgo(600));
}

TEST_F(TimeEntryTest, AfterItsProjectIsDeletedTheEntryKeepsTheName)
{
    entry->setTaskID(addTask(project)->id());
    // Proves that the link works first, so that the null at the end comes from the deletion.
    ASSERT_NE(entry->linkedTask(), nullptr);
    ASSERT_TRUE(saveBench(*context, entryNow));

    // The project has been saved by now, so this covers deleting a stored object. After the second
    // save the entry survives without a project, and its title comes from the copied name.
    context->remove(project);
    ASSERT_TRUE(saveBench(*context, entryNow));
    EXPECT_FALSE(entry->isDeleted());
    EXPECT_EQ(entry->project(), nullptr);
    EXPECT_EQ(entry->projectTitle(), u"Kiln"_s);
    EXPECT_EQ(entry->linkedTask(), nullptr);
}

TEST_F(TimeEntryTest, AssignToAProjectTakesItsNameAndToNoneKeepsTheOld)
{
    Project* other = addProject(u"Wheel"_s);
    // An ID that belongs to no task is enough here, since assign() neither checks nor clears it.
    entry->setTaskID(QUuid::createUuid());
    entry->assign(other);
    EXPECT_EQ(entry->project(), other);
    EXPECT_EQ(entry->projectName(), u"Wheel"_s);
    EXPECT_TRUE(project->liveTimeEntries().isEmpty());
    EXPECT_NE(entry->taskID(), std::nullopt); // the task stays as it was

    // Passing null drops the link but leaves the last copied name, so logged time can still be
    // shown under "Wheel".
    entry->assign(nullptr);
    EXPECT_EQ(entry->project(), nullptr);
    EXPECT_EQ(entry->projectName(), u"Wheel"_s);
    EXPECT_EQ(entry->projectTitle(), u"Wheel"_s);
}

TEST_F(TimeEntryTest, WithoutAProjectTheTitleIsEmpty)
{
    const auto loose = ModelObject::make<TimeEntry>(nullptr, QString(), entryNow);
    EXPECT_EQ(loose->projectName(), QString());
    EXPECT_EQ(loose->projectTitle(), QString());
}

TEST_F(TimeEntryTest, RenamingTheProjectShowsTheNewNameButKeepsTheCopy)
{
    project->setName(u"Kiln II"_s);
    // The title follows the live project while there is one; the stored copy changes only when the
    // entry is assigned. Assigning the same project again must therefore refresh the copy and not
    // return early.
    EXPECT_EQ(entry->projectTitle(), u"Kiln II"_s);
    EXPECT_EQ(entry->projectName(), u"Kiln"_s);

    entry->assign(project);
    EXPECT_EQ(entry->projectName(), u"Kiln II"_s);
}

// The found flag tells whether the lookup should give the entry's own task; in every other case
// null is expected.
struct LinkedTaskCase {
    const char* name;
    enum class Task { none, own, ownDeleted, otherProjects } task;
    bool found;
};

// Joins the existing fixture with parameters, so the cases reuse its context, project and entry.
class LinkedTask : public TimeEntryTest, public testing::WithParamInterface<LinkedTaskCase> {};

TEST_P(LinkedTask, IsALiveTaskOfTheEntrysOwnProject)
{
    using Task = LinkedTaskCase::Task;
    ProjectTask* own = addTask(project);
    // Created in every case, so a live task of another project is always there to be picked by
    // mistake.
    ProjectTask* theirs = addTask(addProject(u"Wheel"_s));
    switch (GetParam().task) {
    case Task::none:
        break;
    case Task::own:
        entry->setTaskID(own->id());
        break;
    case Task::ownDeleted:
        entry->setTaskID(own->id());
        context->remove(own);
        break;
    case Task::otherProjects:
        entry->setTaskID(theirs->id());
        break;
    }
    EXPECT_EQ(entry->linkedTask(), GetParam().found ? own : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tasks, LinkedTask,
                         testing::Values(LinkedTaskCase{"NoTaskID", LinkedTaskCase::Task::none, false},
                                         LinkedTaskCase{"OwnTask", LinkedTaskCase::Task::own, true},
                                         LinkedTaskCase{"DeletedTask", LinkedTaskCase::Task::ownDeleted, false},
                                         LinkedTaskCase{"OtherProjectsTask", LinkedTaskCase::Task::otherProjects,
                                                        false}),
                         CaseName());

TEST_F(TimeEntryTest, ATaskMovedToAnotherProjectIsNotFound)
{
    ProjectTask* task = addTask(project);
    entry->setTaskID(task->id());
    // The stored ID still names a live task, but the lookup also depends on the project, so moving
    // the task breaks the link.
    task->setProject(addProject(u"Wheel"_s));
    EXPECT_EQ(entry->linkedTask(), nullptr);
}

// Stores written before entries carried a device have no column for it: it is
// added on opening, their entries read as untagged, and a tag set later is kept.
TEST(TimeEntryStore, AnOlderStoreGainsTheDeviceColumn)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"default.store"_s);
    {
        // The inner scope closes this context before the file is altered directly below.
        std::unique_ptr<ModelContext> context = openBench(path);
        context->insert(ModelObject::make<TimeEntry>(nullptr, u"glazing"_s, entryNow));
        ASSERT_TRUE(saveBench(*context, entryNow));
    }
    {
        // The existingOnly mode suits this step, which has to work on the file just saved.
        auto older = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
        ASSERT_TRUE(older);
        // Dropping the column turns the current store into the older form without needing a stored
        // sample file.
        ASSERT_TRUE((*older)->exec(u"ALTER TABLE \"TimeEntry\" DROP COLUMN \"deviceID\""_s));
    }
    const QUuid computer = QUuid::createUuid();
    {
        std::unique_ptr<ModelContext> context = openBench(path);
        // A failed fetch becomes an empty list, which the size check then reports, so the access
        // to the first entry is never reached.
        const QList<TimeEntry*> entries = context->fetch<TimeEntry>().value_or(QList<TimeEntry*>{});
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.constFirst()->note(), u"glazing"_s);
        EXPECT_EQ(entries.constFirst()->deviceID(), std::nullopt);
        entries.constFirst()->setDeviceID(computer);
        ASSERT_TRUE(saveBench(*context, entryNow));
    }
    // A third opening reads the tag back from disk and shows that the step which adds the column
    // leaves an existing value alone.
    std::unique_ptr<ModelContext> context = openBench(path);
    const QList<TimeEntry*> entries = context->fetch<TimeEntry>().value_or(QList<TimeEntry*>{});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.constFirst()->deviceID(), computer);
}

} // namespace
