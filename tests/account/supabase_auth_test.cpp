#include "account_fixture.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/waiting_tokens.h"

#include <QDateTime>
#include <QTemporaryDir>

using Kind = SupabaseAuth::Phase::Kind;
using namespace Qt::StringLiterals;

namespace {

const QString sessionEnded =
    QStringLiteral("Your Tavrin session ended — sign in again. Nothing on this computer was changed.");

} // namespace

TEST_F(AccountFixture, SignInKeepsTheRefreshTokenOnlyInTheKeychain)
{
    auto auth = signedIn();
    EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = Kind::signedIn, .email = QString::fromLatin1(email)}));
    EXPECT_EQ(auth->userID(), QString::fromLatin1(userID));
    ASSERT_TRUE(auth->accessToken());
    EXPECT_EQ(auth->expiresAt(), now.addSecs(3600));
    const std::optional<QString> refresh = storedRefreshToken();
    ASSERT_TRUE(refresh);
    // The password and the tokens went in bodies and headers only.
    for (const auto& request : standIn->requests()) {
        EXPECT_FALSE(request.target.contains(refresh->toUtf8()));
        EXPECT_FALSE(request.target.contains("hunter2"));
    }

    auth->signOut();
    EXPECT_EQ(auth->phase().kind, Kind::signedOut);
    EXPECT_FALSE(storedRefreshToken());
    EXPECT_EQ(bearer(*auth).error().kind, SupabaseError::Kind::notSignedIn);
}

TEST_F(AccountFixture, AFailedSignInShowsTheBackendsReason)
{
    auto auth = makeAuth();
    auth->signIn(QString::fromLatin1(email), QStringLiteral("wrong"));
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::failed; }));
    EXPECT_EQ(auth->phase().message, QStringLiteral("That email and password do not match an account."));
    EXPECT_FALSE(storedRefreshToken());
}

TEST_F(AccountFixture, StartUpWithAStoredTokenRenewsOnFirstUse)
{
    (void)WaitingTokens::save(TokenStore(keychain), QString::fromLatin1(standIn->refreshToken(userID)),
                              SupabaseAuth::refreshTokenItem.toString());
    auto auth = makeAuth(QStringLiteral("remembered@example.com"));
    // The keychain is asked without waiting: until it answers the session
    // is being signed in.
    EXPECT_EQ(auth->phase().kind, Kind::signingIn);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind != Kind::signingIn; }));
    EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = Kind::signedIn, .email = QStringLiteral("remembered@example.com")}));
    EXPECT_FALSE(auth->accessToken());
    EXPECT_TRUE(standIn->requests().isEmpty());
    const auto token = bearer(*auth);
    ASSERT_TRUE(token) << token.error().errorDescription().toStdString();
    EXPECT_EQ(standIn->renewals(), 1);
    EXPECT_EQ(auth->userID(), QString::fromLatin1(userID));
}

// Fifty callers at expiry share one renewal and get the same token.
TEST_F(AccountFixture, ConcurrentCallersShareOneRenewal)
{
    auto auth = signedIn();
    now = now.addSecs(3600 - 60);
    QObject context;
    QList<std::expected<QString, SupabaseError>> answers;
    for (int i = 0; i < 50; ++i)
        auth->bearerToken(&context, [&](std::expected<QString, SupabaseError> token) { answers.append(token); });
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 50; }));
    EXPECT_EQ(standIn->renewals(), 1);
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, *auth->accessToken());
    }
}

TEST_F(AccountFixture, ATokenIsRenewedWithSixtySecondsLeftAndReusedWithSixtyOne)
{
    auto auth = signedIn();
    const QString first = *auth->accessToken();
    now = now.addSecs(3600 - 61);
    EXPECT_EQ(bearer(*auth).value_or(QString()), first);
    EXPECT_EQ(standIn->renewals(), 0);
    now = now.addSecs(1);
    ASSERT_TRUE(bearer(*auth));
    EXPECT_EQ(standIn->renewals(), 1);
}

// The backend's clock ten minutes off ours changes nothing: lifetimes count
// from our clock.
TEST_F(AccountFixture, ClockSkewNeitherExpiresNorRenewsEarly)
{
    for (const qint64 skew : {600, -600}) {
        standIn->setClockSkew(skew);
        auto auth = signedIn();
        const int renewals = standIn->renewals();
        EXPECT_EQ(bearer(*auth).value_or(QString()), auth->accessToken().value_or(u"none"_s));
        EXPECT_EQ(standIn->renewals(), renewals);
        TavrinClient client(*auth, transport);
        const auto rows = await<QJsonArray>([&](QObject* context, auto done) {
            client.fetchRowsOnce(QStringLiteral("tavrin_projects"), *auth->accessToken(), context, done);
        });
        EXPECT_TRUE(rows) << rows.error().errorDescription().toStdString();
        auth->signOut();
    }
}

// Only a refusal of the renewal by the backend ends the session; rate limits,
// server errors and broken or missing answers leave it for the next try.
TEST_F(AccountFixture, OnlyARefusedRenewalEndsTheSession)
{
    struct Case {
        std::optional<AccountStandIn::Fault> fault;
        SupabaseError::Kind kind;
        QString text;
        bool ends;
    };
    const QList<Case> cases{
        {std::nullopt, SupabaseError::Kind::rejected,
         QStringLiteral("Supabase replied 400: Invalid Refresh Token: Refresh Token Not Found"), true},
        {AccountStandIn::Fault::tooManyRequests, SupabaseError::Kind::rejected,
         QStringLiteral("Too many attempts. Waiting a minute is the fix."), false},
        {AccountStandIn::Fault::serverError, SupabaseError::Kind::rejected,
         QStringLiteral("Supabase replied 503: The service is unavailable, try again later"), false},
        {AccountStandIn::Fault::htmlPage, SupabaseError::Kind::rejected, QStringLiteral("Supabase replied 502."), false},
        {AccountStandIn::Fault::closeMidBody, SupabaseError::Kind::transport, {}, false},
        {AccountStandIn::Fault::hang, SupabaseError::Kind::transport, {}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        // A refresh token the backend no longer honours, or a good one and a fault.
        const QByteArray stored = test.fault ? standIn->refreshToken(userID) : QByteArray("revoked-long-ago");
        (void)WaitingTokens::save(TokenStore(keychain), QString::fromLatin1(stored),
                                  SupabaseAuth::refreshTokenItem.toString());
        if (test.fault)
            standIn->inject("/auth/v1/token", *test.fault);
        auto auth = makeAuth(QString::fromLatin1(email));
        const auto token = bearer(*auth);
        ASSERT_FALSE(token);
        EXPECT_EQ(token.error().kind, test.kind);
        if (!test.text.isEmpty()) {
            EXPECT_EQ(token.error().errorDescription(), test.text);
        }
        EXPECT_FALSE(token.error().errorDescription().contains(QString::fromLatin1(stored)));
        // What a screen shows for the failure: the session's ending in the
        // app's words, or the failure's own sentence.
        EXPECT_EQ(auth->explain(token.error()), test.ends ? sessionEnded : token.error().errorDescription());
        if (test.ends) {
            EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = Kind::failed, .message = sessionEnded}));
            EXPECT_FALSE(storedRefreshToken());
        } else {
            EXPECT_EQ(auth->phase().kind, Kind::signedIn);
            EXPECT_EQ(storedRefreshToken(), QString::fromLatin1(stored));
            // The next call tries again, and the good token still works.
            EXPECT_TRUE(bearer(*auth));
        }
    }
}

TEST_F(AccountFixture, TheSecondFactorHoldsTheSessionUntilTheCodeIsRight)
{
    const AccountStandIn::Factor factor = standIn->addTotpFactor(userID);
    auto auth = signedIn();
    EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = Kind::needsCode, .email = QString::fromLatin1(email)}));
    const qsizetype before = standIn->requests().size();
    EXPECT_EQ(bearer(*auth).error().kind, SupabaseError::Kind::needsCode);
    EXPECT_EQ(standIn->requests().size(), before);

    const auto verify = [&](const QString& typed) {
        return await<void>([&](QObject* context, auto done) { auth->verifyCode(typed, context, done); });
    };
    const QByteArray right = SignedTokens::totpCode(factor.secret, QDateTime::currentSecsSinceEpoch());
    const QString wrong = right == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
    const auto refused = verify(wrong);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().errorDescription(), QStringLiteral("That code didn't work. Try the one your app shows now."));
    EXPECT_EQ(auth->phase().kind, Kind::needsCode);
    EXPECT_FALSE(auth->isVerifying());

    // Blanks and dashes between the digit groups are dropped.
    const auto accepted = verify(QString::fromLatin1(right.first(3) + " - " + right.sliced(3)));
    ASSERT_TRUE(accepted) << accepted.error().errorDescription().toStdString();
    EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = Kind::signedIn, .email = QString::fromLatin1(email)}));
    EXPECT_EQ(SupabaseAuth::assuranceLevel(*auth->accessToken()), QStringLiteral("aal2"));
    EXPECT_TRUE(bearer(*auth));
}

TEST_F(AccountFixture, AnAddressThatWouldLeakTokensIsNoBackend)
{
    struct Case {
        const char* address;
        bool taken;
    };
    for (const Case& test : {Case{"https://account.example.com/", true}, Case{"http://127.0.0.1:5431/", true},
                             Case{"http://[::1]:80/", true}, Case{"http://account.example.com/", false},
                             Case{"ftp://account.example.com/", false}, Case{"https://x.example.com/?k=v", false},
                             Case{"not an address", false}}) {
        const QTemporaryDir folder;
        Defaults defaults(folder.filePath(QStringLiteral("settings.ini")));
        defaults.setString(DefaultsKeys::supabaseURL, QString::fromLatin1(test.address));
        EXPECT_EQ(BackendConfig::fromSettings(defaults).baseURL.has_value(), test.taken) << test.address;
    }
    SupabaseAuth auth(BackendConfig{}, TokenStore(keychain), transport, std::nullopt);
    auth.signIn(QString::fromLatin1(email), QString::fromLatin1(password));
    ASSERT_TRUE(waitUntil([&] { return auth.phase().kind == Kind::failed; }));
    EXPECT_EQ(auth.phase().message, QStringLiteral("No Supabase project is set, so there is nowhere to sync to."));
}

// Told by another client that a code is needed, the check reads the user's
// factors first, and finds there is nothing to ask when none is verified.
TEST_F(AccountFixture, ACodeAskedForByAnotherClientReadsTheFactorsFirst)
{
    auto auth = signedIn();
    const auto needsCode = SupabaseAuth::Phase{.kind = Kind::needsCode, .email = QString::fromLatin1(email)};
    const auto verify = [&](const QString& typed) {
        return await<void>([&](QObject* context, auto done) { auth->verifyCode(typed, context, done); });
    };
    const auto challenges = [&] {
        return std::ranges::count_if(standIn->requests(), [](const auto& r) { return r.target.endsWith("/challenge"); });
    };
    standIn->addTotpFactor(userID, AccountStandIn::FactorStatus::unverified);
    auth->setPhase(needsCode);
    ASSERT_TRUE(verify(QStringLiteral("123456")));
    EXPECT_EQ(auth->phase(), (SupabaseAuth::Phase{.kind = Kind::signedIn, .email = QString::fromLatin1(email)}));
    EXPECT_EQ(challenges(), 0);

    const AccountStandIn::Factor factor = standIn->addTotpFactor(userID);
    auth->setPhase(needsCode);
    ASSERT_TRUE(verify(QString::fromLatin1(SignedTokens::totpCode(factor.secret, QDateTime::currentSecsSinceEpoch()))));
    EXPECT_EQ(challenges(), 1);
    EXPECT_EQ(auth->phase().kind, Kind::signedIn);
}

// The backend carries out a renewal whose reply never arrives; the app, still
// holding the token it renewed with, retries after 15 seconds offline and
// gets the session's current token instead of losing the session.
TEST_F(AccountFixture, ARenewalWhoseReplyWasLostIsRetriedAfterBeingOffline)
{
    auto auth = signedIn();
    const QString sentWith = storedRefreshToken().value_or(QString());
    now = now.addSecs(3600 - 60);
    standIn->inject("/auth/v1/token", AccountStandIn::Fault::lostReply);
    const auto lost = bearer(*auth);
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error().kind, SupabaseError::Kind::transport);
    EXPECT_EQ(standIn->renewals(), 1);

    standIn->cutOff();
    const auto offline = bearer(*auth);
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().kind, SupabaseError::Kind::transport);
    now = now.addSecs(15);
    standIn->setClockSkew(15);
    ASSERT_TRUE(standIn->reconnect());

    const auto token = bearer(*auth);
    ASSERT_TRUE(token) << token.error().errorDescription().toStdString();
    EXPECT_EQ(auth->phase().kind, Kind::signedIn);
    const QString current = storedRefreshToken().value_or(QString());
    EXPECT_NE(current, sentWith);
    // The session goes on from the token it was given.
    now = now.addSecs(3600);
    ASSERT_TRUE(bearer(*auth));
    EXPECT_EQ(auth->phase().kind, Kind::signedIn);
    EXPECT_NE(storedRefreshToken(), current);
}

TEST_F(AccountFixture, AnImmediateRenewalRefusedLeavesTheSessionAlone)
{
    auto auth = signedIn();
    const auto refresh = [&] {
        return await<std::pair<QString, QString>>([&](QObject* context, auto done) { auth->refresh(context, done); });
    };
    const auto renewed = refresh();
    ASSERT_TRUE(renewed);
    EXPECT_EQ(storedRefreshToken(), renewed->second);

    (void)WaitingTokens::save(TokenStore(keychain), QStringLiteral("revoked-long-ago"),
                              SupabaseAuth::refreshTokenItem.toString());
    const auto refused = refresh();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 400);
    EXPECT_EQ(auth->phase().kind, Kind::signedIn);
    EXPECT_EQ(storedRefreshToken(), QStringLiteral("revoked-long-ago"));
}

// A renewal answered after the user signed out does not bring the session back.
TEST_F(AccountFixture, ARenewalAnsweredAfterSignOutIsDropped)
{
    (void)WaitingTokens::save(TokenStore(keychain), QString::fromLatin1(standIn->refreshToken(userID)),
                              SupabaseAuth::refreshTokenItem.toString());
    auto auth = makeAuth(QString::fromLatin1(email));
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == Kind::signedIn; }));
    std::optional<std::expected<QString, SupabaseError>> answer;
    QObject context;
    auth->bearerToken(&context, [&](std::expected<QString, SupabaseError> token) { answer = token; });
    // Nothing has been answered yet: the event loop has not run.
    auth->signOut();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(standIn->renewals(), 1);
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().kind, SupabaseError::Kind::notSignedIn);
    EXPECT_EQ(auth->phase().kind, Kind::signedOut);
    EXPECT_FALSE(auth->accessToken());
    EXPECT_FALSE(storedRefreshToken());
}
