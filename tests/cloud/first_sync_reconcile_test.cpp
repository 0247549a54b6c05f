#include "model/bench_fixture.h"

#include "cloud/batch.h"
#include "cloud/first_sync_reconcile.h"
#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/tombstone.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FirstSyncReconcile : public testing::Test {
protected:
    Project* project(const QString& name, Category* category, const QDateTime& changed = at(1))
    {
        auto* made = context->insert(
            ModelObject::make<Project>(name, category, Stage::idea, QString(), at(1), std::nullopt, QString()));
        made->setUpdatedAt(changed);
        return made;
    }
    Category* category(const QString& name)
    {
        return context->insert(ModelObject::make<Category>(name, 0, 0, Category::GitHubLinks::no));
    }
    // The account's category as the apply step leaves it here: a local
    // object with the id of a pulled row.
    Category* pulledCategory(const QString& name)
    {
        Category* made = category(name);
        batch.categories.append(CloudRows::CategoryRow{.id = made->id(), .name = name, .updated_at = at(1)});
        return made;
    }
    void pullProject(const QUuid& id) { batch.projects.append(CloudRows::ProjectRow{.id = id, .updated_at = at(1)}); }

    std::unique_ptr<ModelContext> context = openBench();
    CloudRows::Batch batch;
    const QDateTime now = at(10);
};

TEST_F(FirstSyncReconcile, UntouchedDemoProjectsTheAccountLacksGoWithoutADeletionRecord)
{
    Project* kept = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(0));
    Project* gone = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(1));
    Project* mine = project(u"My own"_s, nullptr);
    ASSERT_TRUE(context->save());
    pullProject(kept->id());

    EXPECT_EQ(CloudStore::dropDemoTheAccountLacks(*context, batch), 1);

    EXPECT_FALSE(kept->isDeleted());
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_FALSE(mine->isDeleted());
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(all<Tombstone>(*context).isEmpty()) << "the account never had it: nothing to delete there";
}

TEST_F(FirstSyncReconcile, ALocalCategoryFoldsIntoTheAccountsNamesake)
{
    Category* home = pulledCategory(u"Home"_s);
    pulledCategory(u"home"_s);
    Category* clients = pulledCategory(u"clients"_s);
    Category* localClients = category(u"Clients"_s);
    Category* localHome = category(u"HOME"_s);
    Category* untouched = category(u"Clients "_s);
    Project* a = project(u"A"_s, localClients);
    Project* later = project(u"Later"_s, localClients, at(20));
    Project* deleted = project(u"Deleted"_s, localClients);
    Project* b = project(u"B"_s, localHome);
    Project* c = project(u"C"_s, untouched);
    ASSERT_TRUE(context->save());
    context->remove(deleted);
    pullProject(QUuid::createUuid());

    CloudStore::firstSyncReconcile(*context, batch, now);

    EXPECT_EQ(a->category(), clients);
    EXPECT_EQ(a->updatedAt(), now) << "changed by the sync: pushed as changed";
    EXPECT_EQ(later->category(), clients);
    EXPECT_EQ(later->updatedAt(), at(20));
    EXPECT_EQ(deleted->category(), localClients) << "a deleted project is not touched";
    EXPECT_EQ(b->category(), home) << "the first of two namesakes";
    EXPECT_TRUE(localClients->isDeleted());
    EXPECT_TRUE(localHome->isDeleted());
    EXPECT_EQ(c->category(), untouched) << "names are not trimmed";
    EXPECT_FALSE(untouched->isDeleted());
}

TEST_F(FirstSyncReconcile, APullWithoutProjectsChangesNothing)
{
    Project* demo = SeedData::makeProject(*context, nullptr, at(1), SeedData::projects().at(0));
    pulledCategory(u"work"_s);
    Category* local = category(u"Work"_s);
    ASSERT_TRUE(context->save());

    EXPECT_EQ(CloudStore::dropDemoTheAccountLacks(*context, batch), 0);
    CloudStore::firstSyncReconcile(*context, batch, now);

    EXPECT_FALSE(demo->isDeleted());
    EXPECT_FALSE(local->isDeleted());
    EXPECT_FALSE(context->hasChanges());
}

} // namespace
