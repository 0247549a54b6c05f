/*
 * Checks how sign-in tokens are kept in the keychain and which one a push is given. Tests save
 * through the store and read back through it or straight from the keychain, so account names and
 * moves between services are covered as well. The push test builds its state step by step, from no
 * token to a further login's to the main one, and its assertions depend on that order. The case of
 * a keychain that does not answer needs another bus address, so it runs this program again as a
 * child and reads what the child prints.
 */
#include "forge/forge_services.h"
#include "forge/github_reach.h"
#include "forge/github_router.h"
#include "forge/token_store.h"
#include "model/remote_source.h"

#include "platform/defaults.h"
#include "platform/http_transport.h"
#include "platform/wait_for_answer.h"

#include "support/secret_service_test.h"
#include "support/self_probe.h"
#include "support/waiting_tokens.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TokenStoreTest : public SecretServiceTest {
protected:
    // Plays the service that tokens were kept under before; a store looks into it only when it is
    // passed as the second argument.
    Keychain former = freshKeychain();
};

TEST_F(TokenStoreTest, SavesReplacesReadsAndRemovesEachProvidersToken)
{
    const TokenStore store(keychain);
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), std::nullopt);

    ASSERT_TRUE(
        WaitingTokens::save(store, QStringLiteral("gho_first"), TokenStore::accessTokenAccount(Provider::github)));
    // The same account is written twice; the later token must replace the first, not stand beside
    // it.
    ASSERT_TRUE(
        WaitingTokens::save(store, QStringLiteral("gho_second"), TokenStore::accessTokenAccount(Provider::github)));
    // Spells the account out instead of asking the store for it, so the name itself is tested: the
    // read for GitLab further down must look under exactly this one. The token has a letter
    // outside ASCII to show that the text survives the trip to the keychain and back.
    ASSERT_TRUE(WaitingTokens::save(store, QStringLiteral("glpat-ü"), QStringLiteral("gitlab-access-token")));
    ASSERT_TRUE(
        WaitingTokens::save(store, QStringLiteral("gho_zeta"), TokenStore::loginAccount(QStringLiteral("zeta"))));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), QStringLiteral("gho_second"));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("glpat-ü"));
    EXPECT_EQ(WaitingTokens::loginToken(store, QStringLiteral("zeta")), QStringLiteral("gho_zeta"));
    // Reads past the store to pin the account's written form. Were the prefix to change, logins
    // saved under it would no longer be found.
    EXPECT_EQ(keychain.read(QStringLiteral("github-login:zeta")).value(), "gho_zeta");

    EXPECT_TRUE(WaitingTokens::remove(store, Provider::github));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), std::nullopt);
    // Removing a token that is already gone still counts as success, so signing out twice is no
    // error.
    EXPECT_TRUE(WaitingTokens::remove(store, Provider::github));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("glpat-ü"));
}

TEST_F(TokenStoreTest, MovesAnItemFromTheFormerServiceOnItsFirstRead)
{
    const QString account = TokenStore::accessTokenAccount(Provider::github);
    ASSERT_TRUE(former.write(account, "gho_old"));

    // Without a former service, as under the test host, nothing moves.
    EXPECT_EQ(WaitingTokens::accessToken(TokenStore(keychain), Provider::github), std::nullopt);
    EXPECT_TRUE(former.read(account).has_value());

    const TokenStore store(keychain, former);
    // The read has to do three things: return the token, write it to the present service and take
    // it out of the former one. The two checks below look at each keychain directly.
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), QStringLiteral("gho_old"));
    EXPECT_EQ(keychain.read(account).value(), "gho_old");
    EXPECT_EQ(former.read(account).error().kind(), KeychainError::Kind::notFound);
}

TEST_F(TokenStoreTest, ListsTheFurtherGitHubLoginsOfItsOwnServiceInOrder)
{
    const TokenStore store(keychain, former);
    EXPECT_EQ(WaitingTokens::extraLogins(store), QStringList());
    ASSERT_TRUE(
        WaitingTokens::save(store, QStringLiteral("gho_main"), TokenStore::accessTokenAccount(Provider::github)));
    // Saved with zeta before alpha, so the sorted list expected below cannot come from the order
    // of saving.
    ASSERT_TRUE(WaitingTokens::save(store, QStringLiteral("gho_z"), TokenStore::loginAccount(QStringLiteral("zeta"))));
    ASSERT_TRUE(WaitingTokens::save(store, QStringLiteral("gho_a"), TokenStore::loginAccount(QStringLiteral("alpha"))));
    // A login that exists only in the former service is not listed, even though this store was
    // given that service.
    ASSERT_TRUE(former.write(TokenStore::loginAccount(QStringLiteral("beta")), "gho_b"));
    EXPECT_EQ(WaitingTokens::extraLogins(store), (QStringList{QStringLiteral("alpha"), QStringLiteral("zeta")}));
}

// Follows one rule through several states: a repository gets the token of the login remembered for
// it if that login has one, else the main login's, else none.
TEST_F(TokenStoreTest, GivesAPushOnlyTheTokenOfTheLoginThatReachesTheRepository)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    const GitHubReach reach(defaults);
    const TokenStore store(keychain);
    const RepoSlug shop{QStringLiteral("acme"), QStringLiteral("shop")};
    const RepoSlug lab{QStringLiteral("bea"), QStringLiteral("lab")};
    const RepoSlug old{QStringLiteral("carl"), QStringLiteral("old")};
    // Remembers a login for lab and old but none for shop. No token is saved yet, and carl never
    // gets one.
    reach.remember(
        {{QStringLiteral("bea/lab"), QStringLiteral("bea")}, {QStringLiteral("carl/old"), QStringLiteral("carl")}});
    // Both are answered once the keychain has.
    const auto pushToken = [&](const RepoSlug& slug) {
        // The wait's own optional wraps the answer's optional. Replacing an empty wait by a text
        // keeps a timeout from passing for the valid answer "no token".
        return waitForAnswer<std::optional<QString>>(
                   [&](const QObject* context, std::function<void(std::optional<QString>)> done) {
                       GitHubRouter::pushToken(slug, store, reach, context, std::move(done));
                   },
                   std::chrono::seconds(20))
            .value_or(u"no answer"_s);
    };
    EXPECT_EQ(pushToken(lab), std::nullopt);

    ASSERT_TRUE(WaitingTokens::save(store, QStringLiteral("gho_bea"), TokenStore::loginAccount(QStringLiteral("bea"))));
    // With bea signed in and no main login, shop gets nothing; another login's token is not
    // offered in its place.
    EXPECT_EQ(pushToken(shop), std::nullopt);
    EXPECT_EQ(pushToken(lab), QStringLiteral("gho_bea"));

    ASSERT_TRUE(
        WaitingTokens::save(store, QStringLiteral("gho_main"), TokenStore::accessTokenAccount(Provider::github)));
    EXPECT_EQ(pushToken(shop), QStringLiteral("gho_main"));
    EXPECT_EQ(pushToken(lab), QStringLiteral("gho_bea"));
    // A login no longer signed in leaves the repository to the main login.
    EXPECT_EQ(pushToken(old), QStringLiteral("gho_main"));

    // The app's pushes take the same one token, never every login's.
    HTTPTransport transport;
    // Built on the same settings as `reach`, which is how it knows the logins remembered above
    // without being handed them.
    const ForgeServices forges(defaults, transport, store);
    const auto pushTokens = [&](const RemoteSource* remote) {
        return waitForAnswer<QStringList>(
                   [&](const QObject* context, ForgeServices::TokensDone done) {
                       forges.pushTokens(remote, context, std::move(done));
                   },
                   std::chrono::seconds(20))
            .value_or(QStringList{u"no answer"_s});
    };
    const RemoteSource labRemote(QStringLiteral("bea"), QStringLiteral("lab"), QString(), Provider::github);
    const RemoteSource shopRemote(QStringLiteral("acme"), QStringLiteral("shop"), QString(), Provider::github);
    // Has the same owner and name as lab, which is remembered for GitHub. The empty answer shows
    // that the provider counts and not just the path.
    const RemoteSource gitlabRemote(QStringLiteral("bea"), QStringLiteral("lab"), QString(), Provider::gitlab);
    EXPECT_EQ(pushTokens(&labRemote), QStringList{QStringLiteral("gho_bea")});
    EXPECT_EQ(pushTokens(&shopRemote), QStringList{QStringLiteral("gho_main")});
    EXPECT_EQ(pushTokens(&gitlabRemote), QStringList());
    EXPECT_EQ(pushTokens(nullptr), QStringList());
}

// Asks the app's forge services why GitHub seems signed out, on a bus where
// no keychain answers.
TEST(Probe, ForgeSignInWithoutKeychain)
{
    // Skips in an ordinary run, where the bus does have a keychain and the printed line would
    // prove nothing.
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of TokenStoreTest";
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    HTTPTransport transport;
    const ForgeServices forges(defaults, transport, TokenStore(Keychain(qEnvironmentVariable("TAVRIN_PROBE_SERVICE"))));
    // Standard output is the way back to the parent test, which searches it for this line. "none"
    // stands for no trouble, so the line is printed in either case.
    std::printf("trouble: %s\n", qPrintable(forges.signInTrouble(Provider::github).value_or(QStringLiteral("none"))));
}

TEST_F(TokenStoreTest, AKeychainThatDoesNotAnswerIsTheSignInsTroubleAndAMissingItemIsNot)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    HTTPTransport transport;
    // Nothing has been saved, but the keychain answers that the item is missing. That is plainly
    // signed out, not trouble.
    EXPECT_EQ(ForgeServices(defaults, transport, TokenStore(keychain)).signInTrouble(Provider::github), std::nullopt);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changed in the child's environment alone; this process stays on the bus where its own
    // keychain answers.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    environment.insert(QStringLiteral("TAVRIN_PROBE_SERVICE"), keychain.service());
    // Must match the probe test's name above, or the child would not run it.
    const ProbeResult probe = runProbe(QStringLiteral("ForgeSignInWithoutKeychain"), environment);
    // An exit code of 0 is needed but proves little, because a skipped test ends with 0 too. The
    // text searched for below shows that the probe really ran.
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains(
        QStringLiteral("trouble: Tavrin could not read the saved sign-in from the keyring. No keyring answered.")))
        << probe.out.toStdString();
}

} // namespace
