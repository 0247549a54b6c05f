#include "account/account_fixture.h"

#include "account/project_placement.h"
#include "app/app_wide.h"
#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "model/tavrin_package.h"
#include "platform/defaults.h"
#include "platform/store/model_context.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using Result = std::expected<void, ProjectPlacement::Failure>;

// The bench with its stack caches beside a signed-in account.
class PlacementInAccountTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema() + cacheSchema()}});
        ASSERT_TRUE(opened.has_value());
        bench = std::move(*opened);
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_profile", {QJsonObject{{u"id"_s, QString::fromLatin1(userID)}, {u"scan_repos"_s, QJsonArray()}}}));
        project = bench->insert(ModelObject::make<Project>(u"Harbor"_s, nullptr, Stage::building, QString(),
                                                           QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    }

    // Waits for the callback so a test can use the outcome directly. `receiver` is declared after
    // `result` and so is destroyed first. On a timeout the EXPECT records the failure, and the
    // default Result returned here counts as success.
    Result place(const char* name = "harbor")
    {
        std::optional<Result> result;
        QObject receiver;
        ProjectPlacement::place(*project, u"acme"_s, QString::fromLatin1(name), u"R_1"_s, Provider::github, *bench,
                                auth.get(), wide, &receiver, [&](Result placed) { result = placed; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(Result());
    }

    // Works as place() does, including the successful default Result after a timeout.
    Result remove()
    {
        std::optional<Result> result;
        QObject receiver;
        ProjectPlacement::remove(*project, *bench, auth.get(), wide, &receiver, [&](Result removed) { result = removed; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(Result());
    }

    // Asks the server, not the bench, so it shows what the account really holds. It needs a
    // signed-in session for the access token, and a failed fetch reads as an empty list.
    QList<std::pair<QString, std::optional<QString>>> accountProjects()
    {
        const auto rows = run<QList<AccountRows::Project>>([&](TavrinClient& client, QObject* context, auto done) {
            client.fetchRows<AccountRows::Project>(u"tavrin_projects"_s, *auth->accessToken(), context, done);
        });
        QList<std::pair<QString, std::optional<QString>>> projects;
        for (const auto& row : rows.value_or(QList<AccountRows::Project>()))
            projects.append({row.name, row.repo});
        return projects;
    }

    // The order of these members matters: the settings path comes from `dir`, and `wide` is built
    // on `defaults`.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    std::unique_ptr<ModelContext> bench;
    Project* project = nullptr;
};

TEST_F(PlacementInAccountTest, APlacedRepositoryGetsItsAccountRowAndItsFirstScan)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages", {QJsonObject{{u"package_name"_s, u"react"_s}, {u"registry"_s, u"npm"_s}}}));
    // The server gives the row its id, so it is fetched first and the cached package is made with
    // that same id.
    const auto rows = run<QList<AccountRows::Package>>([&](TavrinClient& client, QObject* context, auto done) {
        client.fetchRows<AccountRows::Package>(u"tavrin_packages"_s, *auth->accessToken(), context, done);
    });
    ASSERT_TRUE(rows);
    TavrinPackage* cached = bench->insert(ModelObject::make<TavrinPackage>(rows->value(0).id, u"react"_s));
    cached->setRegistry(u"npm"_s);
    // The payload names the same package and registry as the row inserted above, which has no
    // installed version yet; the scan is to fill that in.
    standIn->webApi().setScanPayload(
        WebApiRoutes::Forge::github,
        {{u"packages"_s, QJsonArray{QJsonObject{{u"packageName"_s, u"react"_s}, {u"displayName"_s, u"React"_s},
                                                 {u"registry"_s, u"npm"_s}, {u"repos"_s, QJsonArray{u"acme/harbor"_s}},
                                                 {u"installedVersion"_s, u"18.3.1"_s},
                                                 {u"versionsByRepo"_s, QJsonObject{{u"acme/harbor"_s, u"18.3.1"_s}}}}}},
         {u"stacks"_s, QJsonArray()},
         {u"reposScanned"_s, 1}});

    const Result placed = place();
    ASSERT_TRUE(placed) << ProjectPlacement::message(placed.error()).toStdString();
    EXPECT_EQ(project->remote()->key(), u"github:acme/harbor"_s);
    EXPECT_EQ(accountProjects(), (QList<std::pair<QString, std::optional<QString>>>{{u"harbor"_s, u"github:acme/harbor"_s}}));
    EXPECT_EQ(requestsTo("/api/github/scan").size(), 1);
    // Fetched again from the server to show that the scan's result reached the account as well as
    // the bench.
    const auto written = run<QList<AccountRows::Package>>([&](TavrinClient& client, QObject* context, auto done) {
        client.fetchRows<AccountRows::Package>(u"tavrin_packages"_s, *auth->accessToken(), context, done);
    });
    EXPECT_EQ(written->value(0).installed_version, u"18.3.1"_s);
    EXPECT_EQ(written->value(0).projects, QStringList{u"acme/harbor"_s});
    EXPECT_EQ(wide.packagesToken(), 2) << "the bench's save and the scan's end";
    EXPECT_FALSE(wide.packagesNote());

    // Placing the same repository again takes the old row out and writes it anew.
    ASSERT_TRUE(place());
    // One delete in total, although place() ran twice: the first placing had no row to take out.
    EXPECT_EQ(bodiesTo("/api/projects/delete"), (QList<QJsonValue>{QJsonObject{{u"name"_s, u"harbor"_s}}}));
    EXPECT_EQ(accountProjects().size(), 1);
}

TEST_F(PlacementInAccountTest, AFailedFirstScanOnlyLeavesANote)
{
    // No scan payload has been set, so the scan fails. The placement is still a success, because
    // the repository is connected by then.
    const Result placed = place();
    ASSERT_TRUE(placed);
    // The token moves twice, as after a good scan: once for the bench's save and once for the
    // scan's end.
    EXPECT_EQ(wide.packagesToken(), 2);
    EXPECT_EQ(wide.packagesNote(), u"Connected acme/harbor, but its first scan didn't run: Scan failed. Check that your "
                                   "accounts are still connected."_s);
}

TEST_F(PlacementInAccountTest, ANameTakenInTheAccountFailsButTheBenchKeepsTheRepository)
{
    // The short name matches but the repository differs. The same repository under that name would
    // have been replaced, as in the first test.
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects",
                                    {QJsonObject{{u"name"_s, u"harbor"_s}, {u"repo"_s, u"github:someone/harbor"_s}}}));
    const Result placed = place();
    ASSERT_FALSE(placed);
    EXPECT_EQ(ProjectPlacement::message(placed.error()),
              u"Tavrin already has a project called harbor, backed by github:someone/harbor. Two repositories cannot "
              "share a short name there."_s);
    EXPECT_EQ(project->remote()->key(), u"github:acme/harbor"_s);
    // No unsaved changes are left, so the new remote has been saved and is not waiting on the
    // account.
    EXPECT_FALSE(bench->hasChanges());
    EXPECT_TRUE(requestsTo("/api/github/scan").isEmpty());
}

TEST_F(PlacementInAccountTest, SignedOutTheBenchAloneChanges)
{
    // Starts from another repository, so the test also covers replacing a remote.
    project->setRemote(bench->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"old"_s, QString(), Provider::github)));
    auth->signOut();
    ASSERT_TRUE(place());
    EXPECT_EQ(project->remote()->key(), u"github:acme/harbor"_s);
    // One step, for the bench's save. There is no second, because no scan runs without an account.
    EXPECT_EQ(wide.packagesToken(), 1);
    EXPECT_TRUE(requestsTo("/api/").isEmpty());
    EXPECT_TRUE(requestsTo("/rest/").isEmpty());
}

TEST_F(PlacementInAccountTest, RemovalTakesTheRowOutOrSaysTheAccountKeptIt)
{
    ASSERT_TRUE(place());
    // The fault is used up by one request: the second removal below succeeds without it being
    // cleared.
    standIn->inject("/api/projects/delete", AccountStandIn::Fault::serverError);
    // place() has already moved the token, so the test compares with its value from here.
    const qint64 token = wide.packagesToken();
    const Result kept = remove();
    ASSERT_FALSE(kept);
    EXPECT_EQ(project->remote(), nullptr) << "the bench stays disconnected";
    EXPECT_EQ(wide.packagesToken(), token + 1);
    EXPECT_EQ(accountProjects().size(), 1);

    // Reconnects the bench directly instead of through place(), so the account row the second
    // removal takes out is the one the failed removal left behind.
    project->setRemote(bench->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"harbor"_s, QString(), Provider::github)));
    ASSERT_TRUE(remove());
    EXPECT_TRUE(accountProjects().isEmpty());
}

} // namespace
