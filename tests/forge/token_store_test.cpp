#include "forge/token_store.h"

#include "support/secret_service_test.h"

#include <gtest/gtest.h>

namespace {

class TokenStoreTest : public SecretServiceTest {
protected:
    Keychain former = freshKeychain();
};

TEST_F(TokenStoreTest, SavesReplacesReadsAndRemovesEachProvidersToken)
{
    const TokenStore store(keychain);
    EXPECT_EQ(store.accessToken(Provider::github), std::nullopt);

    ASSERT_TRUE(store.save(QStringLiteral("gho_first"), TokenStore::accessTokenAccount(Provider::github)));
    ASSERT_TRUE(store.save(QStringLiteral("gho_second"), TokenStore::accessTokenAccount(Provider::github)));
    ASSERT_TRUE(store.save(QStringLiteral("glpat-ü"), QStringLiteral("gitlab-access-token")));
    ASSERT_TRUE(store.save(QStringLiteral("gho_zeta"), TokenStore::loginAccount(QStringLiteral("zeta"))));
    EXPECT_EQ(store.accessToken(Provider::github), QStringLiteral("gho_second"));
    EXPECT_EQ(store.accessToken(Provider::gitlab), QStringLiteral("glpat-ü"));
    EXPECT_EQ(store.loginToken(QStringLiteral("zeta")), QStringLiteral("gho_zeta"));
    EXPECT_EQ(keychain.read(QStringLiteral("github-login:zeta")).value(), "gho_zeta");

    EXPECT_TRUE(store.remove(Provider::github));
    EXPECT_EQ(store.accessToken(Provider::github), std::nullopt);
    EXPECT_TRUE(store.remove(Provider::github));
    EXPECT_EQ(store.accessToken(Provider::gitlab), QStringLiteral("glpat-ü"));
}

TEST_F(TokenStoreTest, MovesAnItemFromTheFormerServiceOnItsFirstRead)
{
    const QString account = TokenStore::accessTokenAccount(Provider::github);
    ASSERT_TRUE(former.write(account, "gho_old"));

    // Without a former service, as under the test host, nothing moves.
    EXPECT_EQ(TokenStore(keychain).accessToken(Provider::github), std::nullopt);
    EXPECT_TRUE(former.read(account).has_value());

    const TokenStore store(keychain, former);
    EXPECT_EQ(store.accessToken(Provider::github), QStringLiteral("gho_old"));
    EXPECT_EQ(keychain.read(account).value(), "gho_old");
    EXPECT_EQ(former.read(account).error().kind(), KeychainError::Kind::notFound);
}

} // namespace
