// Task edits, moves and plans through the agent API: what each request does to
// the task and how its change reads in the log.

#include "route_test.h"

#include "support/case_name.h"

#include <QJsonArray>

namespace {

using namespace Qt::StringLiterals;

// Members are initialised in the order they are declared, so the projects must stay above the
// tasks that are added to them. Kiln starts with two live tasks, which the counts in the tests
// below rely on.
class TaskRoutes : public RouteTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    ProjectTask* glaze = addTask(*kiln, u"Glaze"_s);
    ProjectTask* fire = addTask(*kiln, u"Fire"_s, TaskColumn::doing);
    ProjectTask* warp = addTask(*loom, u"Warp"_s);

    HTTPResponse patch(const ProjectTask* task, const QByteArray& body)
    {
        return send(u"PATCH"_s, u"/v1/tasks/"_s + uuidText(task->id()).toLower(), body);
    }
    // The newest change is the last in the log. With an empty log this gives a null string, so a
    // comparison with an expected sentence fails instead of reading past the end.
    QString lastSummary() const
    {
        return changes.changes().isEmpty() ? QString() : changes.changes().constLast().summary;
    }
};

// One edit of Glaze, which starts in To do with the note "one", priority medium,
// due on Monday 9 March, repeating every 7 days.
struct EditCase {
    std::string name;
    QString body;
    // The whole note expected after the edit, not the piece that was sent.
    QString note;
    QString summary;
};

class TaskEdit : public TaskRoutes, public testing::WithParamInterface<EditCase> {
protected:
    // The starting values are saved here, so anything still unsaved at the end of a test would
    // come from the request itself.
    TaskEdit()
    {
        glaze->setNote(u"one"_s);
        glaze->setDue(berlin(2026, 3, 9));
        glaze->setRepeatsEvery(7);
        save();
    }
};

// The unseen mark is checked on the task and in the reply, since both have to tell the person that
// an agent touched it. The last line holds the route to saving its edit before it answers.
TEST_P(TaskEdit, ComposesTheNoteAndSaysWhatChanged)
{
    const HTTPResponse response = patch(glaze, GetParam().body.toUtf8());
    ASSERT_EQ(response.status, 200) << response.body.constData();
    EXPECT_EQ(glaze->note(), GetParam().note);
    EXPECT_EQ(lastSummary(), GetParam().summary);
    EXPECT_TRUE(glaze->isUnseen());
    EXPECT_TRUE(object(response).value(u"isUnseen"_s).toBool());
    EXPECT_FALSE(context->hasChanges());
}

// Both "note" and "addToNote" append a trimmed line: "one" with "two" and "three" becomes three
// lines. Only "newNote" replaces, and a blank one clears the note. Day words are trimmed and
// matched in any case, and "today" is Thursday 5 March. A blank due removes the date, as a repeat
// of 0 stops repeating. The summary speaks of "added to the note" only when the old note is kept,
// and a move sent with an added line goes unmentioned.
INSTANTIATE_TEST_SUITE_P(
    TaskRoutes, TaskEdit,
    testing::Values(
        EditCase{"ALineAdded", R"({"addToNote":" two "})", u"one\ntwo"_s, u"added to the note on \u201CGlaze\u201D"_s},
        EditCase{"TwoLinesAdded", R"({"note":"two","addToNote":"three"})", u"one\ntwo\nthree"_s,
                 u"added to the note on \u201CGlaze\u201D"_s},
        EditCase{"NoteCleared", R"({"newNote":"  "})", u""_s, u"changed the note on \u201CGlaze\u201D"_s},
        EditCase{"NewNoteAndALine", R"({"newNote":"fresh","addToNote":"more"})", u"fresh\nmore"_s,
                 u"changed the note on \u201CGlaze\u201D"_s},
        EditCase{"TitlePriorityAndNoDue", R"({"title":"Glaze pots","priority":"high","due":" "})", u"one"_s,
                 u"changed the title, priority high, no due date on \u201CGlaze\u201D"_s},
        EditCase{"DueToday", R"({"due":" Today "})", u"one"_s, u"changed due Thu, Mar 5 on \u201CGlaze\u201D"_s},
        EditCase{"DueYesterday", R"({"due":"yesterday"})", u"one"_s, u"changed due Wed, Mar 4 on \u201CGlaze\u201D"_s},
        EditCase{"RepeatStopped", R"({"repeatsEvery":0})", u"one"_s, u"changed no repeat on \u201CGlaze\u201D"_s},
        EditCase{"LongestRepeat", R"({"repeatsEvery":3660})", u"one"_s,
                 u"changed repeats every 3660 days on \u201CGlaze\u201D"_s},
        EditCase{"ALineAndAMoveSayOnlyTheLine", R"({"addToNote":"x","column":"done"})", u"one\nx"_s,
                 u"added to the note on \u201CGlaze\u201D"_s},
        EditCase{"KindAndMove", R"({"kind":"decide","column":"review"})", u"one"_s,
                 u"changed kind decide on \u201CGlaze\u201D, and moved it to In review"_s},
        EditCase{"OnlyAMoveToTheRetiredColumn", R"({"column":"backlog"})", u"one"_s,
                 u"moved \u201CGlaze\u201D to To do"_s}),
    CaseName());

// Naming the column a task is already in still counts as a move within it: Fire starts above Kiln
// wash and ends below it. The log mentions the title alone.
TEST_F(TaskRoutes, ANewTitleWithTheSameColumnSendsTheTaskToTheEndOfIt)
{
    ProjectTask* kilnWash = addTask(*kiln, u"Kiln wash"_s, TaskColumn::doing);
    // Without this order at the start, the comparison at the end would hold even if nothing had
    // moved.
    ASSERT_GT(kilnWash->sortIndex(), fire->sortIndex());
    ASSERT_EQ(patch(fire, R"({"title":"Fire once","column":"doing"})").status, 200);
    EXPECT_GT(fire->sortIndex(), kilnWash->sortIndex());
    EXPECT_EQ(lastSummary(), u"changed the title on \u201CFire\u201D"_s);
}

TEST_F(TaskRoutes, TitlesAreCountedInCharactersAsReadersSeeThem)
{
    // 500 characters, each a letter and a combining accent.
    QString title;
    // Each round adds two UTF-16 units, so the title has a size() of 1000 while a reader sees 500
    // characters. A limit checked against size() would count it double.
    for (int i = 0; i < 500; ++i)
        title += u"e\u0301"_s;
    EXPECT_EQ(patch(glaze, (u"{\"title\":\""_s + title + u"\"}"_s).toUtf8()).status, 200);
    // The title is stored as it was sent, with the accents still separate code points.
    EXPECT_EQ(glaze->title(), title);
}

// The length is checked on the note the task would end up with, even when the request leaves the
// note alone. The 16385 characters therefore block a change of priority until the same request
// also brings a short new note.
TEST_F(TaskRoutes, ANoteAlreadyOverTheLimitTakesOnlyANewNoteThatFits)
{
    glaze->setNote(QString(16385, u'x'));
    save();
    EXPECT_EQ(patch(glaze, R"({"priority":"low"})").status, 413);
    // A refusal applies nothing, so the priority sent along with it must not have been set.
    EXPECT_EQ(glaze->priority(), Priority::medium);
    EXPECT_EQ(patch(glaze, R"({"newNote":"short","priority":"low"})").status, 200);
    EXPECT_EQ(glaze->note(), u"short"_s);
}

// The same key selects the task in the routes that take a body without an id in the path, so here
// it has to lose against the path: Warp keeps its title.
TEST_F(TaskRoutes, ThePathNamesTheTaskAndTheBodysTaskIsIgnored)
{
    ASSERT_EQ(patch(glaze, R"({"task":"Warp","title":"Glaze twice"})").status, 200);
    EXPECT_EQ(glaze->title(), u"Glaze twice"_s);
    EXPECT_EQ(warp->title(), u"Warp"_s);
}

// Kiln holds Glaze and Fire. Finishing Glaze adds its next repeat, and the finished task still
// counts as live, which makes 3. The undo has to remove the added task as well as put Glaze back
// in To do with its interval of 7 days.
TEST_F(TaskRoutes, DoneOnARepeatingTaskSpawnsTheNextAndUndoTakesItAway)
{
    glaze->setRepeatsEvery(7);
    save();
    ASSERT_EQ(post(u"/v1/tasks/move"_s, R"({"task":"Glaze","column":"done"})").status, 200);
    EXPECT_EQ(kiln->liveTasks().size(), 3) << "the next repeat";
    ASSERT_EQ(undo().status, 200);
    EXPECT_EQ(kiln->liveTasks().size(), 2);
    EXPECT_EQ(glaze->column(), TaskColumn::todo);
    EXPECT_EQ(glaze->repeatsEvery(), 7);
}

TEST_F(TaskRoutes, AMoveToAnotherProjectAndColumnSaysBoth)
{
    ASSERT_EQ(post(u"/v1/tasks/move"_s, R"({"task":"Glaze","project":"Loom","column":"doing"})").status, 200);
    EXPECT_EQ(glaze->project(), loom);
    EXPECT_EQ(glaze->column(), TaskColumn::doing);
    EXPECT_EQ(lastSummary(), u"moved \u201CGlaze\u201D to In progress on Loom"_s);
    // The task must also be gone from the list of the project it left, not only point to the new
    // one.
    EXPECT_FALSE(kiln->liveTasks().contains(glaze));
}

// Glaze stands in To do, so it gives no position within In progress. Stack is placed after Fire,
// the task already there, while the summary repeats the request as it was made.
TEST_F(TaskRoutes, AMoveAboveATaskOfAnotherColumnGoesToTheEndButSaysAbove)
{
    ProjectTask* stack = addTask(*kiln, u"Stack"_s);
    ASSERT_EQ(post(u"/v1/tasks/move"_s, R"({"task":"Stack","column":"doing","before":"Glaze"})").status, 200);
    EXPECT_EQ(stack->column(), TaskColumn::doing);
    EXPECT_GT(stack->sortIndex(), fire->sortIndex());
    EXPECT_EQ(lastSummary(), u"moved \u201CStack\u201D above \u201CGlaze\u201D in In progress"_s);
}

// The days are planned with 4 March first and 2 March second, yet the summary names 2 March first:
// the days taken off are listed by date and not in the order they were added.
TEST_F(TaskRoutes, PlanningTakesTheTaskOffItsOtherDaysAndNamesThem)
{
    plan(*glaze, berlin(2026, 3, 4), 1);
    plan(*glaze, berlin(2026, 3, 2), 1);
    ASSERT_EQ(post(u"/v1/tasks/plan"_s, R"({"task":"Glaze","day":"2026-03-06"})").status, 200);
    EXPECT_EQ(lastSummary(), u"planned \u201CGlaze\u201D for Fri, Mar 6, off Mon, Mar 2 and Wed, Mar 4"_s);
    // The new day replaces the two old ones, so a single live day is left.
    ASSERT_EQ(glaze->livePlannedDays().size(), 1);
}

// Tomorrow is 6 March, where Warp is at position 1 and Fire at 2. The order of a day runs across
// projects: Glaze of Kiln can be placed above Warp of Loom.
TEST_F(TaskRoutes, PlanningAboveATaskOfThatDayPutsItFirst)
{
    plan(*warp, berlin(2026, 3, 6), 1);
    plan(*fire, berlin(2026, 3, 6), 2);
    ASSERT_EQ(post(u"/v1/tasks/plan"_s, R"({"task":"Glaze","day":"tomorrow","before":"Warp"})").status, 200);
    const HTTPResponse week = send(u"GET"_s, u"/v1/week?from=2026-03-06"_s);
    // The week is an array of days that begins with the day given as "from", so the first element
    // is 6 March.
    const QJsonArray tasks = QJsonDocument::fromJson(week.body).array().at(0).toObject().value(u"tasks"_s).toArray();
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ(tasks.at(0).toObject().value(u"title"_s).toString(), u"Glaze"_s);
}

TEST_F(TaskRoutes, ADayIsTheCalendarDayAcrossTheChangeOfTheClocks)
{
    // The clocks go forward in the night of 29 March, which makes that day 23 hours long. Adding
    // 24 hours to 23:30 would give 00:30 on 30 March and skip the 29th, so "tomorrow" has to be
    // worked out on the calendar.
    now = berlin(2026, 3, 28, 23, 30);
    const HTTPResponse response = post(u"/v1/tasks/plan"_s, R"({"task":"Glaze","day":"tomorrow"})");
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(object(response).value(u"plannedFor"_s).toArray(), QJsonArray{u"2026-03-29"_s});
    ASSERT_EQ(glaze->livePlannedDays().size(), 1);
    // A planned day is stored as the moment of its local midnight. Berlin is still one hour ahead
    // of UTC then, which gives 23:00 UTC on the day before.
    EXPECT_EQ(glaze->livePlannedDays().constFirst()->day(), QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC));
    EXPECT_EQ(lastSummary(), u"planned \u201CGlaze\u201D for Sun, Mar 29"_s);

    // The same trap in the other direction: 24 hours before 00:30 on 30 March is 23:30 on the
    // 28th, but yesterday is the 29th.
    now = berlin(2026, 3, 30, 0, 30);
    ASSERT_EQ(post(u"/v1/tasks/unplan"_s, R"({"task":"Glaze","day":"yesterday"})").status, 200);
    EXPECT_TRUE(glaze->livePlannedDays().isEmpty());
}

// A body without a day takes the task off every planned day. The other two keys are neither
// refused nor do they change that.
TEST_F(TaskRoutes, UnplanningEveryDayAndItsUndoPutAllDaysBack)
{
    for (int day : {2, 4, 6})
        plan(*glaze, berlin(2026, 3, day), day);
    ASSERT_EQ(post(u"/v1/tasks/unplan"_s, R"({"task":"Glaze","keepOtherDays":false,"position":"x"})").status, 200);
    EXPECT_TRUE(glaze->livePlannedDays().isEmpty());
    ASSERT_EQ(undo().status, 200);
    // Sending the title the task already has is a way to get its record back. The three days must
    // all be in it, earliest first.
    const QJsonArray planned = object(patch(glaze, R"({"title":"Glaze"})")).value(u"plannedFor"_s).toArray();
    EXPECT_EQ(planned, (QJsonArray{u"2026-03-02"_s, u"2026-03-04"_s, u"2026-03-06"_s}));
}

} // namespace
