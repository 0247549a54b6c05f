/*
 * Checks the two whole-bench operations of CloudStore, collecting every row and clearing, against
 * a store kept in a temporary directory. The fixture saves a small bench whose contents include a
 * clock still running and the record of a deletion, the two things an upload has to leave out.
 * Each test starts from that saved state, so changes found in the context afterwards come from the
 * call under test. The clearing tests look at both sides: a second context on the same path shows
 * what reached the disk, and the first one shows what a failed save left in memory.
 */
#include "model/bench_fixture.h"

#include "cloud/batch.h"
#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/default_categories.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_file.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_health.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class WholeBench : public testing::Test {
protected:
    void SetUp() override
    {
        auto* category = context->insert(ModelObject::make<Category>(u"Work"_s, 1, 2, Category::GitHubLinks::yes));
        project = context->insert(
            ModelObject::make<Project>(u"Kiln"_s, category, Stage::idea, QString(), at(1), std::nullopt, QString()));
        auto* task = context->insert(ModelObject::make<ProjectTask>(
            u"Glaze"_s, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, at(1), 1.0));
        task->setProject(project);
        auto* entry = context->insert(ModelObject::make<TimeEntry>(project, u"Firing"_s, at(1)));
        context->insert(ModelObject::make<TimeSession>(at(2), at(3)))->setEntry(entry);
        // No end time makes this the running clock. The session above ends at at(3), which is how
        // the tests tell the two apart.
        context->insert(ModelObject::make<TimeSession>(at(4), std::nullopt))->setEntry(entry);
        context->insert(ModelObject::make<TaskFile>(task->id(), u"plan.pdf"_s, 3, QString(), at(1)));
        auto* gone = context->insert(ModelObject::make<ProjectTask>(
            u"Gone"_s, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, at(1), 2.0));
        // The task must be a stored row before it is removed; the second save then leaves the
        // single tombstone asserted below.
        ASSERT_TRUE(saveBench(*context));
        context->remove(gone);
        ASSERT_TRUE(saveBench(*context));
        ASSERT_EQ(all<Tombstone>(*context).size(), 1);
    }

    // The order of these members matters: path is built from dir and context from path, and
    // destruction runs backwards, so the context goes before its directory is deleted.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bench.store"_s);
    std::unique_ptr<ModelContext> context = openBench(path);
    Project* project = nullptr;
};

TEST_F(WholeBench, EveryRowForNoAccountWithoutOpenRunsOrDeletions)
{
    const CloudRows::Batch batch = CloudStore::allRows(*context);

    EXPECT_EQ(batch.categories.size(), 1);
    EXPECT_EQ(batch.projects.size(), 1);
    EXPECT_EQ(batch.tasks.size(), 1);
    EXPECT_EQ(batch.timeEntries.size(), 1);
    ASSERT_EQ(batch.timeSessions.size(), 1) << "the running clock stays out";
    EXPECT_EQ(batch.timeSessions.first().ended_at, at(3));
    // The context does hold a tombstone here, so an empty list means it was left out, not that
    // there was none.
    EXPECT_TRUE(batch.tombstones.isEmpty());
    EXPECT_EQ(batch.projects.first().user_id, std::nullopt);
    EXPECT_EQ(batch.categories.first().user_id, std::nullopt);
    // A bench with nothing inserted compares equal to a default batch, so no list gains a stray
    // row.
    EXPECT_EQ(CloudStore::allRows(*openBench()), CloudRows::Batch{});
}

TEST_F(WholeBench, ClearingLeavesTheDefaultsAndNoOtherObjectNorADeletionRecord)
{
    ASSERT_TRUE(CloudStore::clearBench(*context));

    // Read back through a new context, since the old one could only show its own memory.
    auto reopened = openBench(path);
    const QList<Category*> categories = all<Category>(*reopened);
    EXPECT_EQ(categories.size(), SeedData::categories().size()) << "an empty account brings none back";
    EXPECT_TRUE(std::ranges::all_of(categories, [](const Category* c) { return SeedData::isUntouchedDefault(*c); }));
    EXPECT_TRUE(all<Project>(*reopened).isEmpty());
    EXPECT_TRUE(all<ProjectTask>(*reopened).isEmpty());
    EXPECT_TRUE(all<TimeEntry>(*reopened).isEmpty());
    EXPECT_TRUE(all<TimeSession>(*reopened).isEmpty());
    EXPECT_TRUE(all<TaskFile>(*reopened).isEmpty());
    EXPECT_TRUE(all<Tombstone>(*reopened).isEmpty()) << "the next push deletes nothing in the account";
}

// A clearing that cannot be saved must not leave the bench half gone in
// memory while the caller goes on to take in another account's bench.
TEST_F(WholeBench, AClearingThatCannotBeSavedSaysSoAndLeavesTheBenchWhole)
{
    auto other = SqliteDatabase::open(path, SqliteDatabase::OpenMode::existingOnly);
    ASSERT_TRUE(other.has_value());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the save inside clearBench cannot
    // write while this second connection holds it.
    ASSERT_TRUE((*other)->exec(u"BEGIN IMMEDIATE"_s).has_value());
    // The health record is shared, so it is emptied first; the failure found below then belongs to
    // this clearing.
    StoreHealth::shared().clear();

    const auto cleared = CloudStore::clearBench(*context);

    ASSERT_FALSE(cleared.has_value());
    EXPECT_TRUE(StoreHealth::shared().failure().has_value());
    // The deletions must be undone rather than left pending, or the next successful save would
    // carry them out.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(project->isDeleted());
    EXPECT_EQ(all<Project>(*context).size(), 1);
    EXPECT_EQ(all<Category>(*context).size(), 1);
    EXPECT_EQ(all<Tombstone>(*context).size(), 1);
    ASSERT_TRUE((*other)->exec(u"ROLLBACK"_s).has_value());
}

} // namespace
