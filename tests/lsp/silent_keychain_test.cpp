// A keychain that never answers, as one whose unlock prompt nobody answers:
// the language tools' answers are checked and stored without holding the
// interface thread. The process's session bus is the silent one's, so these
// tests run as an entry of their own (lsp_silent_keychain) in a session
// without a real Secret Service, which sets TAVRIN_SILENT_KEYCHAIN; elsewhere
// they are skipped.

#include "lsp/language_trust.h"
#include "platform/defaults.h"
#include "platform/signed_grants.h"
#include "support/silent_secret_service.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SilentKeychain : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("TAVRIN_SILENT_KEYCHAIN"))
            GTEST_SKIP() << "runs as the lsp_silent_keychain test";
        const std::expected<SilentSecretService*, QString> bus = SilentSecretService::onSessionBus();
        ASSERT_TRUE(bus) << bus.error().toStdString();
        keychain = *bus;
    }

    SilentSecretService* keychain = nullptr;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
};

// As the app makes them: one set of grants over the standard keychain, and the
// trust a window reads through it. A check that waited for the keychain would
// hold the interface for minutes and then ask the user again.
TEST_F(SilentKeychain, AnAnswerIsNeitherWaitedForNorAskedAgainAndOneGivenIsNotStoredUnsigned)
{
    const int before = keychain->calls();
    SignedGrants grants{Keychain()};
    const LanguageTrust trust(defaults, grants);
    EXPECT_TRUE(waitUntil([&] { return keychain->calls() > before; })) << "the signing key was never asked for";

    EXPECT_EQ(trust.answer(u"/src/app"_s), LanguageTrust::Answer::waiting);
    EXPECT_EQ(trust.trust(u"/src/app"_s), RepositoryTrust::notTrusted);
    EXPECT_TRUE(trust.set(LanguageTrust::Answer::allowed, u"/src/app"_s));
    EXPECT_FALSE(defaults.contains(LanguageTrust::key));
    EXPECT_EQ(trust.answer(u"/src/app"_s), LanguageTrust::Answer::waiting);
}

} // namespace
