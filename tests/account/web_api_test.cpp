#include "account_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using Fault = AccountStandIn::Fault;

class WebApiTest : public SignedInAccount {
protected:
    std::expected<void, SupabaseError> revoke(const QString& token = u"gho_revoked"_s)
    {
        return run<void>([&](TavrinClient& client, QObject* context, auto done) { client.revokeGitHubToken(token, context, done); });
    }

    std::expected<void, SupabaseError> contact(std::optional<TavrinClient::Sender> sender)
    {
        return run<void>([&](TavrinClient& client, QObject* context, auto done) {
            client.contact(u"bug"_s, u"The board froze"_s, u"mac: Help ▸ Report a Bug"_s, sender, context, done);
        });
    }
};

TEST_F(WebApiTest, APostCarriesTheBearerAndLeavesAbsentValuesOut)
{
    ASSERT_TRUE(run<void>([](TavrinClient& client, QObject* context, auto done) {
        client.registerGitLab(u"glpat-secret"_s, std::nullopt, context, done);
    }));
    const auto sent = requestsTo("/api/auth/gitlab/register");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].headers.value("authorization"), "Bearer " + auth->accessToken()->toUtf8());
    EXPECT_EQ(sent[0].headers.value("content-type"), "application/json");
    EXPECT_FALSE(sent[0].headers.contains("apikey"));
    EXPECT_EQ(bodiesTo("/api/auth/gitlab/register")[0], QJsonValue(QJsonObject{{u"access_token"_s, u"glpat-secret"_s}}));
    // The forge token travels in the body only.
    EXPECT_FALSE(sent[0].target.contains("glpat"));
}

TEST_F(WebApiTest, RefusalsReadAsTheirCase)
{
    struct Case {
        const char* what;
        Fault fault;
        int status;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"a server error without an error member", Fault::serverError, 503, std::nullopt},
        {"a proxy's HTML page", Fault::htmlPage, 502, std::nullopt},
        {"a rate limit is no account refusal", Fault::tooManyRequests, 429, std::nullopt},
    };
    for (const Case& test : cases) {
        standIn->inject("/api/github/revoke-token", test.fault);
        const auto revoked = revoke();
        ASSERT_FALSE(revoked) << test.what;
        EXPECT_EQ(revoked.error().kind, SupabaseError::Kind::rejected) << test.what;
        EXPECT_EQ(revoked.error().status, test.status) << test.what;
        EXPECT_EQ(revoked.error().message, test.message) << test.what;
    }
    // A refusal with an error member carries it.
    const auto missing = run<void>([](TavrinClient& client, QObject* context, auto done) {
        client.registerGitLab(QString(), u"refresh"_s, context, done);
    });
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().status, 400);
    EXPECT_EQ(missing.error().message, u"access_token is required"_s);

    standIn->inject("/api/github/revoke-token", Fault::closeMidBody);
    const auto cut = revoke();
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, SupabaseError::Kind::transport);
}

TEST_F(WebApiTest, TheMissingSecondFactorMovesTheSessionToTheCode)
{
    // The account asks for a code from now on; the session's token has none.
    standIn->addTotpFactor(userID);
    const auto revoked = revoke();
    ASSERT_FALSE(revoked);
    EXPECT_EQ(revoked.error().kind, SupabaseError::Kind::needsCode);
    EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = SupabaseAuth::Phase::Kind::needsCode,
                                                  .email = QString::fromLatin1(email), .message = {}}));
}

TEST_F(WebApiTest, AnyOther401IsTheRefusedTokenAndLeavesThePhase)
{
    // The web API's clock is past the token's end while ours is not.
    standIn->setClockSkew(2 * 3600);
    const auto revoked = revoke();
    ASSERT_FALSE(revoked);
    EXPECT_EQ(revoked.error().kind, SupabaseError::Kind::account);
    EXPECT_EQ(revoked.error().account->kind, TavrinError::Kind::rejectedToken);
    EXPECT_EQ(auth->phase().kind, SupabaseAuth::Phase::Kind::signedIn);
}

TEST_F(WebApiTest, AGetHandsBackAnyStatus)
{
    const auto reply = run<TavrinClient::WebReply>([&](TavrinClient& client, QObject* context, auto done) {
        client.get(*client.siteAddress(u"api/nowhere"_s), *auth->accessToken(), std::chrono::seconds(30), context, done);
    });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->body, R"({"error":"Not found"})");
    EXPECT_FALSE(requestsTo("/api/nowhere")[0].headers.contains("content-type"));

    // Only a request without an answer fails: one that hangs past its time.
    standIn->inject("/api/nowhere", Fault::hang);
    const auto hung = run<TavrinClient::WebReply>([&](TavrinClient& client, QObject* context, auto done) {
        client.get(*client.siteAddress(u"api/nowhere"_s), *auth->accessToken(), std::chrono::seconds(1), context, done);
    });
    ASSERT_FALSE(hung);
    EXPECT_EQ(hung.error().kind, SupabaseError::Kind::transport);
}

TEST_F(WebApiTest, AContactMessageWithASenderNeedsNoSession)
{
    auth->signOut();
    ASSERT_FALSE(contact(std::nullopt));
    EXPECT_TRUE(requestsTo("/api/contact").isEmpty()) << "no message goes without a token or a sender";

    ASSERT_TRUE(contact(TavrinClient::Sender{u"Ada"_s, u"ada@example.com"_s}));
    const auto sent = requestsTo("/api/contact");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].headers.contains("authorization"));
    EXPECT_EQ(bodiesTo("/api/contact")[0].toObject().value(u"email"_s), u"ada@example.com"_s);

    // The service takes three messages every ten minutes.
    ASSERT_TRUE(contact(TavrinClient::Sender{u"Ada"_s, u"ada@example.com"_s}));
    ASSERT_TRUE(contact(TavrinClient::Sender{u"Ada"_s, u"ada@example.com"_s}));
    const auto fourth = contact(TavrinClient::Sender{u"Ada"_s, u"ada@example.com"_s});
    ASSERT_FALSE(fourth);
    EXPECT_EQ(fourth.error().errorDescription(),
              u"Tavrin takes three messages every ten minutes. Try again in a few minutes."_s);
}

} // namespace
