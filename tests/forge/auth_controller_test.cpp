#include "forge/auth_controller.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"

#include "forge/github_client.h"
#include "platform/http_transport.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include "support/device_flow_stand_in.h"
#include "support/github_stand_in.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Phase = AuthController::Phase;
using Seconds = DeviceFlow::Seconds;

const QString clientID = u"Iv1.test-client"_qs;
// A fixed moment, so that code deadlines do not depend on the machine's clock.
const QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::UTC);

// A GitHub controller against the device-flow and GraphQL stand-ins and a
// keychain service of its own. Its waits are recorded and end at once; a test
// acts as the user at a chosen wait through `onWait`.
class AuthControllerTest : public SecretServiceTest {
public:
    void SetUp() override
    {
        SecretServiceTest::SetUp();
        github.addLogin(u"t-main"_qs, u"mona"_qs);
        github.addLogin(u"t-alice"_qs, u"alice"_qs);
        github.addLogin(u"t-bob"_qs, u"bob"_qs);
        github.addLogin(u"t-mona2"_qs, u"Mona"_qs);
        defaults.setString(DefaultsKeys::githubClientID, clientID);
        restartFlow();
    }

    void restartFlow()
    {
        flowStandIn = std::make_unique<DeviceFlowStandIn>(DeviceFlowStandIn::Forge::github, clientID);
        defaults.setString(DefaultsKeys::githubWebURL, flowStandIn->baseAddress().toString());
    }

    std::shared_ptr<const Forge> clientOf(TokenStore::Source token)
    {
        return std::make_shared<GitHubClient>(transport, std::move(token), github.baseAddress());
    }

    // `login` is the remembered login; without it a saved token gives `Connected{}` with no name.
    // Set `signOut` before calling. `clock` and `onWait` are looked up at each use, so they may be
    // replaced later. The further logins may still be on their way when this returns, so tests
    // that need them wait for `otherLogins()`.
    std::unique_ptr<AuthController> controller(std::optional<QString> login = std::nullopt)
    {
        const TokenStore keys = store;
        auto made = std::make_unique<AuthController>(
            Provider::github, std::move(login), clientOf(keys.source(TokenStore::accessTokenAccount(Provider::github))),
            transport, defaults, store, [this](const QString& token) { return clientOf(TokenStore::known(token)); },
            signOut,
            AuthController::Timing{.sleep =
                                       [this](Seconds wait, QObject* context, std::function<void()> then) {
                                           // Recorded before `onWait` runs, so the number passed
                                           // to it counts from 1: the first wait is 1.
                                           waits.append(wait.count());
                                           // Runs before the timer is set, so whatever the test
                                           // arranges at wait n is in place for the poll that
                                           // follows wait n.
                                           if (onWait)
                                               onWait(waits.size());
                                           // Even a zero timer goes through the event loop, so the
                                           // next step never runs inside the call that asked for
                                           // the wait. Qt drops the call if `context` is destroyed
                                           // first.
                                           QTimer::singleShot(0, context, std::move(then));
                                       },
                                   .clock = [this] { return clock(); }});
        // The keychain answers later; the tests start from its answer.
        EXPECT_TRUE(waitUntil([&] { return !std::holds_alternative<AuthController::ReadingToken>(made->phase()); }));
        return made;
    }

    // Counts token polls since the last `restartFlow()`. The request for the code itself has
    // another path and is left out.
    qsizetype polls() const
    {
        return std::ranges::count_if(flowStandIn->requests(),
                                     [](const auto& request) { return request.path().endsWith("access_token"); });
    }

    // Runs a whole sign-in that is granted at its first poll, as approval comes before the start.
    // The ASSERT leaves only this helper on failure; the calling test goes on.
    void signIn(AuthController& auth, const QString& token)
    {
        waits.clear();
        flowStandIn->approve(token);
        auth.beginSignIn();
        // Checks both, since the token may still be on its way into the keychain when the sign-in
        // itself has ended.
        ASSERT_TRUE(waitUntil(
            [&] { return !auth.signingIn() && !std::holds_alternative<AuthController::SavingToken>(auth.phase()); }));
    }

    // Declared before `defaults`, whose file lies in it: members are built in this order and
    // destroyed in reverse, so the folder outlives the settings.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_qs)};
    HTTPTransport transport;
    TokenStore store{keychain};
    std::unique_ptr<DeviceFlowStandIn> flowStandIn;
    GitHubStandIn github;
    // Replaceable, so a test can make a code run out without waiting.
    std::function<QDateTime()> clock = [] { return start; };
    // Seconds asked for, in order, across the controllers of a test until it is cleared.
    QList<double> waits;
    // Called with the number of the wait just recorded; when empty, waits simply pass.
    std::function<void(qsizetype)> onWait;
    // What the controllers made from here on hand a sign-in that goes to.
    AuthController::SignOutHooks signOut;
};

TEST_F(AuthControllerTest, SignsInWaitingAsTheForgeAsksAndSavesTheToken)
{
    // No token is saved yet, so a remembered login alone does not make it connected.
    const auto auth = controller(u"remembered"_qs);
    EXPECT_EQ(auth->phase(), Phase(AuthController::Disconnected{}));
    QList<Phase> seen;
    // `changed` may come without a new phase, so repeats in a row are kept out of `seen`.
    QObject::connect(auth.get(), &AuthController::changed, [&] {
        if (seen.isEmpty() || seen.back() != auth->phase())
            seen.append(auth->phase());
    });
    // Each action shapes the poll after its wait: the one at wait 2 makes the second poll answer
    // "slow down", which turns the third wait from 5 into 10 seconds. Waits 1 and 4 have no
    // action, so their polls find the code still pending.
    onWait = [this](qsizetype wait) {
        if (wait == 2)
            flowStandIn->slowDownNext();
        if (wait == 3)
            flowStandIn->answerNext(LoopbackHttpServer::Answer::json(200, R"({"error":"slow_down"})"));
        if (wait == 5)
            flowStandIn->approve(u"t-main"_qs);
    };
    auth->beginSignIn();
    // The name comes from asking GitHub with the new token, and replaces "remembered".
    ASSERT_TRUE(waitUntil([&] { return auth->phase() == Phase(AuthController::Connected{u"mona"_qs}); }));

    // pending, slow down (ten seconds from then on), slow down naming no wait
    // (five seconds more), pending, granted.
    EXPECT_EQ(waits, (QList<double>{5, 5, 10, 15, 15}));
    EXPECT_EQ(polls(), 5);
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), u"t-main"_qs);
    EXPECT_EQ(auth->freshGrant(), (AuthController::Grant{u"t-main"_qs, std::nullopt}));
    // Requesting, awaiting, saving and connected make at least four; the check also guards the
    // indexing below.
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen[0], Phase(AuthController::RequestingCode{}));
    EXPECT_TRUE(std::holds_alternative<AuthController::AwaitingAuthorization>(seen[1]));
    EXPECT_EQ(std::get<AuthController::AwaitingAuthorization>(seen[1]).verification.userCode, flowStandIn->userCode());
    EXPECT_EQ(seen[seen.size() - 2], Phase(AuthController::SavingToken{}));
    EXPECT_FALSE(auth->signingIn());

    // A saved token makes the next controller start connected with the
    // remembered login.
    EXPECT_EQ(controller(u"remembered"_qs)->phase(), Phase(AuthController::Connected{u"remembered"_qs}));
}

TEST_F(AuthControllerTest, EndsEachRefusalWithItsSentenceAndSavesNothing)
{
    struct Case {
        const char* name;
        std::function<void(AuthControllerTest&)> arrange;
        QString text;
        qsizetype polls;
    };
    const QString ranOut = u"That code ran out. A fresh one takes a second."_qs;
    const QList<Case> cases{
        {"denied", [](AuthControllerTest& t) { t.flowStandIn->deny(); },
         u"Cancelled in the browser. Nothing was saved."_qs, 1},
        {"expired", [](AuthControllerTest& t) { t.flowStandIn->letExpire(); }, ranOut, 1},
        // The deadline is looked at before each wait: a code void by the
        // first one sends no poll.
        {"deadline",
         [](AuthControllerTest& t) {
             // The first reading gives `start`, from which the deadline is counted; later ones are
             // 900 seconds on, so the code is already void at the check before the first wait.
             t.clock = [calls = 0]() mutable { return calls++ == 0 ? start : start.addSecs(900); };
         },
         ranOut, 0},
        {"refused client",
         [](AuthControllerTest& t) {
             // Meets the next request, which is the one for the code. The sign-in ends there,
             // hence 0 polls.
             t.flowStandIn->answerNext(
                 LoopbackHttpServer::Answer::json(200, R"({"error":"incorrect_client_credentials"})"));
         },
         DeviceFlowError{u"incorrect_client_credentials"_qs, std::nullopt, Provider::github}.message(defaults), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartFlow();
        // The deadline case replaces the clock, and the case after it would otherwise inherit
        // that.
        clock = [] { return start; };
        c.arrange(*this);
        const auto auth = controller();
        auth->beginSignIn();
        ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthController::Failed>(auth->phase()); }));
        EXPECT_EQ(std::get<AuthController::Failed>(auth->phase()).text, c.text);
        EXPECT_EQ(polls(), c.polls);
        EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), std::nullopt);
        EXPECT_FALSE(auth->signingIn());
    }
}

TEST_F(AuthControllerTest, AsksForNoCodeWithoutAClientID)
{
    // An empty setting falls back to the built-in id; a placeholder stays.
    defaults.setString(DefaultsKeys::githubClientID, u"REPLACE_WITH_YOUR_ID"_qs);
    const auto auth = controller();
    auth->beginSignIn();
    // Checked without waiting: the refusal is set inside `beginSignIn()` itself.
    EXPECT_EQ(auth->phase(),
              Phase(AuthController::Failed{
                  u"No client ID is set for GitHub. Tavrin cannot ask for a code without one — it comes from "_qs +
                  ForgeApp::of(Provider::github, defaults).registrationHint + u"."_qs}));
    EXPECT_FALSE(auth->signingIn());
    EXPECT_TRUE(flowStandIn->requests().isEmpty());
}

TEST_F(AuthControllerTest, CancellingStopsThePollingAndPutsThePhaseBack)
{
    // The unsaved round has to come first, as the token saved in the second stays in the keychain.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        restartFlow();
        if (saved) {
            ASSERT_TRUE(WaitingTokens::save(store, u"t-main"_qs, TokenStore::accessTokenAccount(Provider::github)));
        }
        const auto auth = controller();
        auth->setAddingLogin(true);
        // Wait 1 leads to a pending poll, then the cancel lands during wait 2, while the next poll
        // is already due.
        onWait = [&](qsizetype wait) {
            if (wait == 2)
                auth->cancelSignIn();
        };
        // The first round leaves three waits behind, which would throw off the numbering `onWait`
        // goes by.
        waits.clear();
        auth->beginSignIn();
        ASSERT_TRUE(waitUntil([&] { return waits.size() == 2; }));
        EXPECT_EQ(auth->phase(), saved ? Phase(AuthController::Connected{}) : Phase(AuthController::Disconnected{}));
        EXPECT_FALSE(auth->addingLogin());
        // A second sign-in runs to its first poll; the cancelled one sent its
        // last poll before the cancel and nothing after.
        onWait = {};
        flowStandIn->deny();
        auth->beginSignIn();
        ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<AuthController::Failed>(auth->phase()); }));
        // One poll from each sign-in. A cancelled one that went on would make it 3.
        EXPECT_EQ(polls(), 2);
    }
}

// Starts with "bob" saved under an old token, so adding him again has to replace that token
// without listing him twice. The list is kept in name order: alice comes before bob though added
// later.
TEST_F(AuthControllerTest, AddsFurtherLoginsInOrderAndRefusesTheMainOne)
{
    ASSERT_TRUE(WaitingTokens::save(store, u"t-main"_qs, TokenStore::accessTokenAccount(Provider::github)));
    ASSERT_TRUE(WaitingTokens::save(store, u"t-old-bob"_qs, TokenStore::loginAccount(u"bob"_qs)));
    QStringList revoked;
    // Set before the controller is made, as it is handed the hooks then.
    signOut.revokeGitHubToken = [&](const QString& token) { revoked.append(token); };
    const auto auth = controller();
    EXPECT_TRUE(waitUntil([&] { return auth->otherLogins() == QStringList{u"bob"_qs}; }));

    for (const auto& [token, logins] : {std::pair{u"t-alice"_qs, QStringList{u"alice"_qs, u"bob"_qs}},
                                        std::pair{u"t-bob"_qs, QStringList{u"alice"_qs, u"bob"_qs}}}) {
        auth->setAddingLogin(true);
        signIn(*auth, token);
        EXPECT_EQ(auth->phase(), Phase(AuthController::Connected{}));
        EXPECT_EQ(auth->otherLogins(), logins);
        EXPECT_FALSE(auth->addingLogin());
        EXPECT_EQ(auth->freshGrant(), (AuthController::Grant{token, std::nullopt}));
    }
    EXPECT_EQ(WaitingTokens::loginToken(store, u"bob"_qs), u"t-bob"_qs);

    // "Mona" is the main login "mona" in other letters.
    auth->setAddingLogin(true);
    signIn(*auth, u"t-mona2"_qs);
    // The controller was given no remembered login, so knowing that "Mona" is the main one depends
    // on what GitHub answers for "t-main".
    EXPECT_EQ(
        auth->loginProblem(),
        u"That's Mona, which is already connected. Sign in to GitHub in your browser as the other account, then add it again."_qs);
    EXPECT_EQ(auth->phase(), Phase(AuthController::Connected{}));
    EXPECT_EQ(auth->otherLogins(), (QStringList{u"alice"_qs, u"bob"_qs}));
    EXPECT_EQ(WaitingTokens::loginToken(store, u"Mona"_qs), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !revoked.isEmpty(); }));
    // Just the refused token is handed over; replacing "t-old-bob" did not revoke it.
    EXPECT_EQ(revoked, QStringList{u"t-mona2"_qs});
}

TEST_F(AuthControllerTest, DisconnectingPromotesTheFirstFurtherLogin)
{
    GitHubReach reach(defaults);
    // Each repository is remembered with the login that reaches it. Once alice is the main login
    // her entry has to go, while bob's stays.
    reach.remember({{u"alice/lab"_qs, u"alice"_qs}, {u"bob/shop"_qs, u"bob"_qs}});
    ASSERT_TRUE(WaitingTokens::save(store, u"t-main"_qs, TokenStore::accessTokenAccount(Provider::github)));
    ASSERT_TRUE(WaitingTokens::save(store, u"t-bob"_qs, TokenStore::loginAccount(u"bob"_qs)));
    ASSERT_TRUE(WaitingTokens::save(store, u"t-alice"_qs, TokenStore::loginAccount(u"alice"_qs)));
    QList<Provider> signedOutOfTheWeb;
    signOut.forgetWebSignIn = [&](Provider provider) { signedOutOfTheWeb.append(provider); };
    const auto auth = controller(u"mona"_qs);

    // The next main login is taken from this list, so both must have been read before
    // disconnecting.
    ASSERT_TRUE(waitUntil([&] { return auth->otherLogins().size() == 2; }));
    auth->disconnect();
    // Alice is promoted, first by name though saved after bob. Her token moves from her own entry
    // into the main one.
    ASSERT_TRUE(waitUntil([&] { return auth->phase() == Phase(AuthController::Connected{u"alice"_qs}); }));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), u"t-alice"_qs);
    EXPECT_EQ(WaitingTokens::loginToken(store, u"alice"_qs), std::nullopt);
    EXPECT_EQ(auth->otherLogins(), QStringList{u"bob"_qs});
    EXPECT_EQ(reach.remembered({u"alice"_qs, u"lab"_qs}), std::nullopt);
    EXPECT_EQ(reach.remembered({u"bob"_qs, u"shop"_qs}), u"bob"_qs);

    // With bob forgotten nobody is left to promote, so this disconnect ends in `Disconnected` at
    // once.
    auth->forgetLogin(u"bob"_qs);
    auth->disconnect();
    EXPECT_EQ(auth->phase(), Phase(AuthController::Disconnected{}));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return WaitingTokens::extraLogins(store).isEmpty(); }));
    // Each disconnect signs the app's browser out of GitHub's site too.
    EXPECT_TRUE(waitUntil([&] { return signedOutOfTheWeb == QList<Provider>{Provider::github, Provider::github}; }));
}

// The app's forge services make the controllers as they are first asked for,
// which must not wait on the keychain: a locked one may never answer.
TEST_F(AuthControllerTest, SaysTheTokenIsBeingReadUntilTheKeychainAnswersAndThenIsConnected)
{
    ASSERT_TRUE(WaitingTokens::save(store, u"t-main"_qs, TokenStore::accessTokenAccount(Provider::github)));
    ForgeServices forges(defaults, transport, store);
    const AuthController& auth = forges.auth().controller(Provider::github);
    // The event loop has not run since the controller was made, so the keychain's answer cannot
    // have arrived.
    EXPECT_EQ(auth.phase(), Phase(AuthController::ReadingToken{}));
    EXPECT_FALSE(forges.auth().isConnected(Provider::github));
    bool read = false;
    forges.auth().whenRead(&forges, [&] { read = true; });
    // `whenRead` must not call back from inside the call while the reading is still going on.
    EXPECT_FALSE(read);
    ASSERT_TRUE(waitUntil([&] { return read; }));
    EXPECT_TRUE(forges.auth().isConnected(Provider::github));
    // GitLab has no saved token: that counts as read and not connected, and not as trouble.
    EXPECT_FALSE(forges.auth().isConnected(Provider::gitlab));
    EXPECT_EQ(forges.signInTrouble(Provider::gitlab), std::nullopt);
}

TEST_F(AuthControllerTest, RecheckDropsOnlyATokenTheForgeRefuses)
{
    ASSERT_TRUE(WaitingTokens::save(store, u"t-main"_qs, TokenStore::accessTokenAccount(Provider::github)));
    ASSERT_TRUE(WaitingTokens::save(store, u"t-alice"_qs, TokenStore::loginAccount(u"alice"_qs)));
    ASSERT_TRUE(WaitingTokens::save(store, u"t-gone"_qs, TokenStore::loginAccount(u"bob"_qs)));
    const auto auth = controller(u"mona"_qs);
    ASSERT_TRUE(waitUntil([&] { return auth->otherLogins().size() == 2; }));
    // Runs a recheck to its end by handing it a `done` to call. A recheck that never calls it
    // fails here.
    const auto recheck = [&](auto call) {
        bool done = false;
        call([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    };

    recheck([&](auto done) { auth->recheckSavedToken(done); });
    EXPECT_EQ(auth->phase(), Phase(AuthController::Connected{u"mona"_qs}));
    recheck([&](auto done) { auth->recheckOtherLogins(done); });
    // GitHub knows "t-alice" and not "t-gone", so only bob is dropped, along with his keychain
    // entry.
    EXPECT_EQ(auth->otherLogins(), QStringList{u"alice"_qs});
    EXPECT_EQ(WaitingTokens::loginToken(store, u"bob"_qs), std::nullopt);
    EXPECT_EQ(auth->loginProblem(), u"GitHub no longer accepts bob on this computer. Add it again."_qs);

    // Swaps the main token behind the controller's back. Its client looks the token up in the
    // store, so the next recheck sends the refused one.
    ASSERT_TRUE(WaitingTokens::save(store, u"t-revoked"_qs, TokenStore::accessTokenAccount(Provider::github)));
    recheck([&](auto done) { auth->recheckSavedToken(done); });
    EXPECT_EQ(auth->phase(),
              Phase(AuthController::Failed{u"GitHub no longer accepts this computer's sign-in — it expired or was "
                                           u"revoked. Connect again for a fresh one."_qs}));
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), std::nullopt);

    // A sign-in started while the forge answered keeps the token it finds.
    ASSERT_TRUE(WaitingTokens::save(store, u"t-revoked"_qs, TokenStore::accessTokenAccount(Provider::github)));
    // The refused token is saved, so this one starts connected; otherwise the recheck would ask
    // nothing.
    const auto again = controller();
    recheck([&](auto done) {
        again->recheckSavedToken(done);
        // Starts before the event loop can deliver the forge's refusal, so the answer arrives in
        // the middle of a sign-in and must not delete the token or set `Failed`.
        again->beginSignIn();
    });
    EXPECT_EQ(WaitingTokens::accessToken(store, Provider::github), u"t-revoked"_qs);
    EXPECT_FALSE(std::holds_alternative<AuthController::Failed>(again->phase()));
    again->cancelSignIn();

    // Only a connected controller asks.
    const qsizetype asked = github.requests().size();
    // `auth` is still `Failed` from above. Although a token is in the keychain again, `done` is
    // called and no request goes out.
    recheck([&](auto done) { auth->recheckSavedToken(done); });
    EXPECT_EQ(github.requests().size(), asked);
}

} // namespace
