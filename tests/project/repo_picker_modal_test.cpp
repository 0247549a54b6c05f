#include "forge_modal_fixture.h"

#include "account/supabase_auth.h"
#include "support/account/stand_in_session.h"
#include "support/secret_service_test.h"

#include "model/pull_request_cache.h"
#include "project/provider_tabs.h"
#include "project/repo_picker_modal.h"
#include "project/repo_row.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

namespace {

using Answer = LoopbackHttpServer::Answer;

class RepoPickerModalTest : public ForgeModalTest {
protected:
    RepoPickerModalTest()
    {
        // Each login sees some; the archived one both see.
        forges.github.addRepository({QStringLiteral("mona"),
                                     QStringLiteral("harbor"),
                                     {QStringLiteral("mona")},
                                     false,
                                     QStringLiteral("2026-03-01T00:00:00Z"),
                                     0});
        forges.github.addRepository({QStringLiteral("acme"),
                                     QStringLiteral("lights"),
                                     {QStringLiteral("bea")},
                                     false,
                                     QStringLiteral("2026-03-05T00:00:00Z"),
                                     0});
        // Archived, yet with the newest push of the three, so a list sorted by date alone would
        // put it first. As both logins reach it, it also shows whether the same repository is
        // listed twice.
        forges.github.addRepository({QStringLiteral("mona"),
                                     QStringLiteral("old-site"),
                                     {QStringLiteral("mona"), QStringLiteral("bea")},
                                     true,
                                     QStringLiteral("2026-03-09T00:00:00Z"),
                                     0});
        // The number 77 comes back later as the node ID of the connected remote.
        forges.gitlab.addProject({.record = GitLabStandIn::projectRecord(77, QStringLiteral("octo/tide"))});
    }

    // The ID is set before the modal is made, and the tests read from it whether the picker is
    // still open. The rows arrive later, so callers wait for them. The modal belongs to host.
    RepoPickerModal* open(Project* project)
    {
        state.modals().setRepoPickerProjectID(project->id());
        auto* modal = new RepoPickerModal(state, *context, project->id(), forges.pickerSources(), &host);
        host.show();
        modal->show();
        return modal;
    }

    // Keeps the order of the rows, so a comparison with a list of names checks the sorting as
    // well.
    static QStringList names(const RepoPickerModal& modal)
    {
        QStringList shown;
        for (const RepoRow* row : modal.rows())
            shown.append(row->repository().ownerLogin + u'/' + row->repository().name);
        return shown;
    }

    // Compares with exact letter case and gives null while no such row is there, which pick relies
    // on when it polls.
    static RepoRow* row(const RepoPickerModal& modal, const QString& name)
    {
        for (RepoRow* row : modal.rows())
            if (row->repository().ownerLogin + u'/' + row->repository().name == name)
                return row;
        return nullptr;
    }

    // 0 for GitHub, 1 for GitLab.
    static void chooseTab(const RepoPickerModal& modal, int index)
    {
        // Clicks the middle of the segment as a person would, so the tab control's own hit test
        // takes part.
        QTest::mouseClick(modal.tabs(), Qt::LeftButton, {}, modal.tabs()->segmentRects()[index].center().toPoint());
    }

    // Clicks the row of that repository once the list shows it where it
    // belongs: a row made but not yet laid out is not where a person would
    // click, and a press on a disabled row there reaches the backdrop.
    static void pick(const RepoPickerModal& modal, const QString& name)
    {
        // The row is looked up anew on each poll and again for the click, since the list may
        // replace its rows in between. A failed wait leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(waitUntil([&] { return row(modal, name) && !row(modal, name)->visibleRegion().isEmpty(); }));
        QTest::mouseClick(row(modal, name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(RepoPickerModalTest, ListsWhatEveryGitHubLoginReachesWithTheCurrentAndTakenMarks)
{
    // Linked as HARBOR while the forge says harbor, so the current mark has to ignore letter case.
    Project* project = linkedProject(QStringLiteral("Harbor"), QStringLiteral("mona"), QStringLiteral("HARBOR"));
    linkedProject(QStringLiteral("Lighthouse"), QStringLiteral("acme"), QStringLiteral("lights"));
    RepoPickerModal* modal = open(project);
    EXPECT_EQ(modal->listText(), QStringLiteral("Reading your repositories…"));
    // Three rows and not four, because the repository both logins reach is listed once.
    ASSERT_TRUE(waitUntil([&] { return modal->rows().size() == 3; }));

    // Newest push first, the archived one after every other.
    EXPECT_EQ(names(*modal), (QStringList{"acme/lights", "mona/harbor", "mona/old-site"}));
    EXPECT_TRUE(row(*modal, u"mona/harbor"_qs)->isCurrent());
    RepoRow* taken = row(*modal, u"acme/lights"_qs);
    EXPECT_TRUE(taken->isTaken());
    // The mark alone would not stop a click, so the row must be disabled too.
    EXPECT_FALSE(taken->isEnabled());
    EXPECT_EQ(taken->secondLine(QDateTime::currentDateTimeUtc()), QStringLiteral("On Lighthouse"));
    EXPECT_TRUE(modal->disconnectButton()->isVisible());
    EXPECT_EQ(modal->footerText(), QStringLiteral("Select a repository"));
    EXPECT_FALSE(modal->connectButton()->isEnabled());

    // The taken row takes no click; the project's own repository can be
    // picked but not connected again, which would drop its cached requests.
    pick(*modal, u"acme/lights"_qs);
    EXPECT_EQ(modal->footerText(), QStringLiteral("Select a repository"));
    pick(*modal, u"mona/harbor"_qs);
    EXPECT_EQ(modal->footerText(), QStringLiteral("Connecting mona/harbor"));
    EXPECT_FALSE(modal->connectButton()->isEnabled());
    // The button is disabled, so the click must do nothing. The spelling HARBOR that is still
    // there afterwards shows that the link was not written again as harbor.
    QTest::mouseClick(modal->connectButton(), Qt::LeftButton);
    EXPECT_EQ(project->remote()->repo(), QStringLiteral("HARBOR"));
    EXPECT_TRUE(state.modals().repoPickerProjectID());

    pick(*modal, u"mona/old-site"_qs);
    EXPECT_TRUE(row(*modal, u"mona/old-site"_qs)->isSelected());
    // An archived repository comes last in the list but can still be connected.
    ASSERT_TRUE(modal->connectButton()->isEnabled());
    QTest::mouseClick(modal->connectButton(), Qt::LeftButton);
    EXPECT_FALSE(state.modals().repoPickerProjectID());
    ASSERT_NE(project->remote(), nullptr);
    EXPECT_EQ(project->remote()->key(), QStringLiteral("github:mona/old-site"));
    // The node ID has to come from the forge's record and not be made up from the name.
    EXPECT_EQ(project->remote()->nodeID(), GitHubStandIn::repositoryID(u"mona"_qs, u"old-site"_qs));
    // Nothing left unsaved means the connect saved the store itself.
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(RepoPickerModalTest, TheGitLabTabAsksForItsSignInFirstThenListsItsProjects)
{
    // The sign-in is taken away before the picker opens, so the GitLab tab starts without one.
    forges.signedIn.remove(Provider::gitlab);
    Project* project = makeProject(QStringLiteral("Tide"));
    RepoPickerModal* modal = open(project);
    EXPECT_FALSE(modal->disconnectButton()->isVisible());
    // A row is picked on the GitHub tab first, so that the footer and the button below can show
    // that changing tabs drops the pick.
    pick(*modal, u"mona/harbor"_qs);

    chooseTab(*modal, 1);
    EXPECT_EQ(modal->listText(), QStringLiteral("Connect GitLab first — Settings, then Connections."));
    // Without a sign-in the forge must not be asked at all, not merely have its failure hidden.
    EXPECT_TRUE(forges.gitlab.requests().isEmpty());
    EXPECT_EQ(modal->footerText(), QStringLiteral("Select a repository"));
    EXPECT_FALSE(modal->connectButton()->isEnabled());

    forges.signedIn.insert(Provider::gitlab);
    // Leaves the tab and comes back, so that the picker looks at the sign-in again.
    chooseTab(*modal, 0);
    chooseTab(*modal, 1);
    pick(*modal, u"octo/tide"_qs);
    QTest::mouseClick(modal->connectButton(), Qt::LeftButton);
    ASSERT_NE(project->remote(), nullptr);
    EXPECT_EQ(project->remote()->key(), QStringLiteral("gitlab:octo/tide"));
    EXPECT_EQ(project->remote()->nodeID(), QStringLiteral("77"));
}

TEST_F(RepoPickerModalTest, AForgeThatFailsShowsItsReplyInTheListArea)
{
    forges.gitlab.answerPath("/projects", Answer::json(503, R"({"message":"503 Service Unavailable"})"));
    RepoPickerModal* modal = open(makeProject(QStringLiteral("Tide")));
    chooseTab(*modal, 1);
    // Waits for the reading text to go away and not for a certain message, so a wrong message
    // fails the check below with its text shown.
    ASSERT_TRUE(waitUntil([&] { return modal->listText() != QStringLiteral("Reading your repositories…"); }));
    EXPECT_TRUE(modal->listText().contains(u"503"_qs)) << modal->listText().toStdString();
    EXPECT_TRUE(modal->rows().isEmpty());
}

TEST_F(RepoPickerModalTest, DisconnectUntiesTheRepositoryAndItsCachedRequests)
{
    Project* project = linkedProject(QStringLiteral("Harbor"), QStringLiteral("mona"), QStringLiteral("harbor"));
    // Tied to the project and saved first, so the empty fetch at the end shows a stored request
    // deleted and not one that was never stored.
    auto* request = context->insert(ModelObject::make<PullRequestCache>());
    request->setProject(project);
    ASSERT_TRUE(context->save());
    RepoPickerModal* modal = open(project);
    QTest::mouseClick(modal->disconnectButton(), Qt::LeftButton);
    // No wait is needed here, as without an account the disconnect is over when the click returns.
    EXPECT_FALSE(state.modals().repoPickerProjectID());
    EXPECT_EQ(project->remote(), nullptr);
    EXPECT_TRUE(context->fetch<PullRequestCache>().value().isEmpty());
}

TEST_F(RepoPickerModalTest, ARepositoryConnectedElsewhereAfterThePickIsRefusedWithoutAWrite)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    RepoPickerModal* modal = open(project);
    pick(*modal, u"mona/harbor"_qs);

    // Another window connects it meanwhile: the row fades but stays picked.
    linkedProject(QStringLiteral("Lighthouse"), QStringLiteral("mona"), QStringLiteral("harbor"));
    ASSERT_TRUE(context->save());
    // The open picker has to notice the other project's link by itself, as nothing here asks it to
    // read again.
    ASSERT_TRUE(waitUntil([&] { return row(*modal, u"mona/harbor"_qs)->isTaken(); }));
    EXPECT_TRUE(row(*modal, u"mona/harbor"_qs)->isSelected());

    // The button still acts on the kept pick, so the refusal comes from the check made at the time
    // of connecting and not from the mark on the row.
    QTest::mouseClick(modal->connectButton(), Qt::LeftButton);
    EXPECT_EQ(modal->footerText(), QStringLiteral("mona/harbor already backs Lighthouse. Disconnect it there first."));
    // A refused connect keeps the picker open, so the message can be read and another repository
    // chosen.
    EXPECT_TRUE(state.modals().repoPickerProjectID());
    EXPECT_EQ(project->remote(), nullptr);
}

TEST_F(RepoPickerModalTest, WhileTheAccountIsAskedThePickerWaitsAndThenSaysItStillHasTheRepository)
{
    requireSecretService();
    // A skip or fatal failure inside the helper ends only the helper, so the test has to look for
    // it and return by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    // A session whose backend takes the renewal and never answers, until it
    // is gone.
    auto backend = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request&) { return std::nullopt; });
    const Keychain keychain = freshTestKeychain();
    // The refresh token must be stored before the account is made, under the name the account
    // reads it from. That is how the account gets to signed in without a password and without an
    // answer from the backend.
    ASSERT_TRUE(WaitingTokens::save(TokenStore(keychain), u"refresh"_qs, SupabaseAuth::refreshTokenItem.toString()));
    HTTPTransport transport;
    SupabaseAuth account({.baseURL = backend->baseAddress(), .anonKey = "key", .siteURL = backend->baseAddress()},
                         TokenStore(keychain), transport, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return account.phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
    // From here on the picker has an account to tell, so disconnecting takes two steps: first the
    // bench, then the account.
    wide.setAccount(&account);

    Project* project = linkedProject(QStringLiteral("Harbor"), QStringLiteral("mona"), QStringLiteral("harbor"));
    ASSERT_TRUE(context->save());
    RepoPickerModal* modal = open(project);
    QTest::mouseClick(modal->disconnectButton(), Qt::LeftButton);
    EXPECT_EQ(project->remote(), nullptr) << "the bench lets go first";
    // Waits until the account has really reached the backend, so that what is cut off below is a
    // request under way.
    ASSERT_TRUE(waitUntil([&] { return backend->connections() > 0; }));
    EXPECT_EQ(modal->footerText(), QStringLiteral("Taking it out of Tavrin…"));
    EXPECT_TRUE(state.modals().repoPickerProjectID()) << "the picker waits for the account";

    // Destroying the server drops the open connection, which turns the endless wait into a
    // failure.
    backend = nullptr;
    ASSERT_TRUE(waitUntil([&] { return modal->footerText() != QStringLiteral("Taking it out of Tavrin…"); }));
    EXPECT_TRUE(modal->footerText().startsWith(QStringLiteral("Disconnected here, but still in Tavrin: ")))
        << modal->footerText().toStdString();
    // The bench has let go but the account has not, so the picker stays open to say so.
    EXPECT_TRUE(state.modals().repoPickerProjectID());
    // The account is a local and ends with this test, while wide belongs to the fixture and lives
    // longer, so the pointer is cleared first.
    wide.setAccount(nullptr);
    (void)keychain.remove(SupabaseAuth::refreshTokenItem.toString());
}

// Signed in to the hosted account, the list adds what only its linked
// accounts reach, marked packages only; a failed read of the account adds
// nothing; an account write that fails after the local connect says so.
TEST_F(RepoPickerModalTest, TheAccountsRepositoriesJoinTheListAsPackagesOnly)
{
    const std::unique_ptr<AccountStandIn> made = standInForTest();
    if (!made)
        return;
    AccountStandIn& backend = *made;
    backend.addUser(u"ada@example.com"_qs, u"hunter2 hunter2"_qs);
    // Builds one record in the shape of the account's listing. The full name is put together from
    // owner and name, so the two cannot disagree.
    const auto scanned = [](const char* provider, const char* owner, const char* name, const char* pushed) {
        return QJsonObject{{u"full_name"_qs, QString::fromLatin1(owner) + u'/' + QString::fromLatin1(name)},
                           {u"name"_qs, QString::fromLatin1(name)},
                           {u"owner_login"_qs, QString::fromLatin1(owner)},
                           {u"is_private"_qs, true},
                           {u"provider"_qs, QString::fromLatin1(provider)},
                           {u"pushed_at"_qs, QString::fromLatin1(pushed)}};
    };
    // One the logins reach already (in other letter case), one only the
    // account reaches, pushed last, and a GitLab one the GitHub tab leaves out.
    backend.webApi().setListing(
        WebApiRoutes::Forge::github,
        QJsonObject{{u"repos"_qs, QJsonArray{scanned("github", "Mona", "Harbor", "2026-03-01T00:00:00Z"),
                                             scanned("github", "acme", "vault", "2026-03-07T10:00:00.250Z")}}});
    // Pushed later than anything else in either listing, so it would head the GitHub tab if it
    // were let in there.
    backend.webApi().setListing(
        WebApiRoutes::Forge::gitlab,
        QJsonObject{{u"repos"_qs, QJsonArray{scanned("gitlab", "octo", "reef", "2026-03-08T00:00:00Z")}}});
    HTTPTransport transport;
    const std::unique_ptr<SupabaseAuth> account = standInSession(backend, transport);
    ASSERT_TRUE(signInAndWait(*account, u"ada@example.com"_qs, u"hunter2 hunter2"_qs));
    wide.setAccount(account.get());
    // Runs on every way out, a failed assertion included. It is declared after the account and so
    // runs before the account is destroyed, which keeps wide from pointing at a dead one.
    const auto restore = qScopeGuard([&] { wide.setAccount(nullptr); });

    Project* project = makeProject(u"Vault"_qs);
    ASSERT_TRUE(context->save());
    RepoPickerModal* modal = open(project);
    // The forge's three rows and acme/vault make four. Mona/Harbor falls together with
    // mona/harbor, and octo/reef stays out because it is a GitLab one.
    ASSERT_TRUE(waitUntil([&] { return modal->rows().size() == 4; }));
    // Sorted by push across both sources: the vault on 7 March, the lights on the 5th, the harbor
    // on the 1st, then the archived one. The vault's time has a fraction of a second, which must
    // be read as well.
    EXPECT_EQ(names(*modal), (QStringList{"acme/vault", "acme/lights", "mona/harbor", "mona/old-site"}));
    const RepositorySummary vault = row(*modal, u"acme/vault"_qs)->repository();
    EXPECT_TRUE(vault.packagesOnly);
    // With no node ID to go by, the row is known by its key.
    EXPECT_EQ(vault.id, u"github:acme/vault"_qs);
    // When both sources have a repository, the forge's own entry is the one kept, with its
    // spelling and full access.
    EXPECT_FALSE(row(*modal, u"mona/harbor"_qs)->repository().packagesOnly);

    // The account write of the connect fails: the bench keeps the link.
    backend.inject("/rest/v1/tavrin_projects", AccountStandIn::Fault::serverError);
    pick(*modal, u"acme/vault"_qs);
    QTest::mouseClick(modal->connectButton(), Qt::LeftButton);
    // The account write ends after the click has returned, so its message has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return modal->footerText().startsWith(u"Connected here, but not placed in Tavrin: "_qs); }))
        << modal->footerText().toStdString();
    ASSERT_NE(project->remote(), nullptr);
    EXPECT_EQ(project->remote()->key(), u"github:acme/vault"_qs);
    // The row's ID is only a key, so it must not be stored as if it were a node ID.
    EXPECT_EQ(project->remote()->nodeID(), QString()) << "no login here has its node id";
    EXPECT_TRUE(state.modals().repoPickerProjectID());

    // The account's listings fail: the forge's list stands alone.
    backend.inject("/api/github/repos", AccountStandIn::Fault::serverError);
    backend.inject("/api/gitlab/repos", AccountStandIn::Fault::serverError);
    // The old picker is closed and a new one opened once the faults are in place, so that the
    // listings are read again and fail.
    modal->close();
    modal = open(project);
    // The project is linked to acme/vault by now, but that row came from the account alone, so it
    // is missing here even though it is the project's own.
    ASSERT_TRUE(waitUntil([&] { return modal->rows().size() == 3; }));
    EXPECT_EQ(names(*modal), (QStringList{"acme/lights", "mona/harbor", "mona/old-site"}));
}

} // namespace
