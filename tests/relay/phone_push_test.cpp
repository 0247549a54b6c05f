#include "relay/phone_push.h"

#include "account/account_fixture.h"
#include "platform/log_ring.h"

using namespace Qt::StringLiterals;

namespace {

class PhonePushTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        push = std::make_unique<PhonePush>(auth.get(), transport);
    }

    std::unique_ptr<PhonePush> push;
    // Written with braces and capitals, while the bodies below expect it in lower case without
    // braces.
    const QUuid project = QUuid::fromString(u"{6B1C2A9E-8F43-4C55-9A0E-2B7D5F0C1E3A}"_s);
};

} // namespace

TEST_F(PhonePushTest, AlertsReachThePushFunctionWithTheUsersTokenAndSayNothingOfTheWork)
{
    push->announceHandIn(PhonePush::HandIn::ready, project, u"PR_kwDOAbc"_s);
    // With no project and no pull request, both keys are left out of the body instead of being
    // sent as null.
    push->announceHandIn(PhonePush::HandIn::failed, std::nullopt, std::nullopt);
    push->announceAgent(u"Claude Code"_s, project);
    ASSERT_TRUE(waitUntil([&] { return standIn->phoneAlerts().size() == 3; }));
    for (const auto& alert : standIn->phoneAlerts())
        EXPECT_EQ(alert.userID, userID);
    // Alerts may arrive in any order; each is one of these bodies exactly.
    QSet<QByteArray> bodies;
    for (const auto& alert : standIn->phoneAlerts())
        bodies.insert(alert.body);
    EXPECT_EQ(bodies,
              (QSet<QByteArray>{
                  R"({"body":"An agent handed in its work.","project":"6b1c2a9e-8f43-4c55-9a0e-2b7d5f0c1e3a","pull":"PR_kwDOAbc","title":"Ready for review"})",
                  R"({"body":"An agent's work stayed on its branch. Tavrin on the computer says why.","title":"A hand-in didn't go through"})",
                  R"({"body":"It needs an answer on your computer.","project":"6b1c2a9e-8f43-4c55-9a0e-2b7d5f0c1e3a","title":"Claude Code is asking"})",
              }));
}

TEST_F(PhonePushTest, NothingIsSentSignedOutAndARefusalIsLogged)
{
    LogRing::install();
    standIn->inject("/functions/v1/phone-push", AccountStandIn::Fault::serverError);
    push->announceAgent(u"Codex"_s, std::nullopt);
    ASSERT_TRUE(waitUntil([] {
        for (const LogRing::Line& line : LogRing::lines())
            if (line.category == u"push"_s && line.message.startsWith(u"Phone alert refused, 503: "_s))
                return true;
        return false;
    }));
    EXPECT_TRUE(standIn->phoneAlerts().isEmpty());

    // Counted after the refused request, so that one is already included and only a new request
    // could change the number.
    const qsizetype sent = requestsTo("/functions/").size();
    auth->signOut();
    push->announceHandIn(PhonePush::HandIn::ready, project, u"PR_x"_s);
    // Signed out, the announcement returns without starting a request.
    EXPECT_EQ(requestsTo("/functions/").size(), sent);
}
