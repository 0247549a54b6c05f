#include "model/bench_fixture.h"

#include "cloud/held_versions.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What the bench holds saved and unchanged since is held; an object changed,
// added or deleted in memory since the save holds no version the account can
// be taken to have.
TEST(HeldVersions, OnlyObjectsSavedAndUnchangedSinceHoldTheirVersion)
{
    auto bench = openBench();
    ASSERT_TRUE(bench);
    const auto category = [&](const QString& name) {
        return bench->insert(ModelObject::make<Category>(name, 0, 0, Category::GitHubLinks::no));
    };
    Category* kept = category(u"Kept"_s);
    Category* edited = category(u"Edited"_s);
    Category* deleted = category(u"Deleted"_s);
    ASSERT_TRUE(saveBench(*bench, at(2)));
    const qint64 saved = kept->updatedAt().toMSecsSinceEpoch();
    edited->setName(u"Edited again"_s);
    bench->remove(deleted);
    Category* added = category(u"Added"_s);
    const QUuid elsewhere = QUuid::createUuid();

    const CloudStore::HeldVersions held = CloudStore::heldVersionsIn(*bench);
    const QList<QUuid> asked{kept->id(), edited->id(), deleted->id(), added->id(), elsewhere};
    EXPECT_EQ(held(u"categories"_s, asked), (QHash<QUuid, qint64>{{kept->id(), saved}}));
    // Another table's objects are not these.
    EXPECT_TRUE(held(u"projects"_s, asked).isEmpty());
    EXPECT_TRUE(held(u"tombstones"_s, asked).isEmpty());
}

} // namespace
