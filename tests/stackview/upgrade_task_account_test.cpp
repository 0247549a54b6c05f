#include "account/account_fixture.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/tavrin_package.h"
#include "platform/store/model_context.h"
#include "stack/upgrade_report.h"

using namespace Qt::StringLiterals;

namespace {

// The batch-upgrade task of a bench project kept in step with what the
// account's stand-in says, read over its real wire into the caches.
class UpgradeTaskAccountTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before standIn and userID are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        context =
            std::move(*ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}}));
        project = context->insert(ModelObject::make<Project>(u"Storefront"_s, nullptr, Stage::building, QString(), now,
                                                             std::nullopt, QString()));
        project->setFilesUpgrades(true);
        // Owner, name and provider here spell the same repository as the "github:acme/web" in the
        // account rows, so the three places must be changed together.
        ModelObject::make<RemoteSource>(u"acme"_s, u"web"_s, u"R_1"_s, Provider::github)->setProject(project);
        ASSERT_TRUE(context->save());
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects",
                                        {QJsonObject{{u"name"_s, u"web"_s}, {u"repo"_s, u"github:acme/web"_s}}}));
        addReady(u"react"_s, u"18.2.0"_s, u"19.0.0"_s);
    }

    // A package counts as ready through two rows that agree on the name: one with installed and
    // latest versions, one with a clear, batch-safe analysis whose target is that same latest
    // version. ASSERT_TRUE leaves only this helper, which is why it returns void.
    void addReady(const QString& name, const QString& from, const QString& latest)
    {
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                        {QJsonObject{{u"package_name"_s, name},
                                                     {u"registry"_s, u"npm"_s},
                                                     {u"latest_version"_s, latest},
                                                     {u"installed_version"_s, from},
                                                     {u"projects"_s, QJsonArray{u"web"_s}}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_analyses",
                                        {QJsonObject{{u"repo"_s, u"github:acme/web"_s},
                                                     {u"package_name"_s, name},
                                                     {u"state"_s, u"clear"_s},
                                                     {u"target_version"_s, latest},
                                                     {u"batch_safe"_s, true}}}));
    }

    // One read of the account, then the sync that follows a successful one.
    bool readAndSync()
    {
        const auto read = run<TavrinClient::StackCounts>(
            [&](TavrinClient& client, QObject* receiver, auto done) { client.readStack(*context, receiver, done); });
        // The sync is tied to a successful read; after a failed one the task keeps its last state
        // and the caller gets false.
        if (read)
            UpgradeReport::syncUpgradeTasks(*context, now);
        return read.has_value();
    }

    TavrinPackage* cachedPackage(const QString& name) const
    {
        // Null covers both a failed fetch and an empty result, so callers assert on the pointer
        // before using it.
        const auto found = context->fetch<TavrinPackage>(
            [&name](const TavrinPackage& package) { return package.packageName() == name; });
        return found && !found->isEmpty() ? found->first() : nullptr;
    }

    ProjectTask* batch() const { return UpgradeReport::batchTask(*project); }

    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
};

TEST_F(UpgradeTaskAccountTest, TheBatchTaskIsFiledRewrittenAndWithdrawnAsTheAccountChanges)
{
    ASSERT_TRUE(readAndSync());
    ProjectTask* task = batch();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title(), u"Upgrade react to 19.0.0"_s);
    EXPECT_EQ(task->note(), u"npm install react@19.0.0"_s);
    EXPECT_FALSE(context->hasChanges());

    addReady(u"vite"_s, u"5.0.0"_s, u"6.0.0"_s);
    ASSERT_TRUE(readAndSync());
    // The same pointer as before shows the task is rewritten in place: with two packages the title
    // turns from a name into a count, and the note lists both in one install command.
    EXPECT_EQ(batch(), task);
    EXPECT_EQ(task->title(), u"Upgrade 2 packages together"_s);
    EXPECT_EQ(task->note(), u"npm install react@19.0.0 vite@6.0.0"_s);

    // A read that fails half-way writes nothing and leaves the task alone.
    standIn->inject("/rest/v1/tavrin_analyses", AccountStandIn::Fault::htmlPage);
    EXPECT_FALSE(readAndSync());
    EXPECT_EQ(batch(), task);
    EXPECT_EQ(task->title(), u"Upgrade 2 packages together"_s);

    // Both skipped at their latest in the account: nothing is ready, and the
    // report that says so withdraws the task.
    for (const QString& name : {u"react"_s, u"vite"_s}) {
        const TavrinPackage* package = cachedPackage(name);
        ASSERT_TRUE(package);
        ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* receiver, auto done) {
            client.setSkippedVersion(package->id(), package->latestVersion(), receiver, done);
        }));
    }
    ASSERT_TRUE(readAndSync());
    EXPECT_EQ(batch(), nullptr);
    // Either sign of withdrawal will do: the object is marked deleted, or a fetch of all tasks no
    // longer holds it.
    EXPECT_TRUE(task->isDeleted() || !context->fetch<ProjectTask>().value().contains(task));
}

TEST_F(UpgradeTaskAccountTest, AnAccountThatNoLongerListsTheRepositoryLeavesTheTaskAlone)
{
    ASSERT_TRUE(readAndSync());
    ProjectTask* task = batch();
    ASSERT_TRUE(task);
    const TavrinPackage* react = cachedPackage(u"react"_s);
    ASSERT_TRUE(react);
    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* receiver, auto done) {
        client.deletePackage(react->id(), receiver, done);
    }));
    // The caches now hold the repository with no package: no report, so
    // nothing says the upgrade is done.
    ASSERT_TRUE(readAndSync());
    // Here the read succeeded and the sync did run, unlike the failed read in the test above, and
    // still the task stays.
    EXPECT_EQ(batch(), task);
    EXPECT_EQ(task->title(), u"Upgrade react to 19.0.0"_s);
}

} // namespace
