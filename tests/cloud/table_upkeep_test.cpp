/*
 * Checks how rows of one table that share an id are told apart again, and how whole tables are
 * emptied, against a bench opened fresh for each test or case. The id tests plant copies with
 * chosen change times, run the repair at a fixed moment of 100 seconds, then compare the count it
 * returns with the ids and times left on the objects. Copies are met in two states: still pending
 * in the context that made them, and already saved, then read back through a second context on the
 * same path. The last test empties linked tables in order, the dependent one first.
 */
#include "model/bench_fixture.h"

#include "cloud/table_upkeep.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime second(int s)
{
    return QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
}

// Leaves the row pending: a test that needs it in the store must save the context itself. Passing
// an id already in use is how the tests make copies.
Category* categoryChangedAt(ModelContext& context, const QUuid& id, int s)
{
    auto* category = context.insert(ModelObject::make<Category>(u"Work"_s, 0, 0, Category::GitHubLinks::no));
    category->setId(id);
    category->setUpdatedAt(second(s));
    return category;
}

TEST(SharedIds, TheNewestCopyKeepsTheIdAndTheOthersAreChangedAtTheRoundsMoment)
{
    auto context = openBench();
    const QUuid shared = QUuid::createUuid();
    Category* at10 = categoryChangedAt(*context, shared, 10);
    Category* at30 = categoryChangedAt(*context, shared, 30);
    Category* at20 = categoryChangedAt(*context, shared, 20);
    // This pair lies wholly after the round's moment of 100, so stamping the losing copy with 100
    // would move its time backwards. Its repair has to end at 400 s plus 1 ms instead.
    Category* late = categoryChangedAt(*context, QUuid::createUuid(), 500);
    Category* lateTwin = categoryChangedAt(*context, late->id(), 400);
    const QUuid lateId = late->id();

    // Three changes: two of the three copies of the first id, at 10 and 20, and one of the later
    // pair, at 400.
    EXPECT_EQ(CloudStore::repairDuplicateIDs(*context, second(100)), 3);

    EXPECT_EQ(at30->id(), shared);
    EXPECT_EQ(at30->updatedAt(), second(30));
    // Five objects must give five ids, which also proves that the new ids clash neither with each
    // other nor with the kept ones.
    EXPECT_EQ(QSet<QUuid>({shared, at10->id(), at20->id(), lateId, lateTwin->id()}).size(), 5);
    EXPECT_EQ(at10->updatedAt(), second(100));
    EXPECT_EQ(at20->updatedAt(), second(100));
    EXPECT_EQ(late->id(), lateId);
    EXPECT_EQ(lateTwin->updatedAt(), second(400).addMSecs(1)) << "later than the round: its own time, a ms on";

    EXPECT_EQ(CloudStore::repairDuplicateIDs(*context, second(100)), 0) << "nothing shares an id any more";
}

// A first pull inserts the whole account at once: among many new objects the
// copies are still found, and only they change.
TEST(SharedIds, AmongAFirstPullsManyNewObjectsOnlyTheCopiesChange)
{
    auto context = openBench();
    QList<Category*> unique;
    for (int i = 0; i < 700; ++i)
        unique.append(categoryChangedAt(*context, QUuid::createUuid(), 10));
    const QUuid shared = QUuid::createUuid();
    Category* newer = categoryChangedAt(*context, shared, 30);
    Category* older = categoryChangedAt(*context, shared, 20);

    // Only the copy at 20 loses its id; the one at 30 is the newest and keeps it.
    EXPECT_EQ(CloudStore::repairDuplicateIDs(*context, second(100)), 1);
    EXPECT_EQ(newer->id(), shared);
    EXPECT_NE(older->id(), shared);
    // A wrongly repaired row would carry the round's 100 here instead of its own 10.
    EXPECT_TRUE(
        std::ranges::all_of(unique, [](const Category* category) { return category->updatedAt() == second(10); }));
}

// Copies saved earlier (a pull that could not read the table inserted them)
// are found from the store alone, with nothing waiting to be saved: by a
// check of every row, also of a table read in several slices with the copies
// in the last, and by one of the rows changed since a round's start when
// only one copy changed since.
TEST(SharedIds, CopiesAlreadySavedAreFoundWithNothingPending)
{
    const struct {
        const char* name;
        // The bound is inclusive: from 30 the copy changed at exactly 30 counts, and its older
        // twin at 10 is still found through it. From 31 neither copy qualifies, so nothing is
        // repaired and both keep the shared id.
        std::optional<QDateTime> since;
        int others;
        qsizetype repaired;
        // The saved rows' repeats read whole by a reader, as on the pool.
        bool byReader = false;
    } cases[] = {
        {"every row", std::nullopt, 1, 1},
        {"every row of a table read in slices", std::nullopt, 12'000, 1},
        {"every row of a table read by a reader", std::nullopt, 12'000, 1, true},
        {"since the newer copy changed", second(30), 1, 1},
        {"since both were checked", second(31), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"bench.store"_s);
        // Last in the order of ids.
        const QUuid shared(u"ffffffff-ffff-4fff-bfff-ffffffffffff"_s);
        {
            // The inner scope destroys this context before the path is opened again, so the repair
            // below can't lean on objects still held in memory.
            auto context = openBench(path);
            categoryChangedAt(*context, shared, 10);
            categoryChangedAt(*context, shared, 30);
            for (int i = 0; i < c.others; ++i)
                categoryChangedAt(*context, QUuid::createUuid(), 5);
            ASSERT_TRUE(context->save());
        }
        auto context = openBench(path);
        // Guards the premise of the test: with pending changes, the copies might be found without
        // looking in the store.
        ASSERT_FALSE(context->hasChanges());

        if (c.byReader) {
            auto reader =
                ModelContext::openReader(*context->readerConfigurations(Category::entityDescription().name()));
            ASSERT_TRUE(reader);
            // The reader only finds the repeated ids; the changes are made through the writing
            // context, which is handed the result.
            const auto repeats = CloudStore::repeatedSavedIDs(**reader);
            ASSERT_TRUE(repeats);
            CloudStore::DuplicateRepair repair(*context, second(100), c.since, *repeats);
            // The repair runs in steps, and its count is read only once a step reports that no
            // more remain.
            while (repair.next() == CloudStore::More::yes) {
            }
            EXPECT_EQ(repair.repaired(), c.repaired);
        } else {
            EXPECT_EQ(CloudStore::reassignSharedIDs<Category>(*context, second(100), c.since), c.repaired);
        }

        QSet<QUuid> ids;
        for (const Category* category : all<Category>(*context))
            ids.insert(category->id());
        // The other rows, the shared id, and one new id per repair: 12,000 + 1 + 1 = 12,002 for
        // the sliced table, but 1 + 1 + 0 = 2 when nothing is repaired, as two rows then still
        // share an id.
        EXPECT_EQ(ids.size(), c.others + 1 + c.repaired);
        EXPECT_TRUE(ids.contains(shared));
    }
}

TEST(EmptyTable, EmptyingProjectsAfterTasksLeavesNothingAndAnEmptyTableIsFine)
{
    auto context = openBench();
    auto* project = context->insert(
        ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::idea, QString(), second(1), std::nullopt, QString()));
    auto* task = context->insert(ModelObject::make<ProjectTask>(
        u"Glaze"_s, QString(), TaskColumn::todo, Priority::medium, NextKind::doIt, std::nullopt, second(1), 1.0));
    // Links the two rows, so the emptying below meets a task that refers to a project.
    task->setProject(project);
    ASSERT_TRUE(context->save());

    // Tasks go before the projects they point to. No category was ever inserted, so the third call
    // covers a table with no rows.
    CloudStore::emptyTable<ProjectTask>(*context);
    CloudStore::emptyTable<Project>(*context);
    CloudStore::emptyTable<Category>(*context);

    EXPECT_TRUE(all<ProjectTask>(*context).isEmpty());
    EXPECT_TRUE(all<Project>(*context).isEmpty());
}

} // namespace
