#include "account_fixture.h"

#include "model/tavrin_package.h"

using namespace Qt::StringLiterals;

namespace {

using Forge = WebApiRoutes::Forge;

ScanResult::Package found(const QString& name, const QString& registry, const QStringList& repos,
                          const QMap<QString, std::optional<QString>>& versions = {},
                          std::optional<QString> installed = std::nullopt, QString display = {})
{
    return {name, display.isEmpty() ? name : display, registry, repos, std::move(installed), versions};
}

WebReplies::ScanPayload payload(QList<ScanResult::Package> packages, qint64 scanned,
                                QList<ScanResult::Stack> stacks = {}, QList<ScanResult::Skipped> skipped = {})
{
    return {std::move(packages), std::move(stacks), scanned, std::move(skipped)};
}

TEST(ScanMerge, PackagesFoundOnBothForgesBecomeOne)
{
    const ScanResult merged = TavrinClient::mergeScanPayloads(
        {payload({found(u"react"_s, u"npm"_s, {u"a/x"_s}, {{u"a/x"_s, u"1.0"_s}}, u"1.0"_s, u"React"_s),
                  found(u"react"_s, u"pypi"_s, {u"a/x"_s})},
                 3, {{u"node"_s, u"Node"_s, {u"a/x"_s}}}, {{u"a/skip"_s, u"from GitHub"_s}}),
         payload({found(u"react"_s, u"npm"_s, {u"b/y"_s, u"b/z"_s}, {{u"b/y"_s, u"2.0"_s}, {u"b/z"_s, u"2.0"_s}}, u"2.0"_s,
                        u"react (GitLab)"_s)},
                 2, {{u"node"_s, u"Node.js"_s, {u"b/y"_s}}}, {{u"a/skip"_s, u"from GitLab"_s}})});
    EXPECT_EQ(merged.reposScanned, 5);
    ASSERT_EQ(merged.packages.size(), 2) << "the same name in two registries stays two";
    const ScanResult::Package& react = merged.packages[0];
    EXPECT_EQ(react.displayName, u"React"_s);
    EXPECT_EQ(QSet<QString>(react.repos.cbegin(), react.repos.cend()), (QSet<QString>{u"a/x"_s, u"b/y"_s, u"b/z"_s}));
    EXPECT_EQ(react.installedVersion, u"2.0"_s);
    ASSERT_EQ(merged.stacks.size(), 1);
    EXPECT_EQ(merged.stacks[0].name, u"Node"_s);
    EXPECT_EQ(merged.stacks[0].repos.size(), 2);
    EXPECT_EQ(merged.skipped, (QList<ScanResult::Skipped>{{u"a/skip"_s, u"from GitLab"_s}}));
}

TEST(ScanMerge, MoreRepositoriesComeFirstThenNames)
{
    const ScanResult merged = TavrinClient::mergeScanPayloads(
        {payload({found(u"zod"_s, u"npm"_s, {u"a"_s, u"b"_s}), found(u"axios"_s, u"npm"_s, {u"a"_s, u"b"_s}),
                  found(u"lodash"_s, u"npm"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s})},
                 5)});
    QStringList order;
    for (const auto& package : merged.packages)
        order.append(package.packageName);
    EXPECT_EQ(order, (QStringList{u"lodash"_s, u"axios"_s, u"zod"_s}));
    // A package found once keeps its own version.
    EXPECT_FALSE(merged.packages[0].installedVersion);
}

class ScanTest : public SignedInAccount {
protected:
    std::expected<ScanResult, SupabaseError> scan(const QStringList& keys)
    {
        return run<ScanResult>([&](TavrinClient& client, QObject* context, auto done) { client.scan(keys, context, done); });
    }

    static QJsonObject scanReply(const QString& package, qint64 scanned)
    {
        return {{u"packages"_s, QJsonArray{QJsonObject{{u"packageName"_s, package}, {u"displayName"_s, package},
                                                       {u"registry"_s, u"npm"_s}, {u"repos"_s, QJsonArray{u"acme/web"_s}},
                                                       {u"versionsByRepo"_s, QJsonObject{{u"acme/web"_s, u"1.0.0"_s}}}}}},
                {u"stacks"_s, QJsonArray()},
                {u"reposScanned"_s, scanned}};
    }
};

TEST_F(ScanTest, EachForgeIsAskedOnlyForItsRepositories)
{
    standIn->webApi().setScanPayload(Forge::github, scanReply(u"react"_s, 2));
    const auto result = scan({u"github:acme/web"_s, u"github:acme/api"_s, u"bitbucket:x/y"_s});
    ASSERT_TRUE(result) << result.error().errorDescription().toStdString();
    EXPECT_EQ(result->reposScanned, 2);
    EXPECT_EQ(result->packages.value(0).installedVersion, std::nullopt);
    const auto sent = requestsTo("/api/");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].target, "/api/github/scan?repos=acme/web%2Cacme/api");

    const auto none = scan({});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().account->kind, TavrinError::Kind::scanFailed);
    EXPECT_EQ(requestsTo("/api/").size(), 1) << "no keys, no request";
}

TEST_F(ScanTest, OneForgesFailureDecidesOnlyInItsTurn)
{
    using Fault = AccountStandIn::Fault;
    standIn->webApi().setScanPayload(Forge::github, scanReply(u"react"_s, 1));
    standIn->webApi().setScanPayload(Forge::gitlab, scanReply(u"vue"_s, 1));
    struct Case {
        const char* what;
        std::optional<Fault> github;
        std::optional<Fault> gitlab;
        std::variant<QString, TavrinError::Kind, SupabaseError::Kind> outcome;
    };
    const Case cases[] = {
        {"a GitHub server error leaves GitLab's payload", Fault::serverError, std::nullopt, u"vue"_s},
        {"a GitHub rate limit wins over anything GitLab says", Fault::tooManyRequests, Fault::htmlPage,
         TavrinError::Kind::scanRateLimited},
        {"a broken payload fails the scan", std::nullopt, Fault::wrongShape, SupabaseError::Kind::unreadable},
        {"no payload on either side", Fault::htmlPage, Fault::serverError, TavrinError::Kind::scanFailed},
    };
    for (const Case& test : cases) {
        if (test.github)
            standIn->inject("/api/github/scan", *test.github);
        if (test.gitlab)
            standIn->inject("/api/gitlab/scan", *test.gitlab);
        const auto result = scan({u"github:acme/web"_s, u"gitlab:group/sub/web"_s});
        if (const auto* package = std::get_if<QString>(&test.outcome)) {
            ASSERT_TRUE(result) << test.what;
            EXPECT_EQ(result->packages.value(0).packageName, *package) << test.what;
            EXPECT_EQ(result->packages.size(), 1) << test.what;
        } else if (const auto* kind = std::get_if<TavrinError::Kind>(&test.outcome)) {
            ASSERT_FALSE(result) << test.what;
            ASSERT_TRUE(result.error().account) << test.what;
            EXPECT_EQ(result.error().account->kind, *kind) << test.what;
        } else {
            ASSERT_FALSE(result) << test.what;
            EXPECT_EQ(result.error().kind, std::get<SupabaseError::Kind>(test.outcome)) << test.what;
        }
    }
    // Both forges asking for the second factor move the session to the code.
    standIn->addTotpFactor(userID);
    const auto owed = scan({u"github:acme/web"_s, u"gitlab:group/sub/web"_s});
    ASSERT_FALSE(owed);
    EXPECT_EQ(owed.error().kind, SupabaseError::Kind::needsCode);
    EXPECT_EQ(auth->phase().kind, SupabaseAuth::Phase::Kind::needsCode);
}

TEST_F(ScanTest, FoundVersionsAreWrittenIntoTheMatchingPackagesOnly)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                    {QJsonObject{{u"package_name"_s, u"react"_s}, {u"registry"_s, u"npm"_s}},
                                     QJsonObject{{u"package_name"_s, u"node"_s}, {u"registry"_s, u"runtime"_s}},
                                     QJsonObject{{u"package_name"_s, u"node"_s}, {u"registry"_s, u"npm"_s}},
                                     QJsonObject{{u"package_name"_s, u"vue"_s}, {u"registry"_s, u"npm"_s}}}));
    const auto rows = run<QList<AccountRows::Package>>([&](TavrinClient& client, QObject* context, auto done) {
        client.fetchAll<AccountRows::Package>(u"tavrin_packages"_s, u"package_name,registry"_s, *auth->accessToken(), context, done);
    });
    ASSERT_TRUE(rows);
    // Cached as: node (npm), node (runtime), react, vue.
    std::vector<std::shared_ptr<TavrinPackage>> cached;
    for (const auto& row : *rows) {
        cached.push_back(ModelObject::make<TavrinPackage>(row.id, row.package_name));
        cached.back()->setRegistry(*row.registry);
        cached.back()->setProjects({u"web"_s});
        cached.back()->setVersionsByRepo({{u"acme/web"_s, u"18.0.0"_s}, {u"acme/old"_s, u"17.0.0"_s}});
    }
    QList<const TavrinPackage*> packages;
    for (const auto& package : cached)
        packages.append(package.get());
    const QList<ScanResult::Package> scanned{
        found(u"react"_s, u"npm"_s, {u"api"_s, u"web"_s}, {{u"acme/web"_s, u"18.3.1"_s}, {u"acme/old"_s, std::nullopt}})};
    const QList<ScanResult::Stack> stacks{{u"node"_s, u"Node.js"_s, {u"api"_s}}};
    const auto update = [&] {
        return run<void>([&](TavrinClient& client, QObject* context, auto done) {
            client.updatePackageVersions(scanned, stacks, packages, context, done);
        });
    };
    ASSERT_TRUE(update());
    const auto sent = requestsTo("/rest/v1/tavrin_packages");
    ASSERT_EQ(sent.size(), 3) << "one read and two writes: the runtime and react";
    EXPECT_TRUE(sent[1].target.contains(cached[1]->id().toString(QUuid::WithoutBraces).toLatin1()));
    EXPECT_EQ(QJsonDocument::fromJson(sent[1].body).object(),
              (QJsonObject{{u"projects"_s, QJsonArray{u"api"_s, u"web"_s}}, {u"installed_version"_s, QJsonValue()},
                           {u"versions_by_repo"_s, QJsonObject{{u"acme/old"_s, u"17.0.0"_s}, {u"acme/web"_s, u"18.0.0"_s}}}}));
    EXPECT_EQ(QJsonDocument::fromJson(sent[2].body).object(),
              (QJsonObject{{u"projects"_s, QJsonArray{u"api"_s, u"web"_s}}, {u"installed_version"_s, QJsonValue()},
                           {u"versions_by_repo"_s, QJsonObject{{u"acme/old"_s, u"17.0.0"_s}, {u"acme/web"_s, u"18.3.1"_s}}}}));

    // The first refused write stops the rest; the one before it stays.
    standIn->inject("/rest/v1/tavrin_packages", AccountStandIn::Fault::serverError, 1);
    ASSERT_FALSE(update());
    EXPECT_EQ(requestsTo("/rest/v1/tavrin_packages").size(), 5);
}

} // namespace
