#include "forge/auth_controller.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include "gitlab_fixture.h"
#include "support/device_flow_stand_in.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using GitLabPhase = AuthController::Phase;

// GitLab's controller over the device-flow stand-in, whose forge is a GitLab
// client reading the keychain at every call. Its waits end at once.
class GitLabSignIn : public GitLabFixture {
protected:
    void SetUp() override
    {
        GitLabFixture::SetUp();
        defaults.setString(DefaultsKeys::gitlabClientID, QStringLiteral("gl-client"));
        defaults.setString(DefaultsKeys::gitlabBaseURL, flow.baseAddress().toString());
    }

    // Returns the controller once it has left ReadingToken, so a token that should be found must
    // be saved before this call. The wait is checked with EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    std::unique_ptr<AuthController> controller(GitLabClient::Renewal renewal = {},
                                               AuthController::SignOutHooks signOut = {})
    {
        auto made = std::make_unique<AuthController>(
            Provider::gitlab, std::nullopt,
            std::make_shared<GitLabClient>(transport, GitLabClient::savedToken(store), gitlab.baseAddress(), store,
                                           std::move(renewal)),
            transport, defaults, store, AuthController::ClientMaker{}, std::move(signOut));
        // The keychain answers later; the tests start from its answer.
        EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<AuthController::ReadingToken>(made->phase()); }));
        return made;
    }
    // Starts a recheck and waits for its callback. A failed ASSERT in here ends only this helper,
    // and the calling test goes on to its own checks.
    void recheck(AuthController& auth)
    {
        bool done = false;
        auth.recheckSavedToken([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    static GitLabClient::Renewal renewingWith(Forge::Result<QString> fresh)
    {
        return [fresh](const QObject* context, Forge::Done<QString> done) {
            QTimer::singleShot(0, context, [fresh, done] { done(fresh); });
        };
    }

    // Declared before defaults, which needs its path during construction. Members are destroyed in
    // reverse, so the settings are closed before the folder is deleted.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    DeviceFlowStandIn flow{DeviceFlowStandIn::Forge::gitlab, QStringLiteral("gl-client"), 0};
};

TEST_F(GitLabSignIn, SignsInByTheDeviceFlowAndDisconnectsWithoutRevoking)
{
    int revoked = 0;
    const auto auth = controller({}, {.revokeGitHubToken = [&](const QString&) { ++revoked; }, .forgetWebSignIn = {}});
    EXPECT_EQ(auth->phase(), GitLabPhase(AuthController::Disconnected{}));

    // The token the flow hands out is the one the fixture has registered for octo, so the login
    // that follows succeeds.
    flow.approve(QStringLiteral("t-gl"));
    auth->beginSignIn();
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthController::Connected>(auth->phase()); }));
    EXPECT_EQ(auth->phase(), GitLabPhase(AuthController::Connected{QStringLiteral("octo")}));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("t-gl"));
    EXPECT_EQ(auth->freshGrant(), (AuthController::Grant{QStringLiteral("t-gl"), std::nullopt}));
    EXPECT_EQ(flow.requests().front().form().value(QStringLiteral("scope")), QStringLiteral("api"));
    // The latest REST request already carries the token that was just saved.
    EXPECT_EQ(gitlab.requests().back().headers.value("authorization"), "Bearer t-gl");

    auth->disconnect();
    EXPECT_EQ(auth->phase(), GitLabPhase(AuthController::Disconnected{}));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), std::nullopt);
    EXPECT_TRUE(auth->otherLogins().isEmpty());
    // A positive barrier before looking for a revocation that must not come.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(waitUntil([&] { return turned; }));
    EXPECT_EQ(revoked, 0);
}

TEST_F(GitLabSignIn, RecheckRenewsARefusedTokenAndDropsItOnlyWhenNothingCanRenewIt)
{
    gitlab.addToken(QStringLiteral("t-fresh"), QStringLiteral("octo"));
    const QString rejected = QStringLiteral(
        "GitLab no longer accepts this computer's sign-in — it expired or was revoked. Connect again for a fresh one.");
    const QString gone =
        QStringLiteral("GitLab's connection through Tavrin is gone, so this computer's token can't be renewed. "
                       "Connect again.");
    const struct {
        const char* name;
        // Empty means the client has no renewal at all, which is not the same as a renewal that
        // answers with an error.
        std::optional<Forge::Result<QString>> renewal;
        GitLabPhase phase;
        // The token goes when the server or the account has refused for good. An account that
        // cannot be reached proves nothing about the token, so t-expired stays and the phase
        // remains connected.
        std::optional<QString> tokenAfter;
    } cases[] = {
        {"no renewal", std::nullopt, AuthController::Failed{rejected}, std::nullopt},
        {"renewed", QStringLiteral("t-fresh"), AuthController::Connected{}, QStringLiteral("t-fresh")},
        {"renewed but refused", QStringLiteral("t-other"), AuthController::Failed{rejected}, std::nullopt},
        {"account refuses", std::unexpected(ClientError::renewalRefused(404, std::nullopt)),
         AuthController::Failed{gone}, std::nullopt},
        {"account offline", std::unexpected(ClientError::of(ClientError::Kind::offline)), AuthController::Connected{},
         QStringLiteral("t-expired")},
    };
    for (const auto& [name, renewal, phase, tokenAfter] : cases) {
        // The row before may have removed or replaced the token, and the new controller reads it
        // as soon as it is made.
        ASSERT_TRUE(
            WaitingTokens::save(store, QStringLiteral("t-expired"), TokenStore::accessTokenAccount(Provider::gitlab)));
        const auto auth = controller(renewal ? renewingWith(*renewal) : GitLabClient::Renewal{});
        recheck(*auth);
        EXPECT_EQ(auth->phase(), phase) << name;
        EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), tokenAfter) << name;
    }
}

// Two owners of forge services in one process, as two app groups or a test
// beside the app: each one's GitLab renewal and sign-out reach its own
// account and browser, never the other's.
TEST_F(GitLabSignIn, EachOwnersServicesRenewAndSignOutThroughTheirOwnLinks)
{
    defaults.setString(DefaultsKeys::gitlabBaseURL, gitlab.baseAddress().toString());
    struct Owner {
        QString fresh;
        int renewals = 0;
        QList<Provider> signedOut;
    };
    // The links keep references to these two elements. The array never moves them, and being
    // declared before the services it also outlives them.
    Owner owners[] = {{.fresh = QStringLiteral("t-first")}, {.fresh = QStringLiteral("t-second")}};
    const auto linksOf = [](Owner& owner) {
        return ForgeServices::AccountLinks{
            .signOut = {.revokeGitHubToken = {},
                        .forgetWebSignIn = [&owner](Provider provider) { owner.signedOut.append(provider); }},
            .gitLabRenewal =
                [&owner](const QObject* context, Forge::Done<QString> done) {
                    ++owner.renewals;
                    QTimer::singleShot(0, context, [fresh = owner.fresh, done] { done(fresh); });
                },
        };
    };
    // Both share the settings, the transport and the store; only the links differ, so a mix-up
    // could come from nowhere else.
    ForgeServices first(defaults, transport, store, linksOf(owners[0]));
    ForgeServices second(defaults, transport, store, linksOf(owners[1]));
    ForgeServices* services[] = {&first, &second};

    // Each turn puts t-expired back into the shared store, so the login meets a 401 and has to use
    // that owner's renewal.
    for (int at = 0; at < 2; ++at) {
        gitlab.addToken(owners[at].fresh, QStringLiteral("octo"));
        ASSERT_TRUE(
            WaitingTokens::save(store, QStringLiteral("t-expired"), TokenStore::accessTokenAccount(Provider::gitlab)));
        const auto login = call<std::optional<QString>>([&](const QObject* context, auto done) {
            services[at]->forge(Provider::gitlab)->login(context, std::move(done));
        });
        EXPECT_EQ(login.value_or(std::nullopt), QStringLiteral("octo")) << at;
        EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), owners[at].fresh) << at;
        EXPECT_EQ(owners[at].renewals, 1) << at;
        // In the first turn the other owner has not renewed yet. In the second it still has the
        // single renewal from its own turn.
        EXPECT_EQ(owners[1 - at].renewals, at == 0 ? 0 : 1) << at;
    }
    for (int at = 0; at < 2; ++at) {
        // The first disconnect already clears the shared token, and the second must call its own
        // hook all the same.
        services[at]->auth().controller(Provider::gitlab).disconnect();
        ASSERT_TRUE(waitUntil([&] { return !owners[at].signedOut.isEmpty(); })) << at;
        EXPECT_EQ(owners[at].signedOut, QList<Provider>{Provider::gitlab}) << at;
        // The size equals the turn: none at 0, and at 1 the first owner's single entry from
        // before.
        EXPECT_EQ(owners[1 - at].signedOut.size(), at) << at;
    }
}

} // namespace
