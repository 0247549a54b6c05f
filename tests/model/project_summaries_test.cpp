/*
 * Checks the short texts and figures a project derives from what hangs on it: the queue line, next
 * action, status line, task counts, search, logged time, last change, unseen mark and most urgent
 * due. The fixture builds one unsaved project in a new context, and its helpers attach tasks, pull
 * requests, review records, remotes and time entries to it. The queue line follows an order of
 * precedence: requests to read, then a task in progress, then a task to do, then a status text.
 * Dates are counted from one fixed moment, so no result depends on the clock.
 */
#include "bench_fixture.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"
#include "support/case_name.h"
#include "support/local_time.h"

#include <unicode/locid.h>

#include <ostream>
#include <vector>

// Lets GoogleTest print a readable line such as status(All done.) when a comparison fails. It
// stands outside the unnamed namespace because GoogleTest finds PrintTo through the namespace of
// the argument's type.
static void PrintTo(const QueueLine& line, std::ostream* out)
{
    *out << (line.kind == QueueLine::Kind::step ? "step(" + rawText(line.nextKind).toStdString() + ", " : "status(")
         << line.text.toStdString() << ")";
}

namespace {

using namespace Qt::StringLiterals;

// 5 March 2026 at 10:00 in Berlin. The hour matters to the due date tests, which set their dues at
// 18:00.
const QDateTime summariesNow = localTime(berlinZone, 2026, 3, 5, 10);

// A larger number is an earlier time: `minutesAgo(120)` is 08:00 on the same day.
QDateTime minutesAgo(int minutes)
{
    return summariesNow.addSecs(-60 * minutes);
}

// The cases below fill this by position, so the order of the fields matters. The kind is kept as
// text rather than as a NextKind, so that a case can also store an empty one.
struct TaskSpec {
    TaskColumn column = TaskColumn::todo;
    double sortIndex = 1;
    QString nextKindRaw = u"do"_s;
    QString title = u"task"_s;
};

class ProjectSummaries : public testing::Test {
protected:
    // Has to come before `project`, whose initializer already uses it.
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = context->insert(ModelObject::make<Project>(u"Glaze Studio"_s, nullptr, Stage::building,
                                                                  u"Tiles for the garden wall"_s, minutesAgo(600),
                                                                  std::nullopt, QString()));

    // Setting the project is what attaches the task, so the raw pointer stays usable after the
    // local handle is gone. The other helpers that return a raw pointer rely on the same link.
    ProjectTask* addTask(const TaskSpec& spec)
    {
        auto task = ModelObject::make<ProjectTask>(spec.title, QString(), spec.column, Priority::medium, NextKind::doIt,
                                                   std::nullopt, minutesAgo(300), spec.sortIndex);
        // Replaces the `doIt` passed above with the raw text of the spec, which may be empty.
        task->setNextKindRaw(spec.nextKindRaw);
        task->setProject(project);
        return task.get();
    }

    // Tasks added this way share place 1 and their creation time, so nothing but the order of
    // adding sets two of them in one column apart.
    ProjectTask* addTask(const QString& title, TaskColumn column = TaskColumn::todo)
    {
        return addTask(TaskSpec{.column = column, .title = title});
    }

    // The node ID is made from the number, and review records refer to a request by that ID.
    // Requests that need records of their own must therefore have different numbers.
    PullRequestCache* addRequest(int number, int changedFiles, const QDateTime& createdAt,
                                 const QString& head = u"head-1"_s)
    {
        auto request = ModelObject::make<PullRequestCache>();
        request->setNodeID(u"PR_"_s + QString::number(number));
        request->setNumber(number);
        request->setHeadRefOid(head);
        request->setChangedFileCount(changedFiles);
        request->setCreatedAt(createdAt);
        request->setProject(project);
        return request.get();
    }

    // The record points to the request by node ID and to a head by its text, which need not be the
    // request's current one. That is how a test builds an outdated review.
    ReviewRecord* addReview(const PullRequestCache& request, const QString& head, int readFiles,
                            std::optional<QDateTime> completedAt = std::nullopt)
    {
        auto record = ModelObject::make<ReviewRecord>(request.nodeID(), head);
        QStringList read;
        // The running number makes each ID different, as in "sha0src/file.c" and "sha1src/file.c",
        // so the list really holds `readFiles` distinct files.
        for (int i = 0; i < readFiles; ++i)
            read.append(u"sha"_s + QString::number(i) + u"src/file.c"_s);
        record->setReadFileIDs(read);
        record->setCompletedAt(completedAt);
        record->setProject(project);
        return record.get();
    }

    RemoteSource* connectRemote(Provider provider)
    {
        auto remote = ModelObject::make<RemoteSource>(u"Acme"_s, u"Widgets"_s, u"R_1"_s, provider);
        remote->setProject(project);
        return remote.get();
    }

    // Builds an entry with a single session. Without an end the session is still running, and its
    // length depends on the time passed to the method under test.
    TimeEntry* addEntry(const QDateTime& start, std::optional<QDateTime> end)
    {
        auto entry = ModelObject::make<TimeEntry>(project, QString(), start);
        auto session = ModelObject::make<TimeSession>(start, end);
        session->setEntry(entry.get());
        return entry.get();
    }
};

// The reading queue comes first.

struct ReadingLineCase {
    const char* name;
    Provider provider;
    std::vector<int> changedFiles; // one request per entry, oldest first
    QString text;
};

class ReadingLine : public ProjectSummaries, public testing::WithParamInterface<ReadingLineCase> {};

TEST_P(ReadingLine, NamesTheRequestsToReadBeforeAnyTask)
{
    const ReadingLineCase& c = GetParam();
    connectRemote(c.provider);
    // A task in progress would be the next step if no request waited, so the expected text also
    // proves the precedence.
    addTask(u"Glaze the test tiles"_s, TaskColumn::doing);
    // Counts down by one per request: the first is created 100 minutes ago, the second 99, which
    // keeps the list oldest first.
    int minutes = 100;
    for (int files : c.changedFiles)
        addRequest(12, files, minutesAgo(minutes--));

    EXPECT_EQ(project->queueLine(), QueueLine::step(NextKind::review, c.text));
}

// GitHub requests are written with "#", GitLab ones with "!". A file count of 0 or -1 leaves the
// count out, and 1 takes the singular. With two requests the text gives their number instead, so
// {3, 1} reads "Read 2 changes" and the files are not added up.
INSTANTIATE_TEST_SUITE_P(
    Requests, ReadingLine,
    testing::Values(ReadingLineCase{"ThreeFilesOnGitHub", Provider::github, {3}, u"Read #12 \u2014 3 files"_s},
                    ReadingLineCase{"ThreeFilesOnGitLab", Provider::gitlab, {3}, u"Read !12 \u2014 3 files"_s},
                    ReadingLineCase{"OneFile", Provider::github, {1}, u"Read #12 \u2014 1 file"_s},
                    ReadingLineCase{"NoFiles", Provider::github, {0}, u"Read #12"_s},
                    ReadingLineCase{"UnknownFileCount", Provider::gitlab, {-1}, u"Read !12"_s},
                    ReadingLineCase{"TwoRequests", Provider::github, {3, 1}, u"Read 2 changes"_s}),
    CaseName());

// The provider comes from the remote; with none attached the number still needs a sign, and "#" is
// the fallback.
TEST_F(ProjectSummaries, RequestWithoutRemoteCountsAsGitHub)
{
    addRequest(7, 0, minutesAgo(5));
    EXPECT_EQ(project->queueLine().text, u"Read #7"_s);
}

// The request under test is always at "head-2", so a `recordHead` of "head-1" stands for a review
// of an older state.
struct ReadingStateCase {
    const char* name;
    int changedFiles;
    std::optional<QString> recordHead; // no record when absent
    int readFiles;
    bool completed;
    bool needsReading;
};

class ReadingState : public ProjectSummaries, public testing::WithParamInterface<ReadingStateCase> {};

TEST_P(ReadingState, FollowsTheRecordAtTheCurrentHead)
{
    const ReadingStateCase& c = GetParam();
    PullRequestCache* request = addRequest(4, c.changedFiles, minutesAgo(30), u"head-2"_s);
    if (c.recordHead)
        addReview(*request, *c.recordHead, c.readFiles, c.completed ? std::optional(minutesAgo(1)) : std::nullopt);

    EXPECT_EQ(project->needsReading(*request), c.needsReading);
    // The queue must agree with `needsReading`: it holds this one request or nothing.
    EXPECT_EQ(project->readingQueue(), c.needsReading ? QList<PullRequestCache*>{request} : QList<PullRequestCache*>{});
}

// With files to read, the count at the current head decides and the completion date does not: 3 of
// 3 without a date is read, 2 of 3 with a date is not. With 0 files there is nothing to count, so
// the completion date decides instead. A record at an older head never settles it, even when
// complete.
INSTANTIATE_TEST_SUITE_P(Records, ReadingState,
                         testing::Values(ReadingStateCase{"NoRecord", 3, std::nullopt, 0, false, true},
                                         ReadingStateCase{"EveryFileReadAtOlderHead", 3, u"head-1"_s, 3, true, true},
                                         ReadingStateCase{"EveryFileReadAtCurrentHead", 3, u"head-2"_s, 3, false,
                                                          false},
                                         ReadingStateCase{"SomeFilesRead", 3, u"head-2"_s, 2, true, true},
                                         ReadingStateCase{"NoFilesWithoutCompletion", 0, u"head-2"_s, 0, false, true},
                                         ReadingStateCase{"NoFilesCompleted", 0, u"head-2"_s, 0, true, false}),
                         CaseName());

// Records are told apart by request and then taken in the order they were added. The record of the
// other request comes first of all and must not be picked for this one.
TEST_F(ProjectSummaries, ReviewRecordIsTheFirstLiveOneForTheRequest)
{
    PullRequestCache* request = addRequest(4, 2, minutesAgo(30));
    PullRequestCache* other = addRequest(5, 2, minutesAgo(20));
    addReview(*other, u"head-1"_s, 2);
    // Would win by order and has read both files; it is deleted below, so the empty record after
    // it has to take its place.
    ReviewRecord* deleted = addReview(*request, u"head-1"_s, 2);
    ReviewRecord* first = addReview(*request, u"head-1"_s, 0);
    addReview(*request, u"head-1"_s, 2);
    context->remove(deleted);

    EXPECT_EQ(project->reviewRecord(*request), first);
    // The first live record decides, even when a later one has read everything.
    EXPECT_TRUE(project->needsReading(*request));
    EXPECT_FALSE(project->needsReading(*other));
}

// The newer request is added first, so the expected order cannot come from the order of adding. A
// draft is listed like any other request.
TEST_F(ProjectSummaries, ReadingQueueListsTheOldestFirstAndSkipsDeletedRequests)
{
    PullRequestCache* newer = addRequest(9, 1, minutesAgo(10));
    // The oldest of the three. If deleted requests counted, it would lead the queue and the line
    // would speak of 3 changes.
    PullRequestCache* deleted = addRequest(8, 1, minutesAgo(50));
    PullRequestCache* older = addRequest(3, 1, minutesAgo(40));
    older->setIsDraft(true);
    context->remove(deleted);

    EXPECT_EQ(project->readingQueue(), (QList<PullRequestCache*>{older, newer}));
    EXPECT_EQ(project->queueLine().text, u"Read 2 changes"_s);
}

// Tasks, when no request waits.

struct TaskLineCase {
    const char* name;
    std::vector<TaskSpec> tasks;
    QueueLine line;
};

class TaskLine : public ProjectSummaries, public testing::WithParamInterface<TaskLineCase> {};

TEST_P(TaskLine, TakesTheFirstTaskInProgressElseToDo)
{
    // The tasks are added in the order of the case, which differs from their board order where the
    // case is about sorting.
    for (const TaskSpec& spec : GetParam().tasks)
        addTask(spec);
    EXPECT_EQ(project->queueLine(), GetParam().line);
}

// The column comes before the place: a task in progress at 9 beats one to do at 0.5. Within a
// column the lower place wins, so 2 goes before 3 although it was added later. "All done." needs
// every task to be done; a single one in review or in the backlog turns it into "Nothing queued.",
// and "No tasks yet." is kept for an empty project.
INSTANTIATE_TEST_SUITE_P(
    Columns, TaskLine,
    testing::Values(
        TaskLineCase{"DoingWinsOverEarlierToDo",
                     {{TaskColumn::todo, 0.5, u"do"_s, u"Sketch"_s}, {TaskColumn::doing, 9, u"decide"_s, u"Fire"_s}},
                     QueueLine::step(NextKind::decide, u"Fire"_s)},
        TaskLineCase{"FirstToDoInBoardOrder",
                     {{TaskColumn::todo, 3, u"do"_s, u"Later"_s}, {TaskColumn::todo, 2, u"blocked"_s, u"Sooner"_s}},
                     QueueLine::step(NextKind::blocked, u"Sooner"_s)},
        TaskLineCase{"DatedKind",
                     {{TaskColumn::todo, 1, u"dated"_s, u"Kiln slot"_s}},
                     QueueLine::step(NextKind::dated, u"Kiln slot"_s)},
        TaskLineCase{"EmptyKindReadsAsDo",
                     {{TaskColumn::doing, 1, QString(), u"Mix"_s}},
                     QueueLine::step(NextKind::doIt, u"Mix"_s)},
        TaskLineCase{"AllDone", {{TaskColumn::done, 1}, {TaskColumn::done, 2}}, QueueLine::status(u"All done."_s)},
        TaskLineCase{
            "OnlyInReview", {{TaskColumn::review, 1}, {TaskColumn::done, 2}}, QueueLine::status(u"Nothing queued."_s)},
        TaskLineCase{"OnlyInBacklog", {{TaskColumn::backlog, 1}}, QueueLine::status(u"Nothing queued."_s)},
        TaskLineCase{"NoTasks", {}, QueueLine::status(u"No tasks yet."_s)}),
    CaseName());

// The deletion is not saved, so the task must be left out by its state in the context. If it still
// counted, the project would not read as empty.
TEST_F(ProjectSummaries, TaskDeletedButNotSavedLeavesNoTasks)
{
    ProjectTask* task = addTask(u"Only one"_s);
    context->remove(task);
    EXPECT_EQ(project->queueLine(), QueueLine::status(u"No tasks yet."_s));
    EXPECT_EQ(project->taskCountText(), u"0/0"_s);
}

struct NextActionCase {
    const char* name;
    std::optional<TaskColumn> task; // the one task, if any
    std::optional<int> ready;       // no rollup when absent
    QueueLine action;
};

class NextAction : public ProjectSummaries, public testing::WithParamInterface<NextActionCase> {};

TEST_P(NextAction, OffersUpgradesOnlyWhenNothingIsQueued)
{
    const NextActionCase& c = GetParam();
    if (c.task)
        addTask(u"Fire"_s, *c.task);
    std::optional<ProjectRollup> rollup;
    // One major upgrade is always counted, so the cases differ in `ready` alone: a rollup with 0
    // ready packages offers nothing.
    if (c.ready)
        rollup = ProjectRollup{.major = 1, .ready = *c.ready};
    EXPECT_EQ(project->nextAction(rollup), c.action);
}

// An upgrade takes the place of a status text, whether that is "All done." or "No tasks yet.", but
// never of a step. With a task to do and 4 packages ready, the task stays.
INSTANTIATE_TEST_SUITE_P(
    Rollups, NextAction,
    testing::Values(NextActionCase{"OneReady", TaskColumn::done, 1,
                                   QueueLine::step(NextKind::upgrade, u"1 package ready to upgrade"_s)},
                    NextActionCase{"FourReady", TaskColumn::done, 4,
                                   QueueLine::step(NextKind::upgrade, u"4 packages ready to upgrade"_s)},
                    NextActionCase{"NoTasksStillOffers", std::nullopt, 2,
                                   QueueLine::step(NextKind::upgrade, u"2 packages ready to upgrade"_s)},
                    NextActionCase{"NoneReady", TaskColumn::done, 0, QueueLine::status(u"All done."_s)},
                    NextActionCase{"NoRollup", TaskColumn::done, std::nullopt, QueueLine::status(u"All done."_s)},
                    NextActionCase{"StepIsNeverReplaced", TaskColumn::todo, 4,
                                   QueueLine::step(NextKind::doIt, u"Fire"_s)}),
    CaseName());

// Status line and counts.

TEST_F(ProjectSummaries, StatusLineOfAFinishedProjectNamesTheDayAndTheNote)
{
    // A German locale on purpose: the expected text is still the English "Mar 5", so the date in
    // this line does not follow the calendar's locale.
    const Calendar calendar(berlinZone, "de_DE");
    addTask(u"Fire"_s, TaskColumn::done);
    // Half an hour before midnight in Berlin it is already 6 March in zones further east, so the
    // day has to be taken in the calendar's zone.
    project->finish(localTime(berlinZone, 2026, 3, 5, 23, 30), QString());
    EXPECT_EQ(project->statusLine(calendar), u"Finished Mar 5"_s);

    project->setClosingNote(u"Shipped to the gallery"_s);
    EXPECT_EQ(project->statusLine(calendar), u"Finished Mar 5 \u00B7 Shipped to the gallery"_s);
}

// "Finished" needs both the done stage and a completion date. The test sets each without the other
// and expects the text of the queue line both times.
TEST_F(ProjectSummaries, StatusLineFallsBackToTheQueueLine)
{
    const Calendar calendar(berlinZone, "en_US");
    addTask(u"Fire"_s, TaskColumn::done);
    project->setStage(Stage::done); // done without a completion date
    EXPECT_EQ(project->statusLine(calendar), u"All done."_s);

    project->reopen(Stage::building);
    // Set after `reopen`, so that the project holds a date while its stage is building.
    project->setCompletedAt(summariesNow); // a date without the stage does not count either
    addTask(u"Glaze"_s, TaskColumn::todo);
    EXPECT_EQ(project->statusLine(calendar), u"Glaze"_s);
}

// The text is done tasks over all tasks. Tasks in review and in the backlog count towards the
// total.
TEST_F(ProjectSummaries, TaskCountTextCountsLiveTasks)
{
    EXPECT_EQ(project->taskCountText(), u"0/0"_s);
    for (TaskColumn column : {TaskColumn::done, TaskColumn::done, TaskColumn::done, TaskColumn::todo, TaskColumn::doing,
                              TaskColumn::review, TaskColumn::backlog})
        addTask(u"t"_s, column);
    // An eighth task that is done and then deleted; if it counted, the result would be 4/8 instead
    // of 3/7.
    context->remove(addTask(u"gone"_s, TaskColumn::done));
    EXPECT_EQ(project->taskCountText(), u"3/7"_s);
}

// Search.

struct MatchCase {
    const char* name;
    QString query;
    bool matches;
};

// Puts a different word in each searched place: the project's name and detail from the fixture,
// the closing note, a task's title and a task's note. A query that matches therefore shows which
// place was searched.
class ProjectMatch : public ProjectSummaries, public testing::WithParamInterface<MatchCase> {
protected:
    // Runs after the members are initialized, so `project` and the helpers can be used here.
    void SetUp() override
    {
        project->setClosingNote(u"Sold at the Straße market"_s);
        ProjectTask* task = addTask(u"Order clay"_s);
        task->setNote(u"Book the Kiln for Friday"_s);
        addTask(u"Caf\u00E9 tiles"_s);
        context->remove(addTask(u"Deleted teapot"_s));
    }
};

TEST_P(ProjectMatch, FindsTheQueryWithoutRegardToCase)
{
    EXPECT_EQ(project->matches(GetParam().query), GetParam().matches);
}

// Spaces and tabs around the query are dropped, so two spaces count as empty, and an empty query
// matches everything. A line break is kept and then found nowhere. Case folding turns "ß" into
// "ss", which lets "STRASSE" find "Straße". An "E" followed by the combining accent U+0301 equals
// "é", while a plain "e" does not.
INSTANTIATE_TEST_SUITE_P(Queries, ProjectMatch,
                         testing::Values(MatchCase{"Empty", QString(), true}, MatchCase{"TwoSpaces", u"  "_s, true},
                                         MatchCase{"SpacesAndTabsAround", u" \tkiln \t"_s, true},
                                         MatchCase{"LineBreakIsNotTrimmed", u"kiln\n"_s, false},
                                         MatchCase{"NameInOtherCase", u"GLAZE stu"_s, true},
                                         MatchCase{"Detail", u"garden"_s, true},
                                         MatchCase{"ClosingNoteFoldsSharpS", u"STRASSE"_s, true},
                                         MatchCase{"TaskTitle", u"order CLAY"_s, true},
                                         MatchCase{"DecomposedAccent", u"CAFE\u0301"_s, true},
                                         MatchCase{"AccentIsNotIgnored", u"cafe tiles"_s, false},
                                         MatchCase{"DeletedTaskIsNotSearched", u"teapot"_s, false},
                                         MatchCase{"Absent", u"porcelain"_s, false}),
                         CaseName());

// Case follows the user's locale: in Turkish, I and ı are one letter, i and İ another.
class ScopedIcuLocale {
public:
    // Changes ICU's default locale for the whole process, which is why the old one is kept and has
    // to be put back.
    explicit ScopedIcuLocale(const char* name) : saved_(icu::Locale::getDefault())
    {
        // ICU functions do nothing when they are handed a status that already holds an error, so
        // it must start as U_ZERO_ERROR.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    // Restores the locale at the end of the scope, also when a failed assertion leaves the test
    // early, so later tests do not run with Turkish rules.
    ~ScopedIcuLocale()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }

private:
    // A copy, not a reference: `getDefault` returns a reference to the current default, which the
    // constructor then replaces.
    icu::Locale saved_;
};

TEST_F(ProjectSummaries, MatchFollowsTheLocalesCaseRules)
{
    project->setName(u"Istanbul tiles"_s);
    {
        // Each guard lives in its own block, so the first locale is restored before the second is
        // set.
        const ScopedIcuLocale english("en_US");
        EXPECT_TRUE(project->matches(u"istanbul"_s));
        EXPECT_FALSE(project->matches(u"\u0131stanbul"_s));
    }
    {
        const ScopedIcuLocale turkish("tr_TR");
        EXPECT_FALSE(project->matches(u"istanbul"_s));
        EXPECT_TRUE(project->matches(u"\u0131stanbul"_s));
    }
}

// Time.

TEST_F(ProjectSummaries, LoggedSecondsSumLiveEntriesUpToNow)
{
    // One hour, 3600 seconds. The entry below has run for 2 minutes and adds 120, or 150 when
    // asked 30 seconds later; the deleted one would have added 6000.
    addEntry(minutesAgo(120), minutesAgo(60));
    addEntry(minutesAgo(2), std::nullopt);
    context->remove(addEntry(minutesAgo(500), minutesAgo(400)));

    EXPECT_DOUBLE_EQ(project->loggedSeconds(summariesNow), 3600 + 120);
    EXPECT_DOUBLE_EQ(project->loggedSeconds(summariesNow.addSecs(30)), 3600 + 150);
}

// Each step adds a change later than the ones before, so every expectation shows that one more
// kind of object is taken into account.
TEST_F(ProjectSummaries, LastTouchedIsTheLatestChangeOfAnythingOnTheProject)
{
    project->setUpdatedAt(minutesAgo(100));
    EXPECT_EQ(project->lastTouched(summariesNow), minutesAgo(100));

    // Finished tasks count too: the project was changed 100 minutes ago, this task 80 minutes ago.
    addTask(u"Done long ago"_s, TaskColumn::done)->setUpdatedAt(minutesAgo(80));
    EXPECT_EQ(project->lastTouched(summariesNow), minutesAgo(80));

    context->remove(addTask(u"Deleted"_s));
    // A finished entry counts with its end, 60 minutes ago, not with its start.
    addEntry(minutesAgo(70), minutesAgo(60));
    EXPECT_EQ(project->lastTouched(summariesNow), minutesAgo(60));

    RemoteSource* remote = connectRemote(Provider::github);
    remote->setCachedPushedAt(minutesAgo(5));
    EXPECT_EQ(project->lastTouched(summariesNow), minutesAgo(5));

    // An entry still running counts as touched right now, so the result is the time passed in and
    // not the start a minute ago.
    addEntry(minutesAgo(1), std::nullopt);
    EXPECT_EQ(project->lastTouched(summariesNow), summariesNow);
}

// The latest date wins, not the one set last: the push 200 minutes ago and the entry that ended
// 250 minutes ago are both older than the project's own change. The deleted task would win with 1
// minute if it counted.
TEST_F(ProjectSummaries, LastTouchedIgnoresDeletedTasksAndEarlierDates)
{
    project->setUpdatedAt(minutesAgo(100));
    ProjectTask* deleted = addTask(u"Deleted"_s);
    deleted->setUpdatedAt(minutesAgo(1));
    context->remove(deleted);
    connectRemote(Provider::github)->setCachedPushedAt(minutesAgo(200));
    addEntry(minutesAgo(300), minutesAgo(250));

    EXPECT_EQ(project->lastTouched(summariesNow), minutesAgo(100));
}

struct UnseenCase {
    const char* name;
    bool projectUnseen;
    bool taskUnseen;
    bool taskDeleted;
    bool hasUnseen;
};

class Unseen : public ProjectSummaries, public testing::WithParamInterface<UnseenCase> {};

// The task that may be unseen is the second one, so looking at the first task is not enough.
// Unlike `taskCountText` and `matches`, this check does not leave out a task whose deletion is
// unsaved.
TEST_P(Unseen, LooksAtTheProjectAndEveryTask)
{
    const UnseenCase& c = GetParam();
    project->setIsUnseen(c.projectUnseen);
    addTask(u"Seen"_s);
    ProjectTask* task = addTask(u"New"_s);
    task->setIsUnseen(c.taskUnseen);
    if (c.taskDeleted)
        context->remove(task);
    EXPECT_EQ(project->hasUnseen(), c.hasUnseen);
}

INSTANTIATE_TEST_SUITE_P(Flags, Unseen,
                         testing::Values(UnseenCase{"AllSeen", false, false, false, false},
                                         UnseenCase{"ProjectUnseen", true, false, false, true},
                                         UnseenCase{"OneTaskUnseen", false, true, false, true},
                                         // The plain relationship, deleted-but-unsaved tasks included.
                                         UnseenCase{"DeletedTaskUnseen", false, true, true, true}),
                         CaseName());

// `urgent` is an index into `dueInDays`. When it is empty no due is expected, and `urgency` is not
// read.
struct UrgentCase {
    const char* name;
    std::vector<std::pair<int, TaskColumn>> dueInDays; // per task: days from today and column
    std::optional<int> urgent;                         // index of the expected task
    DueUrgency urgency = DueUrgency::normal;
};

class MostUrgent : public ProjectSummaries, public testing::WithParamInterface<UrgentCase> {};

TEST_P(MostUrgent, PicksTheFirstOfTheHighestUrgency)
{
    const UrgentCase& c = GetParam();
    const Calendar calendar(berlinZone, "en_US");
    QList<ProjectTask*> tasks;
    for (const auto& [days, column] : c.dueInDays) {
        ProjectTask* task = addTask(u"t"_s + QString::number(tasks.size()), column);
        // Due at 18:00, eight hours after `summariesNow`. With 0 days the task is therefore due
        // later today and not yet overdue.
        task->setDue(localTime(berlinZone, 2026, 3, 5, 18).addDays(days));
        tasks.append(task);
    }

    const std::optional<Project::UrgentDue> urgent = project->mostUrgentDue(summariesNow, calendar);
    if (!c.urgent) {
        EXPECT_FALSE(urgent);
        return;
    }
    ASSERT_TRUE(urgent);
    EXPECT_EQ(urgent->task, tasks.at(*c.urgent));
    // The due handed back must be the one the task itself gives for the same moment and calendar,
    // so the two cannot show different texts.
    EXPECT_EQ(urgent->due, tasks.at(*c.urgent)->dueDisplay(summariesNow, calendar));
    EXPECT_EQ(urgent->due.urgency, c.urgency);
}

// The urgency decides first, whatever the order of the tasks. Among equals the first task wins, so
// -1 beats -5 although it is less overdue. Tasks in review count, done ones do not. A date 4 days
// ahead is still soon, 5 days ahead is not, and a project with nothing nearer has no urgent due.
INSTANTIATE_TEST_SUITE_P(
    Dues, MostUrgent,
    testing::Values(
        UrgentCase{"OverdueAfterToday", {{0, TaskColumn::todo}, {-2, TaskColumn::todo}}, 1, DueUrgency::overdue},
        UrgentCase{"OverdueBeforeToday", {{-2, TaskColumn::todo}, {0, TaskColumn::todo}}, 0, DueUrgency::overdue},
        UrgentCase{"FirstOfTwoOverdue", {{-1, TaskColumn::todo}, {-5, TaskColumn::doing}}, 0, DueUrgency::overdue},
        UrgentCase{"TodayOverSoon", {{3, TaskColumn::todo}, {0, TaskColumn::review}}, 1, DueUrgency::today},
        UrgentCase{"SoonCounts", {{10, TaskColumn::todo}, {4, TaskColumn::todo}}, 1, DueUrgency::soon},
        UrgentCase{"DoneTasksDoNotCount", {{-3, TaskColumn::done}, {2, TaskColumn::todo}}, 1, DueUrgency::soon},
        UrgentCase{"FarAheadOnly", {{10, TaskColumn::todo}, {5, TaskColumn::todo}}, std::nullopt},
        UrgentCase{"NoTasks", {}, std::nullopt}),
    CaseName());

// One task has no date, and the other would be overdue by two days but is deleted, so nothing is
// left to choose from.
TEST_F(ProjectSummaries, MostUrgentSkipsTasksWithoutDueAndDeletedTasks)
{
    const Calendar calendar(berlinZone, "en_US");
    addTask(u"No date"_s);
    ProjectTask* deleted = addTask(u"Deleted"_s);
    deleted->setDue(minutesAgo(60 * 48));
    context->remove(deleted);
    EXPECT_FALSE(project->mostUrgentDue(summariesNow, calendar));
}

} // namespace
