#include "account_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using Forge = WebApiRoutes::Forge;
using Fault = AccountStandIn::Fault;

QJsonObject listing(const QStringList& names, std::optional<int> unreadable = std::nullopt)
{
    QJsonArray repos;
    for (const QString& name : names)
        repos.append(QJsonObject{{u"full_name"_s, name}, {u"name"_s, name.section(u'/', -1)},
                                 {u"owner_login"_s, name.section(u'/', 0, 0)}, {u"is_private"_s, false},
                                 {u"provider"_s, u"github"_s}});
    QJsonObject reply{{u"repos"_s, repos}};
    if (unreadable)
        reply.insert(u"unreadable"_s, *unreadable);
    return reply;
}

class LinkedAccountsTest : public SignedInAccount {
protected:
    std::expected<TavrinClient::Repositories, SupabaseError> scanRepos()
    {
        return run<TavrinClient::Repositories>([](TavrinClient& client, QObject* context, auto done) { client.scanRepos(context, done); });
    }
    std::expected<QList<TavrinLinkedAccount>, SupabaseError> linked()
    {
        return run<QList<TavrinLinkedAccount>>([](TavrinClient& client, QObject* context, auto done) { client.linkedAccounts(context, done); });
    }
};

TEST_F(LinkedAccountsTest, RegisteredAccountsAreListedGitHubFirstAndUnlinkedByTheirTable)
{
    ASSERT_TRUE(run<void>([](TavrinClient& client, QObject* context, auto done) {
        client.registerGitLab(u"glpat-1"_s, std::nullopt, context, done);
    }));
    for (const QString& token : {u"gho_aaaa"_s, u"gho_bbbb"_s}) {
        const auto registered = run<WebReplies::GitHubRegistration>([&](TavrinClient& client, QObject* context, auto done) {
            client.registerGitHub(token, context, done);
        });
        ASSERT_TRUE(registered) << registered.error().errorDescription().toStdString();
        EXPECT_EQ(registered->installations.value(0).accountLogin, u"octo"_s);
        EXPECT_EQ(registered->slug, u"tavrin-app"_s);
    }
    const auto accounts = linked();
    ASSERT_TRUE(accounts);
    QList<std::pair<TavrinLinkedAccount::Provider, QString>> seen;
    for (const auto& account : *accounts)
        seen.append({account.provider, account.username});
    using Provider = TavrinLinkedAccount::Provider;
    EXPECT_EQ(seen, (QList<std::pair<Provider, QString>>{{Provider::github, u"octo-aaaa"_s},
                                                         {Provider::github, u"octo-bbbb"_s},
                                                         {Provider::gitlab, u"tanuki"_s}}));
    EXPECT_TRUE(accounts->first().since.has_value());

    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) { client.unlinkAccount(accounts->last(), context, done); }));
    const auto deletes = [&](const QByteArray& table) {
        return std::ranges::count_if(requestsTo(table), [](const auto& request) { return request.method == "DELETE"; });
    };
    EXPECT_EQ(deletes("/rest/v1/tavrin_gitlab_accounts"), 1);
    EXPECT_EQ(deletes("/rest/v1/tavrin_github_accounts"), 0);
    EXPECT_EQ(linked()->size(), 2);

    // The GitLab table is not read when GitHub's read failed.
    const qsizetype gitlabReads = requestsTo("/rest/v1/tavrin_gitlab_accounts").size();
    standIn->inject("/rest/v1/tavrin_github_accounts", Fault::wrongShape);
    const auto broken = linked();
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().logText(), u"tavrin_github_accounts: a value is not what this build expects"_s);
    EXPECT_EQ(broken.error().errorDescription(), u"a value is not what this build expects"_s);
    EXPECT_EQ(requestsTo("/rest/v1/tavrin_gitlab_accounts").size(), gitlabReads);
}

TEST_F(LinkedAccountsTest, TheListingsJoinWhateverEitherForgeGave)
{
    struct Case {
        const char* what;
        std::optional<QJsonObject> github;
        std::optional<Fault> githubFault;
        std::optional<QJsonObject> gitlab;
        std::optional<Fault> gitlabFault;
        QStringList repos;
        qint64 unreadable;
    };
    const Case cases[] = {
        {"GitHub's two next to a GitLab server error", listing({u"acme/web"_s, u"acme/api"_s}, 3), std::nullopt,
         listing({}), Fault::serverError, {u"acme/web"_s, u"acme/api"_s}, 3},
        {"nothing linked on GitHub and an empty GitLab", std::nullopt, std::nullopt, listing({}), std::nullopt, {}, 0},
        {"a GitHub reply that is no listing still counts as an answer", listing({}), Fault::wrongShape, listing({}),
         std::nullopt, {}, 0},
        {"both forges, GitHub's first", listing({u"acme/web"_s}, 1), std::nullopt, listing({u"group/sub/app"_s}, 9),
         std::nullopt, {u"acme/web"_s, u"group/sub/app"_s}, 1},
    };
    for (const Case& test : cases) {
        SetUp();
        if (test.github)
            standIn->webApi().setListing(Forge::github, *test.github);
        if (test.gitlab)
            standIn->webApi().setListing(Forge::gitlab, *test.gitlab);
        if (test.githubFault)
            standIn->inject("/api/github/repos", *test.githubFault);
        if (test.gitlabFault)
            standIn->inject("/api/gitlab/repos", *test.gitlabFault);
        const auto found = scanRepos();
        ASSERT_TRUE(found) << test.what << ": " << found.error().errorDescription().toStdString();
        QStringList names;
        for (const ScanRepo& repo : found->repos)
            names.append(repo.full_name);
        EXPECT_EQ(names, test.repos) << test.what;
        EXPECT_EQ(found->unreadable, test.unreadable) << test.what;
    }
}

TEST_F(LinkedAccountsTest, NeitherListingMeansARefusal)
{
    // Nothing linked anywhere: GitLab's own words.
    const auto none = scanRepos();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().status, 404);
    EXPECT_EQ(none.error().message, u"No account of that forge is linked"_s);

    standIn->inject("/api/gitlab/repos", Fault::htmlPage);
    const auto html = scanRepos();
    ASSERT_FALSE(html);
    EXPECT_EQ(html.error().status, 502);
    EXPECT_EQ(html.error().message, u"Failed to load repositories. Connect a GitHub or GitLab account in Profile."_s);

    // A missing second factor on either side moves the session to the code.
    standIn->addTotpFactor(userID);
    const auto owed = scanRepos();
    ASSERT_FALSE(owed);
    EXPECT_EQ(owed.error().kind, SupabaseError::Kind::needsCode);
    EXPECT_EQ(auth->phase().kind, SupabaseAuth::Phase::Kind::needsCode);
}

TEST_F(LinkedAccountsTest, DeletingTheAccountRemovesItsRows)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects", {QJsonObject{{u"name"_s, u"app"_s}}}));
    standIn->inject("/api/account/delete", Fault::serverError);
    const auto refused = run<void>([](TavrinClient& client, QObject* context, auto done) { client.deleteAccount(context, done); });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 503);
    EXPECT_EQ(refused.error().message, u"{\"message\":\"The service is unavailable, try again later\"}"_s);

    ASSERT_TRUE(run<void>([](TavrinClient& client, QObject* context, auto done) { client.deleteAccount(context, done); }));
    EXPECT_TRUE(requestsTo("/api/account/delete").last().body.isEmpty());
    const auto rows = run<QList<AccountRows::Project>>([&](TavrinClient& client, QObject* context, auto done) {
        client.fetchRows<AccountRows::Project>(u"tavrin_projects"_s, *auth->accessToken(), context, done);
    });
    EXPECT_TRUE(!rows || rows->isEmpty());
}

} // namespace
