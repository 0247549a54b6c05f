#include "forge/auth_controller.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include "gitlab_fixture.h"
#include "support/device_flow_stand_in.h"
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
    void TearDown() override
    {
        AuthController::revokeGitHubToken = nullptr;
        GitLabFixture::TearDown();
    }

    std::unique_ptr<AuthController> controller()
    {
        auto made = std::make_unique<AuthController>(
            Provider::gitlab, std::nullopt,
            std::make_shared<GitLabClient>(transport, GitLabClient::savedToken(store), gitlab.baseAddress(), store),
            transport, defaults, store, AuthController::ClientMaker{});
        // The keychain answers later; the tests start from its answer.
        EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<AuthController::ReadingToken>(made->phase()); }));
        return made;
    }
    void recheck(AuthController& auth)
    {
        bool done = false;
        auth.recheckSavedToken([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    void renewWith(Forge::Result<QString> fresh)
    {
        GitLabClient::tokenRenewal = [fresh](const QObject* context, Forge::Done<QString> done) {
            QTimer::singleShot(0, context, [fresh, done] { done(fresh); });
        };
    }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
    DeviceFlowStandIn flow{DeviceFlowStandIn::Forge::gitlab, QStringLiteral("gl-client"), 0};
};

TEST_F(GitLabSignIn, SignsInByTheDeviceFlowAndDisconnectsWithoutRevoking)
{
    int revoked = 0;
    AuthController::revokeGitHubToken = [&](const QString&) { ++revoked; };
    const auto auth = controller();
    EXPECT_EQ(auth->phase(), GitLabPhase(AuthController::Disconnected{}));

    flow.approve(QStringLiteral("t-gl"));
    auth->beginSignIn();
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthController::Connected>(auth->phase()); }));
    EXPECT_EQ(auth->phase(), GitLabPhase(AuthController::Connected{QStringLiteral("octo")}));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), QStringLiteral("t-gl"));
    EXPECT_EQ(auth->freshGrant(), (AuthController::Grant{QStringLiteral("t-gl"), std::nullopt}));
    EXPECT_EQ(flow.requests().front().form().value(QStringLiteral("scope")), QStringLiteral("api"));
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
        std::optional<Forge::Result<QString>> renewal;
        GitLabPhase phase;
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
        ASSERT_TRUE(
            WaitingTokens::save(store, QStringLiteral("t-expired"), TokenStore::accessTokenAccount(Provider::gitlab)));
        GitLabClient::tokenRenewal = nullptr;
        if (renewal)
            renewWith(*renewal);
        const auto auth = controller();
        recheck(*auth);
        EXPECT_EQ(auth->phase(), phase) << name;
        EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), tokenAfter) << name;
    }
}

} // namespace
