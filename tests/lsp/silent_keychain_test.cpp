// A keychain that never answers, as one whose unlock prompt nobody answers:
// the language tools' answers are checked and stored without holding the
// interface thread. These tests run as lsp_silent_keychain.

#include "lsp/language_trust.h"
#include "platform/signed_grants.h"
#include "support/silent_keychain.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using SilentKeychain = SilentKeychainTest;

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
