// A keychain that never answers, as one whose unlock prompt nobody answers:
// the forges' calls return at once and wait for their tokens without holding
// the thread that made them. These tests run as forge_silent_keychain.

#include "forge/forge_services.h"
#include "forge/gitlab_client.h"
#include "forge/token_store.h"
#include "model/remote_source.h"
#include "platform/http_transport.h"
#include "support/gitlab_stand_in.h"
#include "support/silent_keychain.h"
#include "support/wait_until.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SilentKeychain : public SilentKeychainTest {
protected:
    HTTPTransport transport;
};

// Every provider's forge as the app's services make it, GitHub's router over
// its further logins included.
TEST_F(SilentKeychain, AForgeCallReturnsAtOnceAndWaitsForItsToken)
{
    ForgeServices services(defaults, transport, TokenStore::standard());
    QObject context;
    for (const Provider provider : {Provider::github, Provider::gitlab}) {
        bool answered = false;
        services.forge(provider)->login(&context, [&](const Forge::Result<std::optional<QString>>&) { answered = true; });
        EXPECT_FALSE(answered) << rawText(provider).toStdString();
        // The keychain has been reached, and the call still waits for it.
        EXPECT_TRUE(waitUntil([&] { return keychain->calls() > 0; }));
        EXPECT_FALSE(answered) << rawText(provider).toStdString();
    }
}

// A push asks for the token of the login that reaches the repository, and
// waits for it without holding the thread.
TEST_F(SilentKeychain, APushAsksForItsTokenWithoutWaiting)
{
    const ForgeServices services(defaults, transport, TokenStore::standard());
    QObject context;
    const RemoteSource remote(u"acme"_s, u"shop"_s, QString(), Provider::github);
    bool answered = false;
    services.pushTokens(&remote, &context, [&](const QStringList&) { answered = true; });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(waitUntil([&] { return keychain->calls() > 0; }));
    EXPECT_FALSE(answered);
}

// A refused GitLab token is renewed and the request sent again at once: the
// renewed token goes to the keychain without waiting for it.
TEST_F(SilentKeychain, ARenewedGitLabTokenIsUsedWithoutWaitingForItsSave)
{
    GitLabStandIn gitlab;
    gitlab.addToken(u"glpat-fresh"_s, u"tanuki"_s);
    const GitLabClient client(transport, TokenStore::known(u"glpat-stale"_s), gitlab.baseAddress(),
                              TokenStore::standard(),
                              [](const QObject*, const Forge::Done<QString>& done) { done(u"glpat-fresh"_s); });
    QObject context;
    std::optional<Forge::Result<std::optional<QString>>> login;
    client.login(&context, [&](Forge::Result<std::optional<QString>> answer) { login = std::move(answer); });
    ASSERT_TRUE(waitUntil([&] { return login.has_value(); })) << "the repeat waited for the keychain";
    ASSERT_TRUE(*login) << login->error().message().toStdString();
    EXPECT_EQ(**login, std::optional(u"tanuki"_s));
}

} // namespace
