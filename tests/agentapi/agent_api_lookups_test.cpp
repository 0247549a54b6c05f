/*
 * Checks the lookups that turn a caller's text into tasks, projects, categories, placements and
 * days, by calling the AgentAPI functions directly and not through a request. The lookup tests put
 * rows in the context they get from ApiFixture, pass that same context to a lookup, and compare
 * the pointer it gives or the sentence of its error. Day words run as a table against the
 * fixture's clock and calendar, and two further conversions cross a clock change. Error sentences
 * are compared whole, so a reworded reply has to be changed here too.
 */
#include "api_fixture.h"

#include "platform/uuid_text.h"
#include "support/case_name.h"

namespace {

class LookupTest : public ApiFixture {
protected:
    // Gives an empty string when the task is found, so a test that expects a refusal fails on the
    // comparison and doesn't read an error that isn't there.
    QString taskError(const QString& text)
    {
        const auto found = AgentAPI::findTask(text, *context);
        return found ? QString() : error(found.error());
    }
};

// Blanks and line breaks are trimmed from the text asked for, not from the stored title, and a
// title has to match in full.
TEST_F(LookupTest, TaskByTitleIsTrimmedAndCaseBlindButWhole)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* login = addTask(*site, QStringLiteral("fix login"));
    // The trailing blank is stored with the title. Asking for 'Deploy' therefore misses this task
    // below, which shows that neither the stored title is trimmed nor a prefix accepted.
    addTask(*site, QStringLiteral("Deploy "));
    const auto found = AgentAPI::findTask(QStringLiteral("  Fix Login \n"), *context);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, login);
    EXPECT_EQ(taskError(QStringLiteral("Deploy")),
              QStringLiteral("No task called 'Deploy'. list_tasks has a project's tasks and their ids."));
    // uuidText writes upper-case hex, so lowering it shows that an id is read in either case.
    const auto byId = AgentAPI::findTask(uuidText(login->id()).toLower(), *context);
    ASSERT_TRUE(byId);
    EXPECT_EQ(*byId, login);
}

// Open tasks are preferred to done ones with the same title. A title is ambiguous when several
// open tasks share it, or when no open task has it and several done ones do.
TEST_F(LookupTest, TaskTitlesSharedByOpenTasksAreAmbiguous)
{
    Project* alpha = addProject(QStringLiteral("Alpha"));
    Project* beta = addProject(QStringLiteral("Beta"));
    // One open task on Beta against one done task on Alpha: the open one wins and there is no
    // conflict.
    ProjectTask* open = addTask(*beta, QStringLiteral("Deploy"));
    addTask(*alpha, QStringLiteral("Deploy"), TaskColumn::done);
    const auto found = AgentAPI::findTask(QStringLiteral("deploy"), *context);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, open);

    // Now two open tasks share the title, so the lookup refuses with 409. The reply quotes the
    // text as it was asked, in lower case, and names Alpha once although it holds a done 'Deploy'
    // as well.
    addTask(*alpha, QStringLiteral("Deploy"));
    const auto ambiguous = AgentAPI::findTask(QStringLiteral("deploy"), *context);
    ASSERT_FALSE(ambiguous);
    EXPECT_EQ(ambiguous.error().status, 409);
    EXPECT_EQ(error(ambiguous.error()),
              QStringLiteral("More than one task is called 'deploy' (on Alpha, Beta). Use its id from list_tasks."));

    // With no open match to prefer, the done tasks are the candidates. Both are on Alpha, and the
    // reply names that project once.
    addTask(*alpha, QStringLiteral("Ship"), TaskColumn::done);
    addTask(*alpha, QStringLiteral("Ship"), TaskColumn::done);
    EXPECT_EQ(taskError(QStringLiteral("Ship")),
              QStringLiteral("More than one task is called 'Ship' (on Alpha). Use its id from list_tasks."));
}

TEST_F(LookupTest, TaskRefusals)
{
    Project* site = addProject(QStringLiteral("Site"));
    const QString unknownId = uuidText(QUuid::createUuid());
    // This title is itself a well-formed id that belongs to no task, which sets up the check that
    // the title isn't tried after the id fails.
    addTask(*site, unknownId);
    // A task without a project can't be found by its title; the last check gets the same answer as
    // for a title that doesn't exist.
    context->insert(ModelObject::make<ProjectTask>(QStringLiteral("Loose"), QString(), TaskColumn::todo,
                                                   Priority::medium, NextKind::doIt, std::nullopt, now, 1.0));
    const QString needed = QStringLiteral("A task is needed: its id from list_tasks, or its title.");
    EXPECT_EQ(error(AgentAPI::findTask(std::nullopt, *context).error()), needed);
    // Text that is empty after trimming counts as no task given, so it gets the same sentence as a
    // missing argument.
    EXPECT_EQ(taskError(QStringLiteral(" \n ")), needed);
    // A UUID is only ever an id, even when a task carries it as its title.
    EXPECT_EQ(taskError(unknownId), QStringLiteral("No task with that id."));
    EXPECT_EQ(taskError(QStringLiteral("Loose")),
              QStringLiteral("No task called 'Loose'. list_tasks has a project's tasks and their ids."));
}

TEST_F(LookupTest, ProjectsByIdAndName)
{
    Project* site = addProject(QStringLiteral("Site"));
    // The same padded id goes to three lookups: findProject trims it and finds the project, while
    // projectByID and, further down, findTarget don't.
    const QString padded = QStringLiteral(" ") + uuidText(site->id()) + QStringLiteral(" ");
    EXPECT_EQ(*AgentAPI::findProject(padded, *context), site);
    EXPECT_EQ(AgentAPI::projectByID(padded, *context), nullptr);
    EXPECT_EQ(AgentAPI::projectByName(QStringLiteral(" site\t"), *context), site);
    EXPECT_EQ(error(AgentAPI::findProject(QStringLiteral("  "), *context).error()),
              QStringLiteral("A project is needed: its id or its name."));
    EXPECT_EQ(error(AgentAPI::findProject(QStringLiteral("Blog"), *context).error()),
              QStringLiteral("No project matched 'Blog'. list_projects has them."));

    // Names are compared without case, so 'Site' now matches both projects. The exact spelling of
    // the first one doesn't break the tie.
    addProject(QStringLiteral("SITE"));
    const auto twice = AgentAPI::findProject(QStringLiteral("Site"), *context);
    EXPECT_EQ(twice.error().status, 409);
    EXPECT_EQ(error(twice.error()), QStringLiteral("More than one project is called 'Site'. Use its id from list_projects."));
    // The clock's lookup has no ambiguity reply.
    EXPECT_EQ(error(AgentAPI::findTarget(QStringLiteral("Site"), std::nullopt, *context).error()),
              QStringLiteral("No project matched 'Site'. list_projects has them."));
    // An empty project text counts as none given, so the reply asks for a project or a task and
    // doesn't report a failed match.
    EXPECT_EQ(error(AgentAPI::findTarget(QString(), std::nullopt, *context).error()),
              QStringLiteral("Give a project or a task."));
    // An id given as the clock's project is taken as it is, blanks included.
    EXPECT_FALSE(AgentAPI::findTarget(padded, std::nullopt, *context));
    const auto bare = AgentAPI::findTarget(uuidText(site->id()), std::nullopt, *context);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->project, site);
}

TEST_F(LookupTest, TargetOfATaskIsItsProject)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* task = addTask(*site, QStringLiteral("Fix login"));
    // When a task is given, it alone decides the target. No project is called 'nothing', yet the
    // call succeeds and takes the project from the task.
    const auto target = AgentAPI::findTarget(QStringLiteral("nothing"), QStringLiteral("fix login"), *context);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->project, site);
    EXPECT_EQ(target->task, task);
    // An empty task text with no project is a bad request, not a failed search.
    EXPECT_EQ(AgentAPI::findTarget(std::nullopt, QString(), *context).error().status, 400);
}

// Unlike projectByName, this lookup doesn't trim: ' work' finds nothing.
TEST_F(LookupTest, CategoryByNameIgnoresCaseOnly)
{
    Category* work = addCategory(QStringLiteral("Work"), 1);
    EXPECT_EQ(AgentAPI::categoryByName(QStringLiteral("work"), *context), work);
    EXPECT_EQ(AgentAPI::categoryByName(QStringLiteral(" work"), *context), nullptr);
}

TEST_F(LookupTest, Placements)
{
    Project* site = addProject(QStringLiteral("Site"));
    ProjectTask* first = addTask(*site, QStringLiteral("First"));
    ProjectTask* other = addTask(*site, QStringLiteral("Other"));
    // The position word is read in any case but not trimmed, as the refusal of ' top' below shows.
    for (const char* word : {"TOP", "Top", "top"})
        EXPECT_EQ(AgentAPI::placement(QString::fromLatin1(word), std::nullopt, std::nullopt, *context)->kind(),
                  AgentAPI::Placement::Kind::top);
    // 'bottom' is accepted as another word for the end, and leaving the position out gives the end
    // too.
    EXPECT_EQ(AgentAPI::placement(QStringLiteral("bottom"), std::nullopt, std::nullopt, *context)->kind(),
              AgentAPI::Placement::Kind::end);
    EXPECT_EQ(AgentAPI::placement(std::nullopt, std::nullopt, std::nullopt, *context)->kind(),
              AgentAPI::Placement::Kind::end);
    EXPECT_EQ(error(AgentAPI::placement(QStringLiteral(" top"), std::nullopt, std::nullopt, *context).error()),
              QStringLiteral("position is top or end."));
    // A task to go above takes precedence over the position word, so 'sideways' isn't refused
    // here.
    const auto before = AgentAPI::placement(QStringLiteral("sideways"), QStringLiteral("first"), std::nullopt, *context);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->anchor(), first);
    // The last argument lists the tasks on the day in question. 'first' does name a task, but the
    // list holds just the other one, so it can't serve as an anchor. The reply quotes the task's
    // own title, not the text asked for.
    const auto offDay = AgentAPI::placement(std::nullopt, QStringLiteral("first"), QList<ProjectTask*>{other}, *context);
    EXPECT_EQ(error(offDay.error()), QStringLiteral("\u201CFirst\u201D isn't on that day, so nothing can go above it."));
}

// A row sets either day or error. The test branches on day and reads error without checking it
// when day is empty, so a row that expects a refusal must carry one.
struct DayCase {
    std::string name;
    QString text;
    std::optional<QDate> day;
    std::optional<AgentAPI::DayError> error;
};

class DayWords : public ApiFixture, public testing::WithParamInterface<DayCase> {};

TEST_P(DayWords, ReadAsTheStartOfADay)
{
    const DayCase& row = GetParam();
    const auto read = AgentAPI::readDayWord(row.text, now, calendar);
    if (row.day) {
        ASSERT_TRUE(read) << row.text.toStdString();
        // The expected value is midnight in Berlin given in UTC: 7 June 2025 starts at 22:00 UTC
        // on 6 June, as summer time is two hours ahead.
        EXPECT_EQ(*read, QDateTime(*row.day, QTime(0, 0), QTimeZone(zones::berlin)).toUTC());
    } else {
        ASSERT_FALSE(read) << row.text.toStdString();
        EXPECT_EQ(read.error(), *row.error);
    }
}

using enum AgentAPI::DayError;

// Three numbers joined by dashes are read as a date, and outsideCalendar means that the calendar
// has no such day. Text of another shape is notADay. Blanks and tabs around a word are dropped,
// but a line break isn't. The relative words count from the fixture's now, which falls on 10 June
// 2025.
INSTANTIATE_TEST_SUITE_P(
    Values, DayWords,
    testing::Values(DayCase{"Padded", "2025-06-07", QDate(2025, 6, 7), {}},
                    DayCase{"Unpadded", "2025-6-7", QDate(2025, 6, 7), {}},
                    DayCase{"LeadingPlus", "+2025-06-07", QDate(2025, 6, 7), {}},
                    DayCase{"LeapDay", "2024-02-29", QDate(2024, 2, 29), {}},
                    DayCase{"TodayAnyCase", " Today\t", QDate(2025, 6, 10), {}},
                    DayCase{"Tomorrow", "TOMORROW", QDate(2025, 6, 11), {}},
                    DayCase{"Yesterday", "yesterday", QDate(2025, 6, 9), {}},
                    DayCase{"TwoNumbers", "2025-06", {}, notADay},
                    DayCase{"WithATime", "2025-06-07T10:00", {}, notADay},
                    DayCase{"Slashes", "2025/06/07", {}, notADay},
                    DayCase{"TodayWithLineBreak", "today\n", {}, notADay},
                    DayCase{"ThirtiethOfFebruary", "2025-02-30", {}, outsideCalendar},
                    DayCase{"NotALeapYear", "2025-02-29", {}, outsideCalendar},
                    DayCase{"ThirteenthMonth", "2025-13-01", {}, outsideCalendar},
                    DayCase{"DayZero", "2025-06-00", {}, outsideCalendar}),
    CaseName());

TEST_F(ApiFixture, DaysKeepTheirMidnightAcrossDaylightSaving)
{
    // São Paulo skipped from 00:00 to 01:00 on 4 November 2018.
    const Calendar saoPaulo(QString::fromLatin1(zones::saoPaulo), QStringLiteral("en_US"));
    // That day has no midnight, so its start is the first moment that exists, 01:00. Reading the
    // moment back must still give the same date.
    const auto gapDay = AgentAPI::readDay(QStringLiteral("2018-11-04"), saoPaulo);
    ASSERT_TRUE(gapDay);
    EXPECT_EQ(*gapDay, localTime(zones::saoPaulo, 2018, 11, 4, 1, 0));
    EXPECT_EQ(AgentAPI::dayText(*gapDay, saoPaulo), QStringLiteral("2018-11-04"));

    // Tomorrow seen from the evening before Berlin's clocks go forward.
    const QDateTime evening = localTime(zones::berlin, 2025, 3, 29, 23, 30);
    // The next day in Berlin has 23 hours. Adding 24 hours to 23:30 would give 00:30 on 31 March,
    // so tomorrow has to be worked out by calendar day.
    const auto tomorrow = AgentAPI::readDayWord(QStringLiteral("tomorrow"), evening, calendar);
    ASSERT_TRUE(tomorrow);
    EXPECT_EQ(*tomorrow, localTime(zones::berlin, 2025, 3, 30));
    EXPECT_EQ(AgentAPI::dayText(*tomorrow, calendar), QStringLiteral("2025-03-30"));
}

TEST(AgentAPIValues, Labels)
{
    EXPECT_EQ(AgentAPI::stageLabel(Stage::ongoing), QStringLiteral("Ongoing"));
    // Labels are wording for the reader and needn't follow the enumerator's name: backlog reads
    // 'To do'.
    EXPECT_EQ(AgentAPI::columnLabel(TaskColumn::backlog), QStringLiteral("To do"));
    EXPECT_EQ(AgentAPI::columnLabel(TaskColumn::doing), QStringLiteral("In progress"));
    EXPECT_EQ(AgentAPI::columnLabel(TaskColumn::review), QStringLiteral("In review"));
}

} // namespace
