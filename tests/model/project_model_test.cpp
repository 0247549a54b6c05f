/*
 * Checks Category and Project: the values a new object starts with, what is derived from them,
 * such as the hue, the board order and the upper-cased category name, and the changes that reach
 * other objects, such as deleting, marking as seen and disconnecting a remote. Tests of derived
 * values use the shared fixture or objects that are in no context. Tests of what must last save to
 * a file, let the context go and read the file again through a new one. A removal stays pending
 * until the save, so some checks look at the objects before it and others at the rows after it.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "model/time_entry.h"
#include "model/tombstone.h"
#include "support/case_name.h"

#include <QTemporaryDir>

#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The project is in no context yet: the caller either inserts it or keeps the shared pointer for
// as long as it is used.
std::shared_ptr<Project> makeProject(const QString& name, Category* category = nullptr)
{
    return ModelObject::make<Project>(name, category, Stage::building, u"detail"_s, at(1), std::nullopt, QString());
}

// Gives a list and not a set, so that a record marked as deleted twice would fail a comparison.
QList<QUuid> tombstoneIDs(const ModelContext& context)
{
    QList<QUuid> ids;
    const QList<Tombstone*> tombstones = context.fetch<Tombstone>().value();
    for (const Tombstone* tombstone : tombstones)
        ids.append(tombstone->recordID());
    return ids;
}

// A failed count gives -1, which no real count can be, so it can't pass for an empty table.
template <class T> qsizetype countOf(const ModelContext& context)
{
    return context.count<T>().value_or(-1);
}

// Categories.

struct HueCase {
    const char* name;
    int hueIndex;
    int hueId;
    QString hueName;
};

// Needs no context, because the hue is worked out from the index the category was made with.
class CategoryHueOf : public testing::TestWithParam<HueCase> {};

TEST_P(CategoryHueOf, ClampsTheIndexIntoTheTable)
{
    const auto category = ModelObject::make<Category>(u"Pottery"_s, GetParam().hueIndex, 0, Category::GitHubLinks::no);
    EXPECT_EQ(category->hue().id, GetParam().hueId);
    EXPECT_EQ(category->hue().name, GetParam().hueName);
}

// The table runs from 0 to 11. An index below it gives the first hue, so -3 reads as 0, and one
// above it gives the last, so 12 and 1000 both read as 11; it doesn't wrap around.
INSTANTIATE_TEST_SUITE_P(Indexes, CategoryHueOf,
                         testing::Values(HueCase{"First", 0, 0, u"Terracotta"_s}, HueCase{"Last", 11, 11, u"Violet"_s},
                                         HueCase{"BelowTheTable", -3, 0, u"Terracotta"_s},
                                         HueCase{"JustAbove", 12, 11, u"Violet"_s},
                                         HueCase{"FarAbove", 1000, 11, u"Violet"_s}),
                         CaseName());

TEST(CategoryModel, TwoEqualCategoriesAreTwoObjectsWithTheirOwnIds)
{
    EXPECT_STREQ(Category::tableName, "categories");
    const auto a = ModelObject::make<Category>(u"Pottery"_s, 2, 0, Category::GitHubLinks::yes);
    const auto b = ModelObject::make<Category>(u"Pottery"_s, 2, 0, Category::GitHubLinks::yes);
    // Ids are made for each object and not derived from its values, so equal names, hues and
    // positions don't make two categories one.
    EXPECT_NE(a->id(), b->id());
    EXPECT_NE(a.get(), b.get());
}

TEST(CategoryModel, DeletingACategoryKeepsItsProjectsWithoutOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    QList<QUuid> projectIDs;
    QUuid categoryID;
    {
        auto context = openBench(path);
        Category* category =
            context->insert(ModelObject::make<Category>(u"Pottery"_s, 0, 0, Category::GitHubLinks::no));
        categoryID = category->id();
        // The ids are noted because the projects themselves go with the context at the end of the
        // block.
        for (const QString& name : {u"Bowls"_s, u"Cups"_s, u"Plates"_s})
            projectIDs.append(context->insert(makeProject(name, category))->id());
        // The first save writes the link to the category into the projects' rows, so the second
        // has a stored link to clear.
        ASSERT_TRUE(saveBench(*context, at(2)));

        context->remove(category);
        ASSERT_TRUE(saveBench(*context, at(3)));
        // Only the category counts as deleted; projects that merely lose it leave no tombstone.
        EXPECT_EQ(tombstoneIDs(*context), QList<QUuid>{categoryID});
    }

    auto reopened = openBench(path);
    EXPECT_EQ(countOf<Category>(*reopened), 0);
    QList<QUuid> kept;
    const QList<Project*> projects = reopened->fetch<Project>().value();
    for (const Project* project : projects) {
        kept.append(project->id());
        EXPECT_EQ(project->category(), nullptr);
    }
    // Comparing the lists also requires the projects to come back in the order they were inserted.
    EXPECT_EQ(kept, projectIDs);
}

// Projects.

class ProjectModel : public testing::Test {
protected:
    // Must stay above project, whose initialiser already uses it. The context owns the project, so
    // the plain pointer is good for as long as the context lives.
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = context->insert(makeProject(u"Kiln"_s));

    ProjectTask* addTask(TaskColumn column, double sortIndex, const QDateTime& createdAt = at(1))
    {
        auto task = ModelObject::make<ProjectTask>(u"task"_s, QString(), column, Priority::medium, NextKind::doIt,
                                                   std::nullopt, createdAt, sortIndex);
        // The task is never inserted by hand: linking it to a project that is in a context brings
        // it in as well, and keeps it alive when the local shared pointer ends.
        task->setProject(project);
        return task.get();
    }
};

// Unlike the fixture's project, this one is in no context, so what is read here comes from
// construction alone.
TEST_F(ProjectModel, InitSetsTheGivenValuesAndLeavesTheRestAtDefaults)
{
    const auto made =
        ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::planning, u"detail"_s, at(1), at(2), u"note"_s);
    EXPECT_EQ(made->stage(), Stage::planning);
    EXPECT_EQ(made->createdAt(), at(1));
    EXPECT_EQ(made->completedAt(), at(2));
    EXPECT_EQ(made->closingNote(), u"note"_s);
    EXPECT_EQ(made->sortIndex(), std::nullopt);
    EXPECT_EQ(made->source(), std::nullopt);
    EXPECT_FALSE(made->isUnseen());
    EXPECT_FALSE(made->filesUpgrades());
    EXPECT_TRUE(made->tasks().isEmpty());
    EXPECT_EQ(made->remote(), nullptr);
    EXPECT_NE(made->id(), project->id());
    EXPECT_STREQ(Project::tableName, "projects");
}

struct SortIndexCase {
    const char* name;
    std::vector<double> todo;  // sort indexes of the column's tasks
    std::vector<double> doing; // another column, which must not count
    bool deleteLastTodo;
    double next;
};

class NextSortIndex : public ProjectModel, public testing::WithParamInterface<SortIndexCase> {};

TEST_P(NextSortIndex, GoesBelowTheLastLiveTaskOfTheColumn)
{
    const SortIndexCase& c = GetParam();
    ProjectTask* last = nullptr;
    for (double index : c.todo)
        last = addTask(TaskColumn::todo, index);
    for (double index : c.doing)
        addTask(TaskColumn::doing, index);
    // The removal isn't saved, so the project still lists the task and has to leave it out of the
    // reckoning itself.
    if (c.deleteLastTodo)
        context->remove(last);
    EXPECT_DOUBLE_EQ(project->nextSortIndex(TaskColumn::todo), c.next);
}

// The next index is the largest live one in the column plus 1, or 1 for a column without live
// tasks. With {7, 1, 2.5} it is 8: neither the count nor the last task added decides. With {1,
// 2.5, 7} and the 7 removed, 2.5 is the largest and gives 3.5. The 40 in the other column must not
// show.
INSTANTIATE_TEST_SUITE_P(Columns, NextSortIndex,
                         testing::Values(SortIndexCase{"EmptyColumn", {}, {40}, false, 1},
                                         SortIndexCase{"Gaps", {7, 1, 2.5}, {40}, false, 8},
                                         SortIndexCase{"DeletedTaskIsLeftOut", {1, 2.5, 7}, {}, true, 3.5},
                                         SortIndexCase{"OnlyDeletedTask", {7}, {}, true, 1}),
                         CaseName());

TEST_F(ProjectModel, TasksInColumnAreInBoardOrder)
{
    ProjectTask* later = addTask(TaskColumn::todo, 2, at(5));
    ProjectTask* earlier = addTask(TaskColumn::todo, 2, at(3));
    ProjectTask* first = addTask(TaskColumn::todo, 1, at(9));
    ProjectTask* sameBoth = addTask(TaskColumn::todo, 2, at(5));
    addTask(TaskColumn::doing, 0);
    context->remove(addTask(TaskColumn::todo, 0));

    // The sort index decides first, which puts the task with 1 in front although it is the
    // youngest. Among those with 2 the earlier creation date wins, and tasks equal in both keep
    // the order they were added in.
    EXPECT_EQ(project->tasksInColumn(TaskColumn::todo), (QList<ProjectTask*>{first, earlier, later, sameBoth}));
    EXPECT_EQ(project->liveTasks().size(), 5);
    EXPECT_EQ(project->tasks().size(), 6); // the deleted task stays until the save
}

struct BoardKeyCase {
    const char* name;
    QDateTime createdAt;
    std::optional<double> sortIndex;
    double key;
};

class BoardKey : public testing::TestWithParam<BoardKeyCase> {};

// Works on a project outside any context, with both inputs set explicitly so that no default takes
// part.
TEST_P(BoardKey, IsTheSortIndexElseSecondsSince2001)
{
    const auto project = makeProject(u"Kiln"_s);
    project->setCreatedAt(GetParam().createdAt);
    project->setSortIndex(GetParam().sortIndex);
    EXPECT_DOUBLE_EQ(project->boardKey(), GetParam().key);
}

// The second day of 2001 begins 86,400 s after the reference date. Half a second before that date
// gives -0.5, so keys may be negative and keep their fraction. A sort index is taken as it is, so
// 3.5 wins over the 86,400 of the same date.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoardKey,
    testing::Values(BoardKeyCase{"SecondDayOf2001", QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC), {}, 86400},
                    BoardKeyCase{"BeforeTheReferenceDate",
                                 QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), Qt::UTC),
                                 {},
                                 -0.5},
                    BoardKeyCase{"SortIndexWins", QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC), 3.5, 3.5}),
    CaseName());

TEST_F(ProjectModel, FinishAndReopenCarryTheCompletion)
{
    project->finish(at(5), u"Shipped"_s);
    EXPECT_TRUE(project->isFinished());
    EXPECT_EQ(project->completedAt(), at(5));
    EXPECT_EQ(project->closingNote(), u"Shipped"_s);

    project->finish(at(7), u"Shipped again"_s); // a second finish overwrites
    EXPECT_EQ(project->completedAt(), at(7));
    EXPECT_EQ(project->closingNote(), u"Shipped again"_s);

    // Reopening sets the stage it is given and clears both the completion date and the closing
    // note, so nothing of the finish is left.
    project->reopen(Stage::building);
    EXPECT_EQ(project->stage(), Stage::building);
    EXPECT_FALSE(project->isFinished());
    EXPECT_EQ(project->completedAt(), std::nullopt);
    EXPECT_EQ(project->closingNote(), QString());

    project->setStage(Stage::done); // the stage alone brings back neither
    EXPECT_EQ(project->completedAt(), std::nullopt);
}

TEST_F(ProjectModel, CategoryNameIsUpperCasedTheSameInEveryLocale)
{
    // Without a category the name is empty and nothing links to GitHub, so callers needn't check
    // for a category first.
    EXPECT_EQ(project->categoryName(), QString());
    EXPECT_FALSE(project->linksToGitHub());

    Category* category =
        context->insert(ModelObject::make<Category>(u"Electronics"_s, 0, 0, Category::GitHubLinks::yes));
    project->setCategory(category);
    EXPECT_EQ(project->categoryName(), u"ELECTRONICS"_s);
    EXPECT_TRUE(project->linksToGitHub());

    // The new name has to show through the project without setting the category again.
    category->setName(u"istanbul stra\u00DFe"_s); // no dotted capital I, and the full mapping of ß
    // The result has 16 characters for a name of 15, since one letter becomes two; upper-casing
    // letter by letter in place couldn't give this.
    EXPECT_EQ(project->categoryName(), u"ISTANBUL STRASSE"_s);
}

TEST(ProjectMarkSeen, ClearsTheProjectAndItsTasksLastingly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    {
        auto context = openBench(path);
        Project* project = context->insert(makeProject(u"Kiln"_s));
        // The project and its task are both marked, because hasUnseen covers both and one mark
        // left over would keep it true.
        project->setIsUnseen(true);
        auto task = ModelObject::make<ProjectTask>(u"task"_s, QString(), TaskColumn::todo, Priority::medium,
                                                   NextKind::doIt, std::nullopt, at(1), 1.0);
        task->setIsUnseen(true);
        task->setProject(project);
        // Saved while still marked, so the flags read after the reopen show that the second save
        // wrote the change.
        ASSERT_TRUE(saveBench(*context, at(2)));

        project->markSeen();
        EXPECT_FALSE(project->hasUnseen());
        ASSERT_TRUE(saveBench(*context, at(3)));
    }
    auto reopened = openBench(path);
    // value(0) gives null for an empty list, which the next line catches, where first() would not
    // allow one.
    const Project* project = reopened->fetch<Project>().value().value(0);
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(project->isUnseen());
    EXPECT_FALSE(project->tasks().value(0)->isUnseen());
}

// The three tasks lie in three columns, so the lookup has to go across the whole project. The
// deleted one has the lowest sort index and an issue, and would be the answer if deleted tasks
// counted.
TEST_F(ProjectModel, IssueRefForBranchReadsTheFirstLiveTaskOnTheBranch)
{
    ProjectTask* deleted = addTask(TaskColumn::doing, 0);
    ProjectTask* first = addTask(TaskColumn::review, 1);
    ProjectTask* second = addTask(TaskColumn::todo, 2);
    for (ProjectTask* task : {deleted, first, second})
        task->setBranchName(u"feature/kiln"_s);
    deleted->setIssueRef(u"#1"_s);
    second->setIssueRef(u"#2"_s);
    context->remove(deleted);

    // The first task decides even without an issue of its own.
    EXPECT_EQ(project->issueRefForBranch(u"feature/kiln"_s), std::nullopt);
    first->setIssueRef(u"#3"_s);
    // The answer changes as soon as the first task has an issue, although nothing was saved.
    EXPECT_EQ(project->issueRefForBranch(u"feature/kiln"_s), u"#3"_s);
    EXPECT_EQ(project->issueRefForBranch(u"feature/other"_s), std::nullopt);
}

TEST_F(ProjectModel, DisconnectRemoteDeletesTheRemoteAndEveryCachedRequest)
{
    // The shared pointer keeps the remote alive, so it can still be asked whether it is deleted
    // once the project has let go of it.
    auto remote = ModelObject::make<RemoteSource>(u"Acme"_s, u"Widgets"_s, u"R_1"_s, Provider::github);
    remote->setProject(project);
    QList<PullRequestCache*> requests;
    // These objects are held by plain pointers, and the checks on them all come before the next
    // save.
    for (int i = 0; i < 2; ++i) {
        auto request = ModelObject::make<PullRequestCache>();
        request->setProject(project);
        requests.append(request.get());
    }
    auto review = ModelObject::make<ReviewRecord>(u"PR_1"_s, u"head"_s);
    review->setProject(project);
    ASSERT_TRUE(saveBench(*context, at(2)));
    context->remove(requests.first()); // already deleted: still let go of

    project->disconnectRemote(*context);
    // The project lets go of the remote and the requests at once, before any save, so views of it
    // don't meet deleted objects.
    EXPECT_EQ(project->remote(), nullptr);
    EXPECT_TRUE(project->pullRequests().isEmpty());
    EXPECT_TRUE(remote->isDeleted());
    for (const PullRequestCache* request : requests)
        EXPECT_TRUE(request->isDeleted());
    // The review record is no part of the connection and stays with the project, which the counts
    // after the save confirm for the rows.
    EXPECT_EQ(project->reviews(), QList<ReviewRecord*>{review.get()});

    ASSERT_TRUE(saveBench(*context, at(3)));
    EXPECT_EQ(countOf<RemoteSource>(*context), 0);
    EXPECT_EQ(countOf<PullRequestCache>(*context), 0);
    EXPECT_EQ(countOf<ReviewRecord>(*context), 1);
}

TEST_F(ProjectModel, DisconnectRemoteWithoutARemoteDeletesNothing)
{
    // Saving first leaves nothing pending, so a deletion found below could come only from the
    // disconnect.
    ASSERT_TRUE(saveBench(*context, at(2)));
    project->disconnectRemote(*context);
    EXPECT_TRUE(context->deletedObjects().isEmpty());
    EXPECT_FALSE(project->isDeleted());
}

TEST(ProjectDeletion, TakesEverythingAlongButTheTimeEntries)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    {
        auto context = openBench(path);
        Project* project = context->insert(makeProject(u"Kiln"_s));
        for (int i = 0; i < 3; ++i)
            ModelObject::make<ProjectTask>(u"task"_s, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt,
                                           std::nullopt, at(1), double(i))
                ->setProject(project);
        // Like the tasks, these objects get into the context through their link to the project and
        // are never inserted by hand.
        ModelObject::make<RemoteSource>(u"Acme"_s, u"Widgets"_s, u"R_1"_s, Provider::github)->setProject(project);
        for (int i = 0; i < 2; ++i)
            ModelObject::make<PullRequestCache>()->setProject(project);
        ModelObject::make<ReviewRecord>(u"PR_1"_s, u"head"_s)->setProject(project);
        // The time entry takes the project in its constructor, and being made with it is enough to
        // have the entry saved.
        for (int i = 0; i < 4; ++i)
            ModelObject::make<TimeEntry>(project, QString(), at(2));
        ASSERT_TRUE(saveBench(*context, at(2)));

        // A single removal has to carry off the tasks, the remote, the cached requests and the
        // review, none of which is removed by hand.
        context->remove(project);
        ASSERT_TRUE(saveBench(*context, at(3)));
    }

    auto reopened = openBench(path);
    EXPECT_EQ(countOf<Project>(*reopened), 0);
    EXPECT_EQ(countOf<ProjectTask>(*reopened), 0);
    EXPECT_EQ(countOf<RemoteSource>(*reopened), 0);
    EXPECT_EQ(countOf<PullRequestCache>(*reopened), 0);
    EXPECT_EQ(countOf<ReviewRecord>(*reopened), 0);
    const QList<TimeEntry*> entries = reopened->fetch<TimeEntry>().value();
    // Must be an ASSERT: with no entries the loop would check nothing, and the test would pass.
    ASSERT_EQ(entries.size(), 4);
    for (const TimeEntry* entry : entries) {
        EXPECT_EQ(entry->project(), nullptr);
        // The link is gone, so the title comes from the name the entry keeps itself, and logged
        // time can still be told by project.
        EXPECT_EQ(entry->projectTitle(), u"Kiln"_s);
    }
}

} // namespace
