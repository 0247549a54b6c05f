#include "account/stack_reconcile.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_lockfile.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StackReconcileTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto opened = ModelContext::open({StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()}});
        ASSERT_TRUE(opened.has_value());
        caches = std::move(*opened);
    }

    static AccountRows::Package packageRow(const QUuid& id, const QString& name)
    {
        return AccountRows::Package{.id = id, .package_name = name};
    }

    template <typename Object> QList<Object*> all() const { return caches->fetch<Object>().value(); }

    std::unique_ptr<ModelContext> caches;
    const QDateTime readAt = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
};

TEST_F(StackReconcileTest, TheCacheBecomesTheRowsUpdatingInPlaceAndDroppingTheRest)
{
    const QUuid kept = QUuid::createUuid();
    const QUuid gone = QUuid::createUuid();
    TavrinPackage* first = caches->insert(ModelObject::make<TavrinPackage>(kept, u"left-pad"_s));
    caches->insert(ModelObject::make<TavrinPackage>(kept, u"left-pad twin"_s));
    caches->insert(ModelObject::make<TavrinPackage>(gone, u"is-odd"_s));
    ASSERT_TRUE(caches->save());

    AccountRows::Package updated = packageRow(kept, u"left-pad"_s);
    updated.versions_by_repo = QMap<QString, std::optional<QString>>{{u"web"_s, std::nullopt}, {u"api"_s, u"1.3.0"_s}};
    const QUuid added = QUuid::createUuid();
    ASSERT_TRUE(StackReconcile::reconcile<TavrinPackage>(QList{updated, packageRow(added, u"react"_s)}, *caches, readAt));

    const QList<TavrinPackage*> packages = all<TavrinPackage>();
    ASSERT_EQ(packages.size(), 2);
    EXPECT_EQ(packages[0], first) << "the object fetched first keeps the key";
    EXPECT_EQ(first->name(), u"left-pad"_s) << "a row without a name shows its package name";
    EXPECT_EQ(first->versionsByRepo(), (TextMap{{u"api"_s, u"1.3.0"_s}}));
    EXPECT_EQ(first->fetchedAt(), readAt);
    EXPECT_EQ(packages[1]->id(), added);
    EXPECT_EQ(packages[1]->fetchedAt(), readAt);

    ASSERT_TRUE(StackReconcile::reconcile<TavrinPackage>(QList<AccountRows::Package>{}, *caches, readAt));
    EXPECT_TRUE(all<TavrinPackage>().isEmpty());
}

TEST_F(StackReconcileTest, AbsentColumnsTakeTheCachesDefaults)
{
    const AccountRows::Analysis row{.id = QUuid::createUuid(), .repo = u"github:acme/web"_s, .package_name = u"react"_s};
    ASSERT_TRUE(StackReconcile::reconcile<TavrinAnalysis>(QList{row}, *caches, readAt));
    const TavrinAnalysis* analysis = all<TavrinAnalysis>().value(0);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->stateRaw(), u"unknown"_s);
    EXPECT_FALSE(analysis->batchSafe());
    EXPECT_EQ(analysis->targetVersion(), QString());
}

TEST_F(StackReconcileTest, LockfilesAreKeyedByRepositoryAndRegistry)
{
    TavrinLockfile* npm = caches->insert(ModelObject::make<TavrinLockfile>(u"github:acme/web"_s, u"npm"_s));
    const QList<AccountRows::Lockfile> rows{{u"github:acme/web"_s, u"npm"_s, u"lock"_s, std::nullopt},
                                            {u"github:acme/web"_s, u"pypi"_s, std::nullopt, QMap<QString, QString>{{u"python"_s, u"3.12"_s}}}};
    ASSERT_TRUE(StackReconcile::reconcile<TavrinLockfile>(rows, *caches, readAt));
    const QList<TavrinLockfile*> lockfiles = all<TavrinLockfile>();
    ASSERT_EQ(lockfiles.size(), 2);
    EXPECT_EQ(lockfiles[0], npm);
    EXPECT_EQ(npm->lockfile(), u"lock"_s);
    EXPECT_EQ(lockfiles[1]->registry(), u"pypi"_s);
    EXPECT_EQ(lockfiles[1]->runtime(), (TextMap{{u"python"_s, u"3.12"_s}}));
}

TEST_F(StackReconcileTest, AProjectKeepsItsScanMark)
{
    const QUuid id = QUuid::createUuid();
    TavrinProjectRef* project = caches->insert(ModelObject::make<TavrinProjectRef>(id, u"web"_s, std::nullopt));
    project->setIsScanned(false);
    ASSERT_TRUE(StackReconcile::reconcile<TavrinProjectRef>(
        QList{AccountRows::Project{id, u"web app"_s, u"github:acme/web"_s}}, *caches, readAt));
    EXPECT_EQ(project->name(), u"web app"_s);
    EXPECT_EQ(project->repo(), u"github:acme/web"_s);
    EXPECT_FALSE(project->isScanned());
}

TEST_F(StackReconcileTest, AStoreWithoutTheCacheFailsBeforeAnyChange)
{
    auto bench = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}});
    ASSERT_TRUE(bench.has_value());
    EXPECT_FALSE(StackReconcile::reconcile<TavrinPackage>(QList{packageRow(QUuid::createUuid(), u"react"_s)}, **bench, readAt));
    EXPECT_FALSE((*bench)->hasChanges());
}

} // namespace
