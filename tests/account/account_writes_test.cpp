#include "account_fixture.h"

#include "model/tavrin_service.h"
#include "stack/service_snapshot.h"

using namespace Qt::StringLiterals;

namespace {

class AccountWritesTest : public SignedInAccount {
protected:
    template <typename Row> QList<Row> rowsOf(const QString& table)
    {
        const auto rows = run<QList<Row>>([&](TavrinClient& client, QObject* context, auto done) {
            client.fetchRows<Row>(table, *auth->accessToken(), context, done);
        });
        EXPECT_TRUE(rows) << rows.error().errorDescription().toStdString();
        return rows.value_or(QList<Row>());
    }

    std::expected<void, SupabaseError> saveProject(const QString& key)
    {
        return run<void>([&](TavrinClient& client, QObject* context, auto done) { client.saveProject(key, account, context, done); });
    }

    std::expected<void, SupabaseError> deleteProject(const QString& key)
    {
        return run<void>([&](TavrinClient& client, QObject* context, auto done) { client.deleteProject(key, context, done); });
    }

    void seedProfile(const QStringList& scanRepos)
    {
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_profile",
                                        {QJsonObject{{u"id"_s, QString::fromLatin1(userID)},
                                                     {u"scan_repos"_s, QJsonArray::fromStringList(scanRepos)}}}));
    }

    std::optional<QStringList> scanRepos()
    {
        const auto profiles = rowsOf<AccountRows::Profile>(u"tavrin_profile"_s);
        return profiles.isEmpty() ? std::nullopt : profiles[0].profile.scan_repos;
    }
};

TEST_F(AccountWritesTest, ATrackedScanFindingIsOneNewRowAndASecondIsADuplicate)
{
    const ScanResult::Package found{u"react"_s, u"React"_s, u"npm"_s, {u"acme/web"_s, u"acme/api"_s}, std::nullopt,
                                    {{u"acme/web"_s, u"18.2.0"_s}, {u"acme/api"_s, std::nullopt}}};
    const auto track = [&] {
        return run<void>([&](TavrinClient& client, QObject* context, auto done) {
            client.trackScannedPackage(found, 3, account, context, done);
        });
    };
    ASSERT_TRUE(track());
    const QJsonObject body = bodiesTo("/rest/v1/tavrin_packages").last().toObject();
    EXPECT_EQ(body.value(u"user_id"_s), account.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(body.value(u"versions_by_repo"_s), QJsonObject({{u"acme/web"_s, u"18.2.0"_s}}));
    EXPECT_TRUE(body.value(u"installed_version"_s).isNull());
    EXPECT_TRUE(body.contains(u"installed_version"_s));

    const auto again = track();
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().isDuplicate());
    EXPECT_EQ(again.error().logText(), u"tavrin_packages: "_s + again.error().errorDescription());

    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) {
        client.trackScannedStack({u"node"_s, u"Node.js"_s, {u"acme/web"_s}}, 4, account, context, done);
    }));
    const QJsonObject stack = bodiesTo("/rest/v1/tavrin_packages").last().toObject();
    EXPECT_EQ(stack.value(u"registry"_s), u"runtime"_s);
    EXPECT_FALSE(stack.contains(u"installed_version"_s));
    EXPECT_EQ(rowsOf<AccountRows::Package>(u"tavrin_packages"_s).size(), 2);
}

TEST_F(AccountWritesTest, NullClearsTheSkippedVersionAndTheAlert)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                    {QJsonObject{{u"package_name"_s, u"react"_s}, {u"skipped_version"_s, u"19.0.0"_s}}}));
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_services", {QJsonObject{{u"service_id"_s, u"github"_s}}}));
    const QUuid package = rowsOf<AccountRows::Package>(u"tavrin_packages"_s).value(0).id;
    const QUuid service = rowsOf<AccountRows::Service>(u"tavrin_services"_s).value(0).id;
    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) {
        client.setSkippedVersion(package, std::nullopt, context, done);
    }));
    EXPECT_FALSE(rowsOf<AccountRows::Package>(u"tavrin_packages"_s).value(0).skipped_version);

    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) {
        client.recordAlert(service, u"critical"_s, context, done);
    }));
    EXPECT_EQ(rowsOf<AccountRows::Service>(u"tavrin_services"_s).value(0).last_alerted_indicator, u"critical"_s);
    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) {
        client.recordAlert(service, std::nullopt, context, done);
    }));
    EXPECT_EQ(bodiesTo("/rest/v1/tavrin_services").last(), QJsonValue(QJsonObject{{u"last_alerted_indicator"_s, QJsonValue()}}));
    EXPECT_FALSE(rowsOf<AccountRows::Service>(u"tavrin_services"_s).value(0).last_alerted_indicator);
}

TEST_F(AccountWritesTest, ServiceOrderWritesOnlyThePlatformsThatMoved)
{
    QList<std::shared_ptr<TavrinService>> services;
    for (int i = 0; i < 4; ++i) {
        services.append(ModelObject::make<TavrinService>(QUuid::createUuid(), u"service-%1"_s.arg(i)));
        services.last()->setSortOrder(i);
    }
    const auto order = [&](const QList<int>& positions) {
        QList<ServiceSnapshot> list;
        for (int at : positions)
            list.append(ServiceSnapshot(*services[at]));
        return run<void>([&](TavrinClient& client, QObject* context, auto done) { client.setServiceOrder(list, context, done); });
    };
    ASSERT_TRUE(order({0, 1, 2, 3}));
    EXPECT_TRUE(requestsTo("/rest/v1/tavrin_services").isEmpty());

    ASSERT_TRUE(order({3, 0, 1, 2}));
    const auto sent = requestsTo("/rest/v1/tavrin_services");
    ASSERT_EQ(sent.size(), 4);
    const int expected[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sent[i].target.contains("id=eq." + services[expected[i]]->id().toString(QUuid::WithoutBraces).toLatin1()));
        EXPECT_EQ(QJsonDocument::fromJson(sent[i].body).object().value(u"sort_order"_s), i);
    }

    // The first refused write stops the rest.
    standIn->inject("/rest/v1/tavrin_services", AccountStandIn::Fault::serverError, 1);
    ASSERT_FALSE(order({1, 0, 2, 3}));
    EXPECT_EQ(requestsTo("/rest/v1/tavrin_services").size(), 6);
}

TEST_F(AccountWritesTest, SavingAProjectMakesOrReusesItsRowAndScansItsRepository)
{
    struct Case {
        const char* what;
        QJsonArray rows;
        QString key;
        std::optional<QString> refusal;
        QList<std::pair<QString, std::optional<QString>>> projects;
        QStringList scanned;
    };
    const Case cases[] = {
        {"an empty account gets the row", {}, u"github:owner/app"_s, std::nullopt,
         {{u"app"_s, u"github:owner/app"_s}}, {u"github:owner/app"_s}},
        {"a row of the repository in other letters is reused",
         {QJsonObject{{u"name"_s, u"app"_s}, {u"repo"_s, u"github:owner/app"_s}}}, u"github:Owner/App"_s, std::nullopt,
         {{u"app"_s, u"github:owner/app"_s}}, {u"github:Owner/App"_s}},
        {"a row of the name without a repository takes it", {QJsonObject{{u"name"_s, u"app"_s}}}, u"github:owner/app"_s,
         std::nullopt, {{u"app"_s, u"github:owner/app"_s}}, {u"github:owner/app"_s}},
        {"a name another repository backs is refused",
         {QJsonObject{{u"name"_s, u"app"_s}, {u"repo"_s, u"github:someone/app"_s}}}, u"gitlab:group/sub/app"_s,
         u"Tavrin already has a project called app, backed by github:someone/app. Two repositories cannot share a "
         "short name there."_s,
         {{u"app"_s, u"github:someone/app"_s}}, {}},
    };
    for (const Case& test : cases) {
        SetUp();
        if (!test.rows.isEmpty()) {
            ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects", test.rows));
        }
        seedProfile({});
        const auto saved = saveProject(test.key);
        EXPECT_EQ(saved ? std::nullopt : std::optional(saved.error().errorDescription()), test.refusal) << test.what;
        QList<std::pair<QString, std::optional<QString>>> projects;
        for (const auto& row : rowsOf<AccountRows::Project>(u"tavrin_projects"_s))
            projects.append({row.name, row.repo});
        EXPECT_EQ(projects, test.projects) << test.what;
        EXPECT_EQ(scanRepos(), test.scanned) << test.what;
        // Saving again writes nothing more.
        if (saved) {
            const qsizetype writes = requestsTo("/rest/v1/").size();
            ASSERT_TRUE(saveProject(test.key));
            EXPECT_EQ(requestsTo("/rest/v1/").size(), writes + 2) << test.what << ": only the two reads";
        }
    }
}

TEST_F(AccountWritesTest, DeletingAProjectGoesThroughTheWebApiOrTheScanList)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects",
                                    {QJsonObject{{u"name"_s, u"app"_s}, {u"repo"_s, u"github:owner/app"_s}},
                                     QJsonObject{{u"name"_s, u"app-copy"_s}, {u"repo"_s, u"github:OWNER/app"_s}}}));
    seedProfile({u"github:Owner/Lib"_s, u"github:acme/web"_s, u"github:owner/lib"_s});
    ASSERT_TRUE(deleteProject(u"github:Owner/App"_s));
    EXPECT_EQ(bodiesTo("/api/projects/delete"), (QList<QJsonValue>{QJsonObject{{u"name"_s, u"app"_s}}}));
    EXPECT_TRUE(requestsTo("/rest/v1/tavrin_profile").isEmpty());
    EXPECT_EQ(rowsOf<AccountRows::Project>(u"tavrin_projects"_s).size(), 1);

    // No project of the repository: its every spelling leaves the scan list.
    ASSERT_TRUE(deleteProject(u"github:owner/LIB"_s));
    EXPECT_EQ(scanRepos(), QStringList{u"github:acme/web"_s});
    const qsizetype writes = requestsTo("/rest/v1/tavrin_profile").size();
    ASSERT_TRUE(deleteProject(u"github:nobody/none"_s));
    EXPECT_EQ(requestsTo("/rest/v1/tavrin_profile").size(), writes + 1) << "one read, no write";
}

TEST_F(AccountWritesTest, TheGitLabTokenIsTheOneHandedOver)
{
    const auto token = [&] {
        return run<QString>([](TavrinClient& client, QObject* context, auto done) { client.gitLabToken(context, done); });
    };
    const auto none = token();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().status, 404);
    EXPECT_EQ(none.error().message, uR"({"error":"No GitLab account is linked"})"_s);

    ASSERT_TRUE(run<void>([](TavrinClient& client, QObject* context, auto done) {
        client.registerGitLab(u"glpat-one"_s, u"glrt-two"_s, context, done);
    }));
    EXPECT_EQ(token(), u"glpat-one"_s);

    // A reply without the token is a refusal with its body.
    standIn->inject("/api/gitlab/token", AccountStandIn::Fault::wrongShape);
    const auto shapeless = token();
    ASSERT_FALSE(shapeless);
    EXPECT_EQ(shapeless.error().status, 200);
    EXPECT_TRUE(shapeless.error().message->contains(u"installations"_s));
}

} // namespace
