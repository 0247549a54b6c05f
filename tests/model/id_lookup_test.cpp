/*
 * Checks finding a project by its id, and finding records by any of a long list of ids, while a
 * context holds both saved and pending objects. Each test saves part of its objects with
 * saveBench, changes or adds others afterwards, and then looks them up. Results are compared as
 * pointers, so a lookup has to hand back the context's own object for a row and not a second one
 * made from it.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/id_lookup.h"
#include "model/project.h"
#include "model/project_lookup.h"
#include "model/tombstone.h"

#include <QDateTime>

namespace {

using namespace Qt::StringLiterals;

class IdLookupTest : public testing::Test {
protected:
    std::unique_ptr<ModelContext> context = openBench();
    const QDateTime now = QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);

    Project* addProject(const QString& name)
    {
        return context->insert(
            ModelObject::make<Project>(name, nullptr, Stage::building, QString(), now, std::nullopt, QString()));
    }
};

// The lookups run in SQLite, so each is checked against objects whose saved
// row says otherwise than their unsaved state.
TEST_F(IdLookupTest, ProjectByIdSeesUnsavedInsertsIdsAndDeletions)
{
    Project* saved = addProject(u"Saved"_s);
    Project* renumbered = addProject(u"Renumbered"_s);
    Project* deleted = addProject(u"Deleted"_s);
    ASSERT_TRUE(saveBench(*context, now));
    const QUuid oldID = renumbered->id();
    const QUuid newID = QUuid::createUuid();
    renumbered->setId(newID);
    context->remove(deleted);
    Project* inserted = addProject(u"Inserted"_s);

    EXPECT_EQ(fetchProject(saved->id(), *context), saved);
    EXPECT_EQ(fetchProject(newID, *context), renumbered);
    // The stored row still has oldID at this point, so a query that went by the row alone would
    // find a match.
    EXPECT_EQ(fetchProject(oldID, *context), nullptr);
    EXPECT_EQ(fetchProject(deleted->id(), *context), nullptr);
    EXPECT_EQ(fetchProject(inserted->id(), *context), inserted);
    EXPECT_EQ(fetchProject(QUuid::createUuid(), *context), nullptr);
    EXPECT_EQ(fetchProject(std::nullopt, *context), nullptr);
}

// More ids than one statement takes, saved and unsaved, with ids of no row
// among them: each match comes back once.
TEST_F(IdLookupTest, AnyOfManyIdsFindsEveryMatchOnce)
{
    QList<QUuid> wanted;
    QSet<Tombstone*> expected;
    for (int i = 0; i < 1'200; ++i) {
        Tombstone* record = context->insert(ModelObject::make<Tombstone>(QUuid::createUuid(), u"tasks"_s, now));
        // Skipping multiples of 3 leaves 800 of the 1,200 records wanted, and the step of 5 mixes
        // in 240 ids of no row. With the unsaved record, 1,041 ids are asked for and 801 records
        // expected.
        if (i % 3 != 0) {
            wanted.append(record->recordID());
            expected.insert(record);
        }
        if (i % 5 == 0)
            wanted.append(QUuid::createUuid());
    }
    ASSERT_TRUE(saveBench(*context, now));
    Tombstone* unsaved = context->insert(ModelObject::make<Tombstone>(QUuid::createUuid(), u"tasks"_s, now));
    wanted.append(unsaved->recordID());
    expected.insert(unsaved);

    const QList<Tombstone*> found = fetchWithAnyId<Tombstone>(u"recordID"_s, wanted, *context).value();
    // The size is checked on the list, since the set below would hide a record returned twice.
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(QSet<Tombstone*>(found.begin(), found.end()), expected);
    EXPECT_TRUE(fetchWithAnyId<Tombstone>(u"recordID"_s, {}, *context).value().isEmpty());
}

} // namespace
