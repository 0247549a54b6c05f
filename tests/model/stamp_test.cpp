/*
 * Checks what saveBench does around a save: it stamps changed records, leaves tombstones for
 * deleted ones, repeats finished tasks and records failures in StoreHealth. The fixture opens a
 * context with one project already saved at at(1). Each test then makes its changes and saves with
 * a later time, so the time found on a record tells which save touched it. Records that must stay
 * untouched are checked beside those that must change.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"
#include "platform/calendar.h"
#include "platform/store/store_health.h"

#include <QSet>

#include <functional>

namespace {

// Fixes the values the tests do not vary. The task belongs to no context until it is inserted and
// to no project until setProject is called.
std::shared_ptr<ProjectTask> makeStampTask(const QString& title, TaskColumn column = TaskColumn::todo)
{
    return ModelObject::make<ProjectTask>(title, QString(), column, Priority::medium, NextKind::doIt, std::nullopt,
                                          at(1), 1.0);
}

// Pairs each record id with its table name in a set, so a comparison does not depend on the order
// of the fetch.
QSet<QPair<QUuid, QString>> tombstones(ModelContext& context)
{
    QSet<QPair<QUuid, QString>> out;
    const QList<Tombstone*> all = context.fetch<Tombstone>().value();
    for (const Tombstone* t : all)
        out.insert({t->recordID(), t->table()});
    return out;
}

class StampTest : public testing::Test {
protected:
    // Must stay declared before project, whose initializer inserts into this context. Members are
    // initialized in order of declaration.
    std::unique_ptr<ModelContext> context = openBench();
    Project* project = context->insert(ModelObject::make<Project>(QStringLiteral("Kiln"), nullptr, Stage::building,
                                                                  QString(), at(1), std::nullopt, QString()));

    // Settles the project's own insertion, so a later stamp on it comes from what the test itself
    // changes.
    void SetUp() override { ASSERT_TRUE(saveBench(*context, at(1))); }
};

TEST_F(StampTest, UpdatedAtGoesOnlyToInsertedAndChangedSyncedObjects)
{
    // Saved at at(2) and then left alone. It must still carry that time after the save at at(5),
    // which shows that unchanged objects are not stamped again.
    Project* other = context->insert(ModelObject::make<Project>(QStringLiteral("Other"), nullptr, Stage::idea,
                                                                QString(), at(1), std::nullopt, QString()));
    ASSERT_TRUE(saveBench(*context, at(2)));

    project->setDetail(QStringLiteral("edited"));
    ProjectTask* task = context->insert(makeStampTask(QStringLiteral("new")));
    auto* request = context->insert(ModelObject::make<PullRequestCache>());
    request->setUpdatedAt(at(1)); // the forge's own time, which the stamp must not touch
    ASSERT_TRUE(saveBench(*context, at(5)));

    EXPECT_EQ(project->updatedAt(), at(5));
    EXPECT_EQ(task->updatedAt(), at(5));
    EXPECT_EQ(other->updatedAt(), at(2));
    EXPECT_EQ(request->updatedAt(), at(1));
}

// Only a record whose own row changes is stamped: a task, a time entry or a
// project that joins or leaves a parent changes its own row, never the
// parent's, and what only this computer keeps of a record is no change of it.
TEST_F(StampTest, OnlyARecordWhoseOwnRowChangesIsStamped)
{
    auto* category = context->insert(ModelObject::make<Category>(QStringLiteral("Studio"), 1, 0, Category::GitHubLinks::no));
    Project* other = context->insert(ModelObject::make<Project>(QStringLiteral("Other"), nullptr, Stage::idea,
                                                                QString(), at(1), std::nullopt, QString()));
    ProjectTask* task = context->insert(makeStampTask(QStringLiteral("Glaze")));
    task->setProject(other);
    TimeEntry* entry = context->insert(ModelObject::make<TimeEntry>(other, QString(), at(1)));
    ASSERT_TRUE(saveBench(*context, at(2)));

    // A case names only those of the four watched objects that should be stamped. Objects inserted
    // by the change itself are not looked at.
    struct Case {
        const char* name;
        std::function<void()> change;
        QList<const Syncable*> stamped;
    };
    // The cases run in this order on the same objects and build on each other. Deleting the
    // category stamps the project only because an earlier case put the project in it, so the
    // deletion alters the project's own row.
    const Case cases[] = {
        {"a task added", [&] { context->insert(makeStampTask(QStringLiteral("Fire")))->setProject(project); }, {}},
        {"a task moved in", [&] { task->setProject(project); }, {task}},
        {"time logged", [&] { context->insert(ModelObject::make<TimeEntry>(project, QString(), at(3))); }, {}},
        {"an entry moved in", [&] { entry->setProject(project); }, {entry}},
        {"a session added", [&] { context->insert(ModelObject::make<TimeSession>(at(3), at(4)))->setEntry(entry); }, {}},
        {"a project put in a category", [&] { project->setCategory(category); }, {project}},
        {"the week plan's place of a task", [&] { task->setPlannedIndex(4); }, {}},
        {"the rename of a project", [&] { project->setName(QStringLiteral("Kiln II")); }, {project}},
        {"a category deleted", [&] { context->remove(category); }, {project}},
    };
    int day = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own pair of times. The second one has day 20: the objects are reset
        // to at(19), then the moved task must show at(20) and the other three at(19).
        const QDateTime before = at(day - 1);
        for (Syncable* object : QList<Syncable*>{project, other, task, entry})
            object->setUpdatedAt(before);
        // A plain save stores the reset times as they are. With saveBench they would be stamped,
        // and if left unsaved they would count as changes in the save under test.
        ASSERT_TRUE(context->save());
        c.change();
        ASSERT_TRUE(saveBench(*context, at(day)));
        for (const Syncable* object : QList<const Syncable*>{project, other, task, entry})
            EXPECT_EQ(object->updatedAt(), c.stamped.contains(object) ? at(day) : before)
                << object->syncTableName().toStdString();
        day += 10;
    }
}

TEST_F(StampTest, OneTombstonePerDeletedSyncedObjectCascadesIncludedNoneForUnsynced)
{
    auto* category =
        context->insert(ModelObject::make<Category>(QStringLiteral("Pottery"), 0, 0, Category::GitHubLinks::no));
    project->setCategory(category);
    ProjectTask* task = context->insert(makeStampTask(QStringLiteral("glaze")));
    task->setProject(project);
    auto* day = context->insert(
        ModelObject::make<PlannedDay>(at(3), Calendar(QStringLiteral("UTC"), QStringLiteral("en_US")), 1.0));
    day->setTask(task);
    auto* request = context->insert(ModelObject::make<PullRequestCache>());
    request->setProject(project);
    auto* entry = context->insert(ModelObject::make<TimeEntry>(project, QString(), at(2)));
    auto* session = context->insert(ModelObject::make<TimeSession>(at(2), at(2, 13)));
    session->setEntry(entry);
    ASSERT_TRUE(saveBench(*context, at(2)));

    // Only the project and the category are removed by hand. The task goes with its project and
    // the planned day with its task, and both still need tombstones.
    context->remove(project);
    context->remove(category);
    ASSERT_TRUE(saveBench(*context, at(6)));

    // The ids are read from objects already removed and saved, so the test relies on these
    // pointers staying readable after deletion.
    const QSet<QPair<QUuid, QString>> expected{
        {project->id(), QStringLiteral("projects")},
        {task->id(), QStringLiteral("tasks")},
        {day->id(), QStringLiteral("planned_days")},
        {category->id(), QStringLiteral("categories")},
    };
    EXPECT_EQ(tombstones(*context), expected); // the cached request leaves no tombstone
    const QList<Tombstone*> all = context->fetch<Tombstone>().value();
    // The time is the one given to the save, shared by all records deleted in it.
    for (const Tombstone* t : all)
        EXPECT_EQ(t->deletedAt(), at(6));
    // Time entries outlive their project.
    EXPECT_EQ(entry->project(), nullptr);
    // Deleting the project clears the entry's link to it and nothing more, so the session below
    // the entry stays as well.
    EXPECT_FALSE(entry->isDeleted());
    EXPECT_FALSE(session->isDeleted());
}

TEST_F(StampTest, AFinishedRepeatingTaskRepeatsOnceAtItsSave)
{
    ProjectTask* task = context->insert(makeStampTask(QStringLiteral("water plants")));
    task->setProject(project);
    task->setRepeatsEvery(7);
    ASSERT_TRUE(saveBench(*context, at(2)));
    EXPECT_EQ(project->liveTasks().size(), 1);

    task->setColumn(TaskColumn::done);
    ASSERT_TRUE(saveBench(*context, at(4)));
    // The finished task still counts as live, giving 1 before and 2 after. The next line takes the
    // last one as the new task.
    ASSERT_EQ(project->liveTasks().size(), 2);
    ProjectTask* next = project->liveTasks().last();
    EXPECT_EQ(next->title(), QStringLiteral("water plants"));
    EXPECT_EQ(next->column(), TaskColumn::todo);
    EXPECT_EQ(next->repeatsEvery(), 7);
    EXPECT_EQ(next->updatedAt(), at(4));
    // The interval passes to the new task: 7 there, none left on the finished one.
    EXPECT_EQ(task->repeatsEvery(), std::nullopt);
    EXPECT_EQ(task->updatedAt(), at(4));

    // The note makes the finished task a changed object again, so this save has to deal with it
    // while it is in the done column. The count must stay at 2.
    task->setNote(QStringLiteral("saving the finished task again"));
    ASSERT_TRUE(saveBench(*context, at(5)));
    EXPECT_EQ(project->liveTasks().size(), 2);
}

TEST_F(StampTest, AFailedSaveIsRecordedAndTheNextGoodSaveClearsIt)
{
    // The health record is shared beyond this test, so a failure left by an earlier one could
    // otherwise satisfy the check below.
    StoreHealth::shared().clear();
    // A type no store holds makes the save fail without touching the disk.
    auto unstorable = ModelObject::make<Category>(QStringLiteral("x"), 0, 0, Category::GitHubLinks::no);
    // This context has a single store that knows only Project, so the category inserted next has
    // nowhere to go.
    auto narrow =
        ModelContext::open({StoreConfiguration{QStringLiteral("bench"), QString(), {&Project::entityDescription()}}});
    ASSERT_TRUE(narrow);
    (*narrow)->insert(unstorable);
    EXPECT_FALSE(saveBench(**narrow, at(3)));
    ASSERT_TRUE(StoreHealth::shared().failure().has_value());

    // The rename gives the good save something to write. It runs on the fixture's context, not the
    // one that failed, so any successful saveBench clears the shared failure.
    project->setName(QStringLiteral("Kiln 2"));
    ASSERT_TRUE(saveBench(*context, at(3)));
    EXPECT_FALSE(StoreHealth::shared().failure().has_value());
}

} // namespace
