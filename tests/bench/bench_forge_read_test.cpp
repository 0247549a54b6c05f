#include "stand_in_forge_fixture.h"

#include "app/menu_commands.h"
#include "bench/bench_background.h"
#include "bench/bench_window_root.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "forge/forge_auth.h"
#include "project/changes_view.h"
#include "project/changes_view_state.h"
#include "support/log_lines.h"
#include "support/waiting_tokens.h"

#include <QAction>
#include <QLoggingCategory>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

// The lead window's background work with the app's forge services against
// the GitHub stand-in, and a bench window whose menu asks for the reads.
class BenchForgeReadTest : public StandInForgeFixture {
protected:
    void SetUp() override
    {
        StandInForgeFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // checked here before anything is built on the base's members.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Not started here. A background answers requests made while it exists even without
        // start(), which two tests rely on; start() also picks up a request made before it
        // existed.
        background = std::make_unique<BenchBackground>(wide, *context);
        window = std::make_unique<BenchWindowRoot>(BenchWindow{.id = QUuid::createUuid(), .seed = std::nullopt},
                                                   windows, *context, clock, deploys,
                                                   MenuCommands::Actions{.quit = [] {}});
        // The unique_ptr owns the window, so a close must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }

    QAction* readGitHub() const
    {
        // Searches submenus too, since findChildren is recursive. The match is on the visible
        // text, so renaming the menu item gives null here.
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->text() == u"Read GitHub"_s)
                return action;
        return nullptr;
    }

    Project* linkedProject(const QString& name)
    {
        Project* project = addProject(name);
        // The node ID stays empty, so a test can tell that the read filled it in.
        auto remote = ModelObject::make<RemoteSource>(u"acme"_s, name, QString(), Provider::github);
        remote->setProject(project);
        return project;
    }

    // Members are destroyed in reverse order, so the window goes before the background, and both
    // go before the base's state they were built over.
    std::unique_ptr<BenchBackground> background;
    std::unique_ptr<BenchWindowRoot> window;
};

} // namespace

TEST_F(BenchForgeReadTest, ReadGitHubReadsEveryLinkedRepositoryIntoTheStoreAndSaysWhatItRead)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    forges->github.addRepository({u"acme"_s, u"site"_s, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 2});
    Project* site = linkedProject(u"site"_s);
    Project* gone = linkedProject(u"gone"_s);
    ASSERT_TRUE(forges->readSignIns());
    background->start();
    EXPECT_TRUE(forges->github.requests().isEmpty()) << "nothing is read before it is asked for";

    LogLines log;
    QAction* item = readGitHub();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    item->trigger();
    EXPECT_EQ(wide.refreshToken(), 1);
    // The read is already under way when trigger() returns. Without that, the wait below could
    // pass before anything had begun.
    EXPECT_TRUE(wide.isReading());
    ASSERT_TRUE(waitUntil([this] { return !wide.isReading(); }));

    EXPECT_EQ(site->remote()->nodeID(), GitHubStandIn::repositoryID(u"acme"_s, u"site"_s));
    EXPECT_EQ(site->pullRequests().size(), 2);
    // One repository that fails marks only its own remote and does not stop the read: site counts
    // as the 1 read, acme/gone is named as missing.
    EXPECT_TRUE(gone->remote()->lastSyncFailed());
    EXPECT_FALSE(context->hasChanges()) << "what the read brought in is saved";
    ASSERT_TRUE(wide.lastReadAt().has_value());
    EXPECT_LE(wide.lastReadAt()->secsTo(QDateTime::currentDateTimeUtc()), 5);
    EXPECT_EQ(wide.readStatus(), u"Read 1 \u2014 couldn't reach acme/gone."_s);
    // The token goes in the header only, and nowhere in the log.
    for (const LoopbackHttpServer::Request& request : forges->github.requests()) {
        EXPECT_FALSE(request.target.contains("t-gh"));
        EXPECT_EQ(request.headers.value("authorization"), "Bearer t-gh");
    }
    // Shows that something was logged at all; an empty log would pass the next check without
    // proving anything.
    EXPECT_FALSE(LogLines::lines().isEmpty());
    EXPECT_FALSE(LogLines::lines().join(u'\n').contains(u"t-gh"_s));
}

TEST_F(BenchForgeReadTest, WithoutAConnectedForgeAReadOnlyAsksToConnectOne)
{
    linkedProject(u"site"_s);
    ASSERT_TRUE(forges->readSignIns());
    background->start();
    wide.askForForgeRead();
    // No wait is needed: with no forge connected the request is answered at once, with a status
    // and no request sent.
    EXPECT_EQ(wide.readStatus(), u"Connect a forge first \u2014 Settings, then GitHub or GitLab."_s);
    EXPECT_FALSE(wide.isReading());
    EXPECT_FALSE(wide.lastReadAt().has_value());
    EXPECT_TRUE(forges->github.requests().isEmpty());
}

TEST_F(BenchForgeReadTest, ATokenTheForgeRefusesIsDroppedAfterTheRead)
{
    // Saved, but GitHub knows no login with it.
    (void)WaitingTokens::save(forges->tokens, u"revoked"_s, TokenStore::accessTokenAccount(Provider::github));
    linkedProject(u"site"_s);
    ASSERT_TRUE(forges->readSignIns());
    // Without this the check after the read would hold even if no token had ever been loaded.
    ASSERT_TRUE(forges->services->auth().isConnected(Provider::github));
    LogLines log;
    wide.askForForgeRead();
    ASSERT_TRUE(waitUntil([this] { return !wide.isReading(); }));
    EXPECT_FALSE(forges->services->auth().isConnected(Provider::github));
    // The token has to leave the store as well as the session, or the next start would load it
    // again.
    EXPECT_FALSE(WaitingTokens::accessToken(forges->tokens, Provider::github).has_value());
    ASSERT_TRUE(wide.readStatus().has_value());
    EXPECT_FALSE(wide.readStatus()->contains(u"revoked"_s));
    EXPECT_FALSE(LogLines::lines().join(u'\n').contains(u"revoked"_s));
}

TEST_F(BenchForgeReadTest, AReadThatGetsNothingBackShowsWhyAndRecordsNoRead)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    Project* site = linkedProject(u"site"_s);
    ASSERT_TRUE(forges->readSignIns());
    // Replaces one answer only. A server error says nothing about the token, so the sign-in must
    // outlast it, unlike in the test above.
    forges->github.answerNext(LoopbackHttpServer::Answer::json(502, R"({"message":"Bad gateway"})"));
    wide.askForForgeRead();
    ASSERT_TRUE(waitUntil([this] { return !wide.isReading(); }));
    ASSERT_TRUE(wide.readStatus().has_value());
    EXPECT_TRUE(wide.readStatus()->startsWith(u"GitHub replied 502."_s)) << qPrintable(*wide.readStatus());
    // A failed read must not count as the last read, or it would make old data look fresh.
    EXPECT_FALSE(wide.lastReadAt().has_value());
    EXPECT_TRUE(site->remote()->lastSyncFailed());
    EXPECT_TRUE(forges->services->auth().isConnected(Provider::github)) << "only a refusal drops the token";
}

TEST_F(BenchForgeReadTest, ALeadThatTakesOverReadsAtOnceAndOneThatGoesLeavesNoReadRunning)
{
    forges->signIn(u"t-gh"_s, u"octo"_s);
    forges->github.addRepository({u"acme"_s, u"site"_s, {u"octo"_s}, false, u"2026-03-01T10:00:00Z"_s, 1});
    Project* site = linkedProject(u"site"_s);
    ASSERT_TRUE(forges->readSignIns());
    background.reset();
    // The request is kept although nobody can serve it yet; the background started below finds it.
    wide.askForForgeRead();
    EXPECT_FALSE(wide.isReading()) << "no lead, no read";

    background = std::make_unique<BenchBackground>(wide, *context);
    background->start();
    EXPECT_TRUE(wide.isReading()) << "the new lead reads what was asked for";
    // Destroyed in the middle of a read, the background must also clear the reading flag, or the
    // app would show a read that never ends.
    background.reset();
    EXPECT_FALSE(wide.isReading());
    // The read that went with the old lead shows nothing when its answer
    // would have come; a later read by a new lead still works.
    background = std::make_unique<BenchBackground>(wide, *context);
    wide.askForForgeRead();
    ASSERT_TRUE(waitUntil([this] { return !wide.isReading(); }));
    EXPECT_EQ(wide.readStatus(), u"Read 1 repo."_s);
    // One request, not two: the abandoned read left no duplicate behind.
    EXPECT_EQ(site->pullRequests().size(), 1);
}

TEST_F(BenchForgeReadTest, BecomingActiveAsksForAStaleReadOnlyWithAForgeSignedIn)
{
    // 61 seconds is old enough to count as stale, so only the missing sign-in can hold the first
    // request back.
    wide.setLastReadAt(QDateTime::currentDateTimeUtc().addSecs(-61));
    ASSERT_TRUE(forges->readSignIns());
    background->becameActive();
    EXPECT_EQ(wide.refreshToken(), 0) << "no forge is signed in";

    // Forges whose sign-in state is read after the token was saved.
    StandInForges signedIn(defaults);
    signedIn.signIn(u"t-gh"_s, u"octo"_s);
    ASSERT_TRUE(signedIn.readSignIns());
    wide.setForges(signedIn.services.get());
    background->becameActive();
    EXPECT_EQ(wide.refreshToken(), 1);
    ASSERT_TRUE(waitUntil([this] { return !wide.isReading(); }));
    background->becameActive();
    EXPECT_EQ(wide.refreshToken(), 1) << "the read just made is fresh";
    // The local forges end with this test while the app-wide state lives on, so it must be pointed
    // back at the fixture's services before they go.
    wide.setForges(forges->services.get());
}

TEST_F(BenchForgeReadTest, AProjectsChangesShowInTheWindowThroughTheAppsForges)
{
    Project* site = linkedProject(u"site"_s);
    window->state().openChanges(*site);
    window->rootView().refresh();
    auto* page = qobject_cast<ChangesView*>(window->rootView().sectionArea()->content());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(&page->state().project(), site);
    window->state().place().setChangesProjectID(std::nullopt);
    window->rootView().refresh();
    // The cast gives null both for an empty section and for another kind of page, so this holds
    // whatever replaces the changes.
    EXPECT_EQ(qobject_cast<ChangesView*>(window->rootView().sectionArea()->content()), nullptr);
}

TEST(BenchReadStatus, SaysHowManyRepositoriesWereReadAndWhichWereNotReached)
{
    // Only the first missing repository is named and the rest are counted: three missing give
    // "acme/a and 2 more". Zero read with none missing means nothing is linked, which has its own
    // text.
    const struct {
        int read;
        QStringList missing;
        QString text;
    } cases[] = {
        {0, {}, u"No repos connected yet \u2014 open a project and point it at one."_s},
        {1, {}, u"Read 1 repo."_s},
        {4, {}, u"Read 4 repos."_s},
        {0, {u"acme/a"_s}, u"Read 0 \u2014 couldn't reach acme/a."_s},
        {2, {u"acme/a"_s, u"acme/b"_s, u"acme/c"_s}, u"Read 2 \u2014 couldn't reach acme/a and 2 more."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BenchBackground::readStatusText(c.read, c.missing), c.text) << c.read << c.missing.size();
}
