#include "forge/authorized_request.h"

#include "gitlab_fixture.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"

#include <QList>
#include <QObject>

#include <gtest/gtest.h>

namespace {

enum class CancelAt { never, tokenLookUp, renewal };

// Requests for the stand-in's "/user" whose token look-ups and renewals the
// test answers by hand.
class AuthorizedRequestTest : public GitLabFixture {
protected:
    AuthorizedRequestTest() { gitlab.addToken(QStringLiteral("t-fresh"), QStringLiteral("octo")); }

    RecipeRun start(bool& answered)
    {
        return AuthorizedRequest::start(
            {.transport = transport,
             .token = [this](const QObject*, TokenStore::LookupDone done) { lookUps.append(std::move(done)); },
             .build =
                 [this](const QString& token) {
                     return GitLabClient::getRequest(QUrl(gitlab.baseAddress().toString() + QStringLiteral("/api/v4/user")),
                                                     token);
                 },
             .judge = GitLabClient::checkStatus,
             .forge = Provider::gitlab,
             .renewal = renewal,
             .store = store},
            &caller, [&answered](const Forge::Result<HTTPTransport::Response>&) { answered = true; });
    }

    QObject caller;
    QList<TokenStore::LookupDone> lookUps;
    QList<Forge::Done<QString>> renewals;
    AuthorizedRequest::Renewal renewal = [this](const QObject*, Forge::Done<QString> done) {
        renewals.append(std::move(done));
    };
};

// A request cancelled while a step waits sends nothing after that, keeps no
// token and answers no one, whatever the step then hears; a later request on
// the same context is answered.
TEST_F(AuthorizedRequestTest, CancelledRequestRunsNoLaterStep)
{
    const struct {
        const char* name;
        CancelAt cancelAt;
        qsizetype sent;
        bool answered;
        std::optional<QString> kept;
    } cases[] = {
        {"cancelled while the token is looked up", CancelAt::tokenLookUp, 0, false, std::nullopt},
        {"cancelled while the token is renewed", CancelAt::renewal, 1, false, std::nullopt},
        // Last, as it keeps the fresh token.
        {"not cancelled: renewed and sent again", CancelAt::never, 2, true, QStringLiteral("t-fresh")},
    };
    for (const auto& c : cases) {
        const qsizetype before = gitlab.requests().size();
        bool answered = false;
        const RecipeRun run = start(answered);
        ASSERT_EQ(lookUps.size(), 1) << c.name;
        if (c.cancelAt == CancelAt::tokenLookUp)
            run.cancel();
        lookUps.takeFirst()(QStringLiteral("t-old"));
        if (c.cancelAt != CancelAt::tokenLookUp) {
            ASSERT_TRUE(waitUntil([&] { return !renewals.isEmpty(); })) << c.name;
            if (c.cancelAt == CancelAt::renewal)
                run.cancel();
            renewals.takeFirst()(QStringLiteral("t-fresh"));
        }

        // One more with a token the stand-in takes: once it is answered, the
        // first had its turn.
        bool laterAnswered = false;
        start(laterAnswered);
        lookUps.takeFirst()(QStringLiteral("t-gl"));
        ASSERT_TRUE(waitUntil([&] { return laterAnswered && answered == c.answered; })) << c.name;
        EXPECT_EQ(gitlab.requests().size() - before, c.sent + 1) << c.name;
        EXPECT_TRUE(renewals.isEmpty()) << c.name;
        EXPECT_EQ(WaitingTokens::accessToken(store, Provider::gitlab), c.kept) << c.name;
    }
}

} // namespace
