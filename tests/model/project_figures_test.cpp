// The figures read for many projects at once, or for a few of them, equal the
// ones walked through each project's entries, sessions and tasks, whatever is
// saved or pending.

#include "bench_fixture.h"

#include "model/project.h"
#include "model/project_figures.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

// Sessions lie after the save's stamps, so the last touch is theirs to decide.
const QDateTime later = QDateTime::currentDateTimeUtc().addDays(2);
// Both ways of reading get this one moment as the present, so a running session is measured up to
// the same instant in each. The real clock would move on between two calls.
const QDateTime figuresNow = later.addDays(1);

// "Spans": two entries of fractional spans, which no sum of seconds keeps
// exact, and a done, an unseen and an open task. "Running": one entry with a
// stopped and a running session. "Empty" and "Idle": no entries nor tasks.
void saveFixture(const QString& path)
{
    // The context is local, so the store is closed when the function returns and the file can then
    // be copied.
    auto context = openBench(path);
    for (const QString& name : {u"Spans"_s, u"Running"_s, u"Empty"_s, u"Idle"_s})
        context->insert(
            ModelObject::make<Project>(name, nullptr, Stage::building, QString(), later, std::nullopt, QString()));
    // The code below relies on the projects coming back in the order they were inserted: at(0) is
    // "Spans" and at(1) is "Running".
    auto projects = context->fetch<Project>();
    ASSERT_TRUE(projects);
    // Takes start and end as milliseconds after later; an absent end makes the session a running
    // one.
    const auto session = [&](TimeEntry* entry, qint64 startMs, std::optional<qint64> endMs) {
        context
            ->insert(ModelObject::make<TimeSession>(later.addMSecs(startMs),
                                                    endMs ? std::optional(later.addMSecs(*endMs)) : std::nullopt))
            ->setEntry(entry);
    };
    // The first entry has sessions from 0 to 1,001 ms and from 5,000 to 5,333 ms, the second from
    // 100 to 1,101 ms and from 5,001 to 5,334 ms. Each entry adds up to 1.334 s, and the project
    // to 2.668 s.
    for (int e = 0; e < 2; ++e) {
        auto* entry = context->insert(ModelObject::make<TimeEntry>(projects->at(0), u"spans"_s, later));
        session(entry, 100 * e, 100 * e + 1001);
        session(entry, 5000 + e, 5000 + e + 333);
    }
    auto* running = context->insert(ModelObject::make<TimeEntry>(projects->at(1), u"running"_s, later));
    // The stopped session lasts 60.007 s. The running one starts 90 s after later, so at
    // figuresNow it has run for 86,310 s.
    session(running, 0, 60'007);
    session(running, 90'000, std::nullopt);
    for (const TaskColumn column : {TaskColumn::done, TaskColumn::todo, TaskColumn::doing}) {
        auto* task = context->insert(ModelObject::make<ProjectTask>(u"task"_s, QString(), column, Priority::medium,
                                                                    NextKind::doIt, std::nullopt, later, 1.0));
        task->setProject(projects->at(0));
        task->setIsUnseen(column == TaskColumn::todo);
    }
    ASSERT_TRUE(context->save());
}

// Gives null when the fetch fails and when the name is missing or found twice; the caller asserts
// on the result.
Project* figuresNamed(ModelContext& context, const QString& name)
{
    auto found = context.fetch<Project>({.predicate = StorePredicate::equal(u"name"_s, name)});
    return found && found->size() == 1 ? found->first() : nullptr;
}

TEST(ProjectFigures, EqualTheWalkThroughEntriesSessionsAndTasks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.store"_s);
    saveFixture(path);
    struct Case {
        const char* name;
        // Receives objects of the case's own context, already opened on a fresh copy. What it
        // leaves unsaved stays pending while the figures are read.
        std::function<void(ModelContext&, Project& spans, Project& running)> change;
    };
    const std::vector<Case> cases = {
        {"saved entries and a running session", [](ModelContext&, Project&, Project&) {}},
        {"an unsaved new session",
         [](ModelContext& context, Project& spans, Project&) {
             context.insert(ModelObject::make<TimeSession>(later, later.addSecs(7200)))
                 ->setEntry(spans.liveTimeEntries().first());
         }},
        {"an unsaved changed session end",
         [](ModelContext&, Project& spans, Project&) {
             // Stretches a session of about a second to some two and a half hours, which changes
             // the logged time and the last touch together.
             spans.liveTimeEntries().first()->liveSessions().first()->setEnd(later.addSecs(9000));
         }},
        {"a running session stopped unsaved",
         [](ModelContext&, Project&, Project& running) {
             // The session started at 90 s and now ends at 100 s, so it counts 10 s and no longer
             // grows with the present moment.
             running.liveTimeEntries().first()->openSession()->setEnd(later.addSecs(100));
         }},
        {"a deleted but unsaved entry",
         [](ModelContext& context, Project& spans, Project&) { context.remove(spans.liveTimeEntries().last()); }},
        {"a deleted but unsaved session",
         [](ModelContext& context, Project&, Project& running) {
             context.remove(running.liveTimeEntries().first()->openSession());
         }},
        {"an entry moved to another project unsaved",
         [](ModelContext&, Project& spans, Project& running) { spans.liveTimeEntries().first()->assign(&running); }},
        {"a session moved to another project's entry unsaved",
         [](ModelContext&, Project& spans, Project& running) {
             // The session changes hands while neither entry is edited itself, so the time has to
             // leave one project and reach the other through the session's link alone.
             running.liveTimeEntries().first()->liveSessions().first()->setEntry(spans.liveTimeEntries().first());
         }},
        {"an unsaved new task",
         [](ModelContext& context, Project&, Project& running) {
             context
                 .insert(ModelObject::make<ProjectTask>(u"new"_s, QString(), TaskColumn::done, Priority::medium,
                                                        NextKind::doIt, std::nullopt, later, 2.0))
                 ->setProject(&running);
         }},
        {"a task finished and another seen unsaved",
         [](ModelContext&, Project& spans, Project&) {
             // Takes away the one unseen flag and finishes the open tasks, so both the count and
             // the unseen mark must come from the pending values and not from the rows.
             for (ProjectTask* task : spans.liveTasks()) {
                 task->setColumn(TaskColumn::done);
                 task->setIsUnseen(false);
             }
         }},
        {"a deleted but unsaved task",
         [](ModelContext& context, Project& spans, Project&) { context.remove(spans.liveTasks().first()); }},
        {"a task moved to another project unsaved",
         [](ModelContext&, Project& spans, Project& running) { spans.liveTasks().last()->setProject(&running); }},
        {"a task moved and saved",
         [](ModelContext& context, Project& spans, Project& running) {
             spans.liveTasks().first()->setProject(&running);
             // A failed assertion here leaves only the lambda, and the comparisons below still
             // run.
             ASSERT_TRUE(context.save());
         }},
        {"an entry moved and saved",
         [](ModelContext& context, Project& spans, Project& running) {
             spans.liveTimeEntries().first()->assign(&running);
             ASSERT_TRUE(context.save());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before context, so the context closes the copied store before the directory is
        // deleted. A copy for each case keeps saved changes out of the next one.
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(u"bench.store"_s);
        ASSERT_TRUE(QFile::copy(path, copy));
        auto context = openBench(copy);
        Project* spans = figuresNamed(*context, u"Spans"_s);
        Project* running = figuresNamed(*context, u"Running"_s);
        Project* empty = figuresNamed(*context, u"Empty"_s);
        ASSERT_TRUE(spans && running && empty);
        c.change(*context, *spans, *running);
        // "Idle" is not asked for, so the store has one more project than the figures are read
        // for.
        const QList<Project*> projects{spans, running, empty};
        const auto expectWalked = [&](const QHash<const Project*, ProjectFigures>& figures, const Project* project) {
            SCOPED_TRACE(project->name().toStdString());
            // Must come first: operator[] on a const QHash gives default figures for a missing
            // key, which would pass for a project without entries and tasks.
            ASSERT_TRUE(figures.contains(project));
            // There is no tolerance here, so both ways have to round the fractional spans alike.
            EXPECT_EQ(figures[project].loggedSeconds, project->loggedSeconds(figuresNow));
            EXPECT_EQ(figures[project].lastTouched, project->lastTouched(figuresNow));
            EXPECT_EQ(figures[project].taskCountText(), project->taskCountText());
            EXPECT_EQ(figures[project].hasUnseen, project->hasUnseen());
        };
        // Most of the store's projects are read in one pass over every row;
        // one of four through the rows of that project alone.
        const QHash<const Project*, ProjectFigures> many = ProjectFigures::of(*context, projects, figuresNow);
        for (Project* project : projects) {
            expectWalked(many, project);
            // Stays in force to the end of the loop body, so a failure that carries it comes from
            // the read of a single project.
            SCOPED_TRACE("read alone");
            expectWalked(ProjectFigures::of(*context, {project}, figuresNow), project);
        }
    }
}

} // namespace
