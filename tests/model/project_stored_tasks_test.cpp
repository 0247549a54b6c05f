/*
 * Checks that a project read back from a store file names the right next step and most urgent due,
 * also after edits that are not saved. One store is written once, then each case opens it in a
 * context of its own, applies its edit and compares two routes to the answer: asking the project
 * itself, and reading `ProjectTaskLeads` and `ProjectFigures` for all projects together. Both
 * routes must agree with the expected titles and, for every project, with each other.
 */
#include "bench_fixture.h"

#include "model/project.h"
#include "model/project_figures.h"
#include "model/project_task_leads.h"
#include "model/project_task.h"
#include "platform/calendar.h"
#include "support/local_time.h"

#include <functional>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// A fixed moment, 5 March 2026 at 10:00 in Berlin, so that which task is overdue or due soon does
// not depend on the day the tests run.
const QDateTime storedNow = localTime(berlinZone, 2026, 3, 5, 10);

struct StoredTask {
    QString project;
    QString title;
    TaskColumn column;
    double sortIndex;
    // Days from `storedNow`, negative for a date already past; without a value the task has no due
    // date.
    std::optional<int> dueInDays;
};

// Kiln's next step is Fire, in progress and overdue; Glaze is due soon, Sketch
// leads To do, Pack is done and long overdue. Yard's overdue task is its own.
// Shed's two tasks to do tie on their place and creation time: the first
// saved leads.
const std::vector<StoredTask> storedTasks = {
    {u"Kiln"_s, u"Glaze"_s, TaskColumn::todo, 2, 2},   {u"Kiln"_s, u"Sketch"_s, TaskColumn::todo, 1, std::nullopt},
    {u"Kiln"_s, u"Fire"_s, TaskColumn::doing, 5, -2},  {u"Kiln"_s, u"Pack"_s, TaskColumn::done, 0, -5},
    {u"Yard"_s, u"Weed"_s, TaskColumn::doing, 0, -10}, {u"Shed"_s, u"Paint"_s, TaskColumn::todo, 3, std::nullopt},
    {u"Shed"_s, u"Sand"_s, TaskColumn::todo, 3, 1},
};

// Writes the three projects and their tasks to the file. It returns void because ASSERT_TRUE needs
// that, and its context ends with the function, so the cases read from the file and not from
// objects left in memory.
void saveKiln(const QString& path)
{
    auto context = openBench(path);
    QHash<QString, Project*> projects;
    // Every project name used in `storedTasks` must be in this list: `projects[...]` below yields
    // a null pointer for a name it does not know.
    for (const QString& name : {u"Kiln"_s, u"Yard"_s, u"Shed"_s})
        projects[name] = context->insert(
            ModelObject::make<Project>(name, nullptr, Stage::building, QString(), storedNow, std::nullopt, QString()));
    for (const StoredTask& spec : storedTasks) {
        // Glaze with 2 becomes 7 March at 10:00, Fire with -2 becomes 3 March at 10:00, and Sketch
        // stays without a date.
        const std::optional<QDateTime> due =
            spec.dueInDays ? std::optional(storedNow.addDays(*spec.dueInDays)) : std::nullopt;
        // All tasks get the same creation time, so Paint and Sand, both at place 3, can be told
        // apart by nothing but the order of this loop.
        auto* task = context->insert(ModelObject::make<ProjectTask>(
            spec.title, QString(), spec.column, Priority::medium, NextKind::doIt, due, storedNow, spec.sortIndex));
        task->setProject(projects[spec.project]);
    }
    ASSERT_TRUE(context->save());
}

// Returns null unless exactly one task has the title. The edits below use the result directly, so
// the titles in `storedTasks` have to stay unique.
ProjectTask* storedTaskTitled(ModelContext& context, const QString& title)
{
    auto found = context.fetch<ProjectTask>({.predicate = StorePredicate::equal(u"title"_s, title)});
    return found && found->size() == 1 ? found->first() : nullptr;
}

// A reopened project's card reads its next step and its most urgent due from
// the stored rows, corrected by the edits not saved yet: asked of the project
// alone, or read with every other project's at once.
TEST(ProjectStoredTasks, NextStepAndUrgentDueFollowRowsAndUnsavedEdits)
{
    // Declared first so that it is destroyed last: the directory and the store in it must outlive
    // every context opened on the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.store"_s);
    saveKiln(path);
    // `edit` runs on the reopened context before anything is asked of the project. `next` and
    // `urgent` are task titles, and they may name different tasks.
    struct Case {
        const char* name;
        std::function<void(ModelContext&, Project& kiln)> edit;
        QString next;
        QString urgent;
    };
    const std::vector<Case> cases = {
        {"as saved", [](ModelContext&, Project&) {}, u"Fire"_s, u"Fire"_s},
        {"the task in progress done",
         [](ModelContext& c, Project&) { storedTaskTitled(c, u"Fire"_s)->setColumn(TaskColumn::done); }, u"Sketch"_s,
         u"Glaze"_s},
        {"the task in progress deleted", [](ModelContext& c, Project&) { c.remove(storedTaskTitled(c, u"Fire"_s)); },
         u"Sketch"_s, u"Glaze"_s},
        {"a later task moved first",
         [](ModelContext& c, Project&) {
             // In review, Fire is no longer a candidate for the next step but is still open, so
             // its overdue date stays the most urgent. Glaze at 0.5 now comes before Sketch at 1.
             storedTaskTitled(c, u"Fire"_s)->setColumn(TaskColumn::review);
             storedTaskTitled(c, u"Glaze"_s)->setSortIndex(0.5);
         },
         u"Glaze"_s, u"Fire"_s},
        {"another project's task done",
         [](ModelContext& c, Project&) { storedTaskTitled(c, u"Weed"_s)->setColumn(TaskColumn::done); }, u"Fire"_s,
         u"Fire"_s},
        {"a new task in progress",
         [](ModelContext& c, Project& kiln) {
             // Place 0 puts Mix ahead of Fire at 5 as the next step. Fire stays the most urgent,
             // although Mix has been due a day longer: both are overdue, and the longer delay does
             // not decide.
             auto* task =
                 c.insert(ModelObject::make<ProjectTask>(u"Mix"_s, QString(), TaskColumn::doing, Priority::medium,
                                                         NextKind::doIt, storedNow.addDays(-3), storedNow, 0.0));
             task->setProject(&kiln);
         },
         u"Mix"_s, u"Fire"_s},
    };
    const Calendar calendar(berlinZone, "en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case drops the edits of the case before, and as no case saves,
        // all of them start from the same rows.
        auto context = openBench(path);
        auto kiln = context->fetch<Project>({.predicate = StorePredicate::equal(u"name"_s, u"Kiln"_s)});
        ASSERT_TRUE(kiln && kiln->size() == 1);
        Project& project = *kiln->first();
        c.edit(*context, project);
        EXPECT_EQ(project.queueLine(), QueueLine::step(NextKind::doIt, c.next));
        const std::optional<Project::UrgentDue> urgent = project.mostUrgentDue(storedNow, calendar);
        ASSERT_TRUE(urgent);
        EXPECT_EQ(urgent->task->title(), c.urgent);

        const QList<Project*> all = context->fetch<Project>().value();
        // Reads the tasks of all projects together while the edit is still unsaved, so the stored
        // rows alone would give the old answer here.
        const QHash<const Project*, ProjectTaskLeads> leads = ProjectTaskLeads::of(*context, all);
        const QHash<const Project*, ProjectFigures> figures = ProjectFigures::of(*context, all, storedNow);
        EXPECT_EQ(project.nextAction(std::nullopt, leads.value(&project), figures.value(&project)),
                  QueueLine::step(NextKind::doIt, c.next));
        const std::optional<Project::UrgentDue> read =
            Project::mostUrgentDue(leads.value(&project).openDue, storedNow, calendar);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->task->title(), c.urgent);
        // Compares the untouched projects as well, which shows an edit that leaks from one project
        // to another, and covers the tie between Shed's two tasks.
        for (const Project* each : all) {
            SCOPED_TRACE(each->name().toStdString());
            // `value` returns a copy; binding it to a const reference keeps that copy alive for
            // the loop body.
            const ProjectTaskLeads& lead = leads.value(each);
            EXPECT_EQ(lead.firstDoing, each->firstInColumn(TaskColumn::doing));
            EXPECT_EQ(lead.firstTodo, each->firstInColumn(TaskColumn::todo));
            EXPECT_EQ(lead.openDue, each->openDueTasks());
        }
    }
}

} // namespace
