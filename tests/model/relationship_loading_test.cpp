// Every relationship list of the bench's types loads from the store on first
// access, whichever way its owner was reached.

#include "bench_fixture.h"

#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/calendar.h"

#include <gtest/gtest.h>

namespace {

TEST(RelationshipLoading, EveryListOfAReopenedBenchLoadsOnFirstAccess)
{
    // The directory is declared before both contexts and outlives them, so the second openBench
    // reads the file that the first one wrote.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.store"));
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    {
        // This context goes out of scope at the end of the block, so the checks run against a
        // second context opened on the saved file.
        auto context = openBench(path);
        // The category is the one object inserted by hand. Projects, tasks, days and the rest are
        // only linked to an owner, so the save must reach them through those links, or the counts
        // after reopening would fall short.
        auto* category =
            context->insert(ModelObject::make<Category>(QStringLiteral("Work"), 1, 0, Category::GitHubLinks::yes));
        // The second project gives the category a list of two and gives the name request below
        // something to leave out.
        for (const QString& name : {QStringLiteral("Kept"), QStringLiteral("Other")}) {
            auto project =
                ModelObject::make<Project>(name, category, Stage::building, QString(), start, std::nullopt, QString());
            for (int t = 0; t < 2; ++t) {
                auto task = ModelObject::make<ProjectTask>(QStringLiteral("%1 task %2").arg(name).arg(t), QString(),
                                                           TaskColumn::todo, Priority::medium, NextKind::doIt,
                                                           std::nullopt, start, double(t));
                task->setProject(project.get());
                const Calendar calendar(QStringLiteral("UTC"), QStringLiteral("en_US"));
                for (int d = 0; d < 2; ++d)
                    ModelObject::make<PlannedDay>(start.addDays(d), calendar, double(d))->setTask(task.get());
            }
            ModelObject::make<RemoteSource>(QStringLiteral("owner"), name, QStringLiteral("node"), Provider::github)
                ->setProject(project.get());
            ModelObject::make<PullRequestCache>()->setProject(project.get());
            ModelObject::make<ReviewRecord>(QStringLiteral("PR_1"), QStringLiteral("abc"))->setProject(project.get());
            for (int e = 0; e < 2; ++e) {
                auto entry = ModelObject::make<TimeEntry>(project.get(), QStringLiteral("work"), start);
                for (int s = 0; s < 2; ++s)
                    ModelObject::make<TimeSession>(start.addSecs(s * 60), start.addSecs(s * 60 + 30))
                        ->setEntry(entry.get());
            }
        }
        ASSERT_TRUE(context->save());
    }
    auto context = openBench(path);
    // Reached by a request alone: none of its lists has loaded.
    auto found =
        context->fetch<Project>({.predicate = StorePredicate::equal(QStringLiteral("name"), QStringLiteral("Kept"))});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    Project* project = found->first();
    ASSERT_TRUE(project->category());
    // Each size is held as a function, so a list is first touched when its case runs and not while
    // the table is built.
    struct Case {
        const char* name;
        std::function<qsizetype()> size;
        qsizetype expected;
    };
    // The planned days and sessions cases go through the first task and the first entry, whose own
    // lists the earlier cases have already loaded. The single remote is turned into 0 or 1 to fit
    // the same comparison.
    const std::vector<Case> cases = {
        {"category's projects", [&] { return project->category()->projects().size(); }, 2},
        {"tasks", [&] { return project->tasks().size(); }, 2},
        {"remote", [&] { return qsizetype(project->remote() != nullptr); }, 1},
        {"pull requests", [&] { return project->pullRequests().size(); }, 1},
        {"reviews", [&] { return project->reviews().size(); }, 1},
        {"time entries", [&] { return project->timeEntries().size(); }, 2},
        {"planned days", [&] { return project->tasks().value(0)->plannedDays().size(); }, 2},
        {"sessions", [&] { return project->timeEntries().value(0)->sessions().size(); }, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.size(), c.expected) << c.name;
    // The way back from a loaded child must give the very Project object that was fetched, as the
    // pointers are compared and not the contents.
    EXPECT_EQ(project->remote()->project(), project);
    EXPECT_EQ(project->tasks().value(0)->project(), project);
    EXPECT_EQ(project->doneTaskCount(), 0);
    EXPECT_EQ(project->tasksInColumn(TaskColumn::todo).size(), 2);
}

} // namespace
