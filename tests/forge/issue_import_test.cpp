/*
 * Checks that an import adds one task for each open issue and moves tasks of issues no longer open
 * to done only when the list is known to be whole. Each test makes a project, passes a total count
 * and a list to importIssues, and then inspects the project's tasks. The ids of imported issues
 * are kept on the project's remote, apart from the tasks, so an issue stays known after its task
 * is gone.
 */
#include "forge/issue_import.h"
#include "model/project_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The number fixes everything else: 5 gives I_5, "Issue 5" and 6 February. The remainder keeps the
// day between 1 and 28, which February has in every year.
Issue syncIssue(qint64 number, Issue::State state = Issue::State::open)
{
    return Issue{u"I_%1"_s.arg(number),
                 number,
                 u"Issue %1"_s.arg(number),
                 state,
                 QDateTime(QDate(2026, 2, int(number % 28) + 1), QTime(9, 0), Qt::UTC),
                 QDateTime()};
}

// A task without an issue shows as "-", so it still takes its place in the list.
QStringList syncTaskRefs(const Project& project)
{
    QStringList refs;
    for (const ProjectTask* task : project.liveTasks())
        refs.append(task->issueRef().value_or(u"-"_s));
    return refs;
}

} // namespace

TEST(IssueImport, ImportsEachOpenIssueOnceInTheForgesOrder)
{
    auto context = syncBench();
    Project* project = syncProject(*context);
    // Issue 5 stands before 3 to show that the order of the read is kept, not that of the numbers.
    // The total of 2 counts the open issues only.
    const QList<Issue> read{syncIssue(5), syncIssue(3), syncIssue(4, Issue::State::closed)};
    importIssues(2, read, *project);

    const QList<ProjectTask*> tasks = project->tasksInColumn(TaskColumn::todo);
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0]->title(), u"Issue 5"_s);
    EXPECT_EQ(tasks[0]->issueRef(), u"#5"_s);
    EXPECT_EQ(tasks[1]->issueRef(), u"#3"_s);
    // The task takes the issue's creation time, not the time of the import.
    EXPECT_EQ(tasks[0]->createdAt(), read[0].createdAt);
    for (const ProjectTask* task : tasks) {
        EXPECT_TRUE(task->isUnseen());
        EXPECT_EQ(task->priority(), Priority::medium);
        EXPECT_EQ(task->nextKind(), NextKind::doIt);
    }
    QStringList imported = project->remote()->importedIssueIDs();
    // Sorted because the order of the stored ids is not part of what is checked. The closed issue
    // 4 is not among them.
    imported.sort();
    EXPECT_EQ(imported, (QStringList{u"I_3"_s, u"I_5"_s}));
    ASSERT_TRUE(context->save());

    // The same read again adds nothing, and neither does it after the user
    // deleted one of the tasks.
    importIssues(2, read, *project);
    EXPECT_EQ(syncTaskRefs(*project), (QStringList{u"#5"_s, u"#3"_s}));
    // This is the task of issue 5, whose id stays recorded on the remote. The pointer must not be
    // used after this.
    context->remove(tasks[0]);
    importIssues(2, read, *project);
    EXPECT_EQ(syncTaskRefs(*project), QStringList{u"#3"_s});
}

// Tasks of issues that are no longer open move to done, but only when the
// read lists every open issue and they are few enough to be listed whole.
TEST(IssueImport, ClosesTasksOnlyFromACompleteShortList)
{
    struct Case {
        const char* name;
        qint64 totalCount;
        QList<qint64> open;
        QList<TaskColumn> expected; // of the tasks #7, #8, "ABC-1", a plain task
    };
    const TaskColumn doing = TaskColumn::doing, done = TaskColumn::done;
    // In CompleteList the total equals the two issues read, so the list is whole: #7 and ABC-1 are
    // not in it and go to done, #8 is and stays. A total of 3 with two read is incomplete and
    // closes nothing. An empty list with total 0 is whole, so each task with a reference closes.
    // The plain task never moves.
    const Case cases[] = {
        {"CompleteList", 2, {8, 9}, {done, doing, done, doing}},
        {"TooManyToList", 51, {8, 9}, {doing, doing, doing, doing}},
        {"ShorterThanTotal", 3, {8, 9}, {doing, doing, doing, doing}},
        {"NoOpenIssues", 0, {}, {done, done, done, doing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = syncBench();
        Project* project = syncProject(*context);
        for (const std::optional<QString>& ref :
             {std::optional(u"#7"_s), std::optional(u"#8"_s), std::optional(u"ABC-1"_s), std::optional<QString>()}) {
            auto task = ModelObject::make<ProjectTask>(u"Task"_s, QString(), doing, Priority::medium, NextKind::doIt,
                                                       std::nullopt, QDateTime::currentDateTimeUtc(), 1.0);
            task->setIssueRef(ref);
            task->setProject(project);
        }
        // Issue 8 was imported before, so only 9 comes in new.
        project->remote()->setImportedIssueIDs({u"I_8"_s});
        QList<Issue> read;
        for (qint64 number : c.open)
            read.append(syncIssue(number));
        importIssues(c.totalCount, read, *project);

        QList<TaskColumn> columns;
        // Takes the four tasks made above, which relies on imported ones coming after them.
        for (const ProjectTask* task : project->liveTasks().first(4))
            columns.append(task->column());
        EXPECT_EQ(columns, c.expected);
        // Issue 9 comes in even from an incomplete list, while issue 8 never adds a fifth task.
        EXPECT_EQ(project->liveTasks().size(), 4 + (c.open.contains(9) ? 1 : 0));
    }
}

TEST(IssueImport, ProjectWithoutLinkStaysAsItIs)
{
    auto context = syncBench();
    Project* project = syncProject(*context, QString());
    // The issue is open and the total matches, so the missing link alone keeps it out.
    importIssues(1, {syncIssue(1)}, *project);
    EXPECT_TRUE(project->liveTasks().isEmpty());
}
