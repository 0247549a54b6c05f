#include "settings/tavrin_accounts_block.h"

#include "account/account_fixture.h"
#include "app/app_wide.h"
#include "app/tavrin_scene_root.h"
#include "forge/forge_auth.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "settings/connections_section.h"
#include "settings_fixture.h"
#include "support/device_flow_stand_in.h"
#include "support/loopback_http_server.h"
#include "support/stand_in_forges.h"
#include "support/waiting_tokens.h"
#include "ui/colour_dot.h"
#include "ui/look_scope.h"
#include "web/web_engine.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"
#include "web/tavrin_web_sheet.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// An answer in which the app is installed on one account. With it a handed-over GitHub grant ends
// in a listed account and opens no sheet.
const QJsonArray oneInstallation{
    QJsonObject{{u"installationId"_s, 7}, {u"accountLogin"_s, u"mona"_s}, {u"accountType"_s, u"User"_s}}};

// The scanner's accounts over a signed-in session of the stand-in backend, with
// this computer signed in to the GitHub stand-in as mona (and alice beside
// her) and to GitLab. GitHub's web pages come from a site of the test's own,
// on another host name than the account's site.
class TavrinAccountsBlockTest : public SignedInAccount {
protected:
    void SetUp() override
    {
        SignedInAccount::SetUp();
        // The members below need the signed-in session, which a skipped or failed base SetUp does
        // not provide.
        if (IsSkipped() || HasFatalFailure())
            return;
        // mona holds the main GitHub token and alice a second one stored under her login, so
        // handing over every GitHub token means two. The GitLab token is there for the test that
        // expects unlinking to remove it.
        forges.signIn(u"t-main"_s, u"mona"_s);
        forges.github.addLogin(u"t-alice"_s, u"alice"_s);
        ASSERT_TRUE(WaitingTokens::save(forges.tokens, u"t-alice"_s, TokenStore::loginAccount(u"alice"_s)));
        ASSERT_TRUE(WaitingTokens::save(forges.tokens, u"t-gl"_s, TokenStore::accessTokenAccount(Provider::gitlab)));
        (new QVBoxLayout(&window))->setContentsMargins(22, 22, 22, 22);
        window.resize(560, 360);
    }

    ForgeAuth& forgeAuth() { return forges.services->auth(); }

    // Changes the host name and keeps the port, so requests still reach githubSite while its pages
    // count as another site than the account's.
    QUrl githubWeb() const
    {
        QUrl address = githubSite.baseAddress();
        address.setHost(u"localhost"_s);
        return address;
    }

    // The layout hands the block to the window, which destroys it; the pointer is kept for
    // takeGrant() and installSheet().
    TavrinAccountsBlock* open(Provider provider, SupabaseAuth* account)
    {
        block = new TavrinAccountsBlock(provider, forgeAuth(), account, githubWeb(), WebEngine::processRunsAsRoot);
        window.layout()->addWidget(block);
        static_cast<QVBoxLayout*>(window.layout())->addStretch(1);
        window.show();
        // The keyboard checks read QApplication::focusWidget(), which needs an active window.
        QApplication::setActiveWindow(&window);
        return block;
    }

    // Writes straight into the backend for the signed-in user, so a test can begin with linked
    // accounts that no grant has brought.
    void linkRows(const QByteArray& table, const QJsonArray& rows)
    {
        ASSERT_TRUE(standIn->insertRows(userID, table, rows));
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (StyledLabel* label : window.findChildren<StyledLabel*>())
            if (label->isVisibleTo(&window))
                texts.append(label->text());
        return texts;
    }
    // Waits for the text, so it suits what is still on its way. To check that a text is absent,
    // look into shownTexts() once something else shows that the list has arrived.
    bool shows(const QString& text) const
    {
        return waitUntil([&] { return shownTexts().contains(text); });
    }
    // Gives null when there is no such row. Ask again after each press and do not keep the
    // pointer, since the rows are redrawn.
    QuietButton* unlinkButton(const QString& username) const
    {
        return window.findChild<QuietButton*>(u"unlink-"_s + username);
    }
    bool addShown() const
    {
        auto* add = window.findChild<OutlineButton*>(u"add-installation"_s);
        return add && add->isVisibleTo(&window);
    }
    // A line that exists but is hidden counts as no problem, the same as no line.
    std::optional<QString> problem() const
    {
        auto* line = window.findChild<StyledLabel*>(u"scanner-problem"_s);
        return line && line->isVisibleTo(&window) ? std::optional(line->text()) : std::nullopt;
    }
    // The tokens the account received, oldest first, refresh tokens included.
    const QStringList& handed() const { return standIn->webApi().receivedTokens(); }
    // The usernames of a table's rows, read behind the client's back.
    QByteArray stored(const char* table)
    {
        // string_agg over no rows gives null, which coalesce turns into an empty text. An emptied
        // table therefore reads as "" and a query that failed as "(unread)". Sorting by name keeps
        // the result independent of the order of insertion.
        const auto names = standIn->database().value(
            QByteArray("select coalesce(string_agg(username, ',' order by username), '') from tavrbench.") + table);
        return names && *names ? **names : QByteArray("(unread)");
    }

    void render(const QString& name) { renderThroughSettings(window, wide, u"settings"_s, name); }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    StandInForges forges{defaults};
    // Declared before the server because its handler appends here, so the list has to outlive it.
    QList<QByteArray> githubPages;
    // Whether the installation page sends the user straight back to the
    // account's site, as GitHub does once the app is installed.
    bool sendsBack = false;
    LoopbackHttpServer githubSite{[this](const LoopbackHttpServer::Request& request) {
        // Noted before the answer is chosen, so a visit that is redirected is recorded too.
        githubPages.append(request.path());
        if (!sendsBack)
            return std::optional(LoopbackHttpServer::Answer{
                .status = 200,
                .headers = {{"Content-Type", "text/html"}},
                .body = "<h2 style='background:#e8e0d0;margin:0;padding:8px'>Install Tavrin</h2>"
                        "<p>Choose the repositories the app may read.</p>"});
        // Points at the account's site, which the sheet takes as the end of the installation.
        QUrl back = standIn->baseAddress();
        back.setPath(u"/settings/installed"_s);
        return std::optional(LoopbackHttpServer::Answer{.status = 302, .headers = {{"Location", back.toEncoded()}}});
    }};
    QWidget window;
    TavrinSceneRoot root{window, wide};
    TavrinAccountsBlock* block = nullptr;
};

TEST_F(TavrinAccountsBlockTest, ListsTheLinkedAccountsAndUnlinksOnTheSecondPress)
{
    // The block offers an installation when this computer has a GitHub sign-in, so the stored ones
    // are read before it is opened.
    ASSERT_TRUE(forges.readSignIns());
    // hubot has no account type, which leaves mona's row as the one that can show "organization".
    linkRows("tavrin_github_accounts", {QJsonObject{{u"username"_s, u"mona"_s}, {u"account_type"_s, u"Organization"_s}},
                                        QJsonObject{{u"username"_s, u"hubot"_s}}});
    // A GitLab account beside the GitHub ones, so that the list can be checked for leaving it out.
    linkRows("tavrin_gitlab_accounts", {QJsonObject{{u"username"_s, u"tanuki"_s}}});
    open(Provider::github, auth.get());
    ASSERT_TRUE(waitUntil([&] { return unlinkButton(u"hubot"_s) != nullptr; }));
    EXPECT_TRUE(shows(u"Tavrin's scanner, through:"_s));
    EXPECT_TRUE(shows(u"@mona"_s));
    EXPECT_TRUE(shows(u"organization"_s)) << "the account's type, lower-cased";
    EXPECT_FALSE(shownTexts().contains(u"@tanuki"_s)) << "GitLab's accounts are the other block's";
    EXPECT_TRUE(waitUntil([&] { return addShown(); }));
    render(u"scanner-accounts"_s);

    // The first press only asks; a press on another row moves the question.
    QTest::mouseClick(unlinkButton(u"mona"_s), Qt::LeftButton);
    EXPECT_EQ(unlinkButton(u"mona"_s)->title(), u"sure?"_s);
    // The keyboard alone does it too: the row asking keeps the keyboard, so a
    // second Space confirms.
    unlinkButton(u"hubot"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(unlinkButton(u"hubot"_s), Qt::Key_Space);
    EXPECT_EQ(unlinkButton(u"mona"_s)->title(), u"Disconnect"_s);
    EXPECT_EQ(unlinkButton(u"hubot"_s)->title(), u"sure?"_s);
    ASSERT_EQ(QApplication::focusWidget(), unlinkButton(u"hubot"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The row goes after the backend has been asked, so this is waited for; the table is then read
    // directly to see that the right row was removed.
    ASSERT_TRUE(waitUntil([&] { return unlinkButton(u"hubot"_s) == nullptr; }));
    EXPECT_EQ(stored("tavrin_github_accounts"), "mona");
    EXPECT_TRUE(std::holds_alternative<AuthController::Connected>(forgeAuth().controller(Provider::github).phase()))
        << "unlinking from the scanner leaves this computer's GitHub sign-in";

    // A row takes the keyboard back only while it holds it: redrawn after the
    // user went elsewhere, the block leaves the keyboard where it is.
    unlinkButton(u"mona"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(unlinkButton(u"mona"_s), Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), unlinkButton(u"mona"_s));
    auto* elsewhere = new QLineEdit;
    window.layout()->addWidget(elsewhere);
    elsewhere->setFocus(Qt::TabFocusReason);
    // The field takes the keyboard once it is shown.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == elsewhere; }));
    // A change of the GitLab sign-in makes the GitHub block redraw as well, while mona's row is
    // still asking. Had the row claimed the keyboard again, the field would have lost it here.
    forgeAuth().controller(Provider::gitlab).disconnect();
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);

    // Without a GitHub token on this computer there is nothing to install with.
    forgeAuth().controller(Provider::github).disconnect();
    forgeAuth().controller(Provider::github).disconnect();
    EXPECT_TRUE(waitUntil([&] { return !addShown(); }));
}

// GitLab differs from GitHub here: unlinking the account also removes the token this computer
// holds.
TEST_F(TavrinAccountsBlockTest, UnlinkingGitLabEndsThisComputersGitLabSignIn)
{
    linkRows("tavrin_gitlab_accounts", {QJsonObject{{u"username"_s, u"tanuki"_s}}});
    open(Provider::gitlab, auth.get());
    ASSERT_TRUE(waitUntil([&] { return unlinkButton(u"tanuki"_s) != nullptr; }));
    EXPECT_FALSE(addShown()) << "GitLab has no app to install";
    // The first press turns the button into the question and the second confirms it. The button is
    // looked up for each, as the row may have been redrawn between them.
    QTest::mouseClick(unlinkButton(u"tanuki"_s), Qt::LeftButton);
    QTest::mouseClick(unlinkButton(u"tanuki"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return unlinkButton(u"tanuki"_s) == nullptr; }));
    // Empty, and not "(unread)", so the query ran and found no rows.
    EXPECT_EQ(stored("tavrin_gitlab_accounts"), "");
    EXPECT_EQ(WaitingTokens::accessToken(forges.tokens, Provider::gitlab), std::nullopt);
    EXPECT_TRUE(shows(u"Tavrin's scanner has nothing on GitLab yet."_s));
    // With nothing linked the dot takes the palette's neutral rule colour.
    EXPECT_EQ(window.findChild<ColourDot*>()->colour(), LookScope::of(&window).palette.rule);
}

TEST_F(TavrinAccountsBlockTest, SignedOutItReadsNothingAndDropsAGrant)
{
    // Signed out before the block is made, so its first state is the one without an account.
    auth->signOut();
    open(Provider::github, auth.get());
    EXPECT_TRUE(shows(u"Sign in under Account first."_s));
    EXPECT_TRUE(shows(u"Tavrin's scanner has nothing on GitHub yet."_s));
    block->takeGrant({u"t-main"_s, std::nullopt});
    // Checked before signing in, because the same request is expected right after it.
    EXPECT_TRUE(requestsTo("/rest/v1/tavrin_github_accounts").isEmpty());
    // Signing in is the barrier: the block reads at once, and only then.
    auth->signIn(QString::fromLatin1(email), QString::fromLatin1(password));
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/rest/v1/tavrin_github_accounts").isEmpty(); }));
    // Had the grant been kept for later, t-main would have been sent after signing in.
    EXPECT_TRUE(handed().isEmpty()) << "a grant that came while signed out went nowhere";
    EXPECT_TRUE(shows(u"Tavrin's scanner has nothing on GitHub yet."_s));
}

// What handing a fresh grant to the account leads to, by what the account
// answers about the GitHub app.
struct HandOverCase {
    // Becomes the last part of the test's name, where GoogleTest allows letters, digits and
    // underscores, so no spaces or dashes.
    const char* name;
    Provider provider;
    // Empty means the account sees the app installed nowhere. What happens then depends on the
    // slug.
    QJsonArray installations;
    // The app's name in GitHub's web address, such as tavrin-app in
    // /apps/tavrin-app/installations/new. None means the account did not say.
    std::optional<QString> slug;
    // Each case offers both t-main and r-main; GitHub's expect the access token alone and GitLab's
    // the refresh token after it.
    QStringList handed;
    // The installation page the sheet opens on, from "/apps/".
    std::optional<QString> sheet;
    // When this is set the test looks for the problem and does not compare listed.
    std::optional<QString> problem;
    QString listed;
};

class HandOver : public TavrinAccountsBlockTest, public testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOver, FollowsTheAccountsAnswer)
{
    const HandOverCase& row = GetParam();
    // Set before open() so that the answer is in place when the grant arrives.
    standIn->webApi().setGitHubApp(row.installations, row.slug);
    open(row.provider, auth.get());
    // Waits until the block has begun its own reading, so the grant meets a block that is already
    // at work. The GitLab table is asked for whichever provider the block shows.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/rest/v1/tavrin_gitlab_accounts").isEmpty(); }));
    block->takeGrant({u"t-main"_s, u"r-main"_s});
    ASSERT_TRUE(waitUntil([&] { return handed() == row.handed; }));
    if (row.problem) {
        ASSERT_TRUE(waitUntil([&] { return problem() == row.problem; })) << problem().value_or(u"none"_s).toStdString();
    } else {
        ASSERT_TRUE(shows(row.listed));
        EXPECT_EQ(problem(), std::nullopt);
    }
    if (row.sheet) {
        ASSERT_NE(block->installSheet(), nullptr);
        EXPECT_EQ(block->installSheet()->title(), u"Install Tavrin on GitHub"_s);
        // The web engine loads the page in its own time, so the visit is waited for at the site
        // and compared by its whole path.
        EXPECT_TRUE(waitUntil([&] { return githubPages.contains(row.sheet->toUtf8()); }));
    } else {
        EXPECT_EQ(block->installSheet(), nullptr);
    }
}

// The slug ../../login must end like a missing one: put into the address,
// /apps/../../login/installations/new would resolve to /login/installations/new, outside the app's
// pages. In both cases the problem is told and no sheet opens.
INSTANTIATE_TEST_SUITE_P(
    ScannerAccounts, HandOver,
    testing::Values(
        HandOverCase{
            "installed", Provider::github, oneInstallation, u"tavrin-app"_s, {u"t-main"_s}, {}, {}, u"@octo-main"_s},
        HandOverCase{"notInstalledOpensTheInstallation",
                     Provider::github,
                     {},
                     u"tavrin-app"_s,
                     {u"t-main"_s},
                     u"/apps/tavrin-app/installations/new"_s,
                     {},
                     u"@octo-main"_s},
        HandOverCase{"notInstalledAndNowhereToInstall",
                     Provider::github,
                     {},
                     {},
                     {u"t-main"_s},
                     {},
                     u"Tavrin is not installed on any GitHub account, and Tavrin did not say where to install it."_s,
                     {}},
        HandOverCase{"aSlugThatIsNoName",
                     Provider::github,
                     {},
                     u"../../login"_s,
                     {u"t-main"_s},
                     {},
                     u"Tavrin is not installed on any GitHub account, and Tavrin did not say where to install it."_s,
                     {}},
        HandOverCase{
            "gitLabWithItsRefreshToken", Provider::gitlab, {}, {}, {u"t-main"_s, u"r-main"_s}, {}, {}, u"@tanuki"_s}),
    [](const testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

TEST_F(TavrinAccountsBlockTest, AfterInstallingEveryGitHubTokenIsHandedOverAgain)
{
    linkRows("tavrin_github_accounts", {QJsonObject{{u"username"_s, u"octo-main"_s}}});
    open(Provider::github, auth.get());
    ASSERT_TRUE(waitUntil([&] { return addShown(); }));

    // Offered even though the account has an installation already: the user
    // is adding another.
    QTest::mouseClick(window.findChild<OutlineButton*>(u"add-installation"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return block->installSheet() != nullptr; }));
    // Pressing the button hands over the main token first; alice's waits until the sheet is done.
    EXPECT_EQ(handed(), QStringList{u"t-main"_s});
    // The engine paints in a process of its own: the page is there once a
    // grab of it holds its heading's colour.
    QWidget* page = block->installSheet()->view();
    // Compares a point in the heading, halfway across and 12 pixels down, with one near the lower
    // right corner. Before the page is painted both have the same colour, so the difference shows
    // that the heading is there.
    ASSERT_TRUE(waitUntil([&] {
        const QImage image = page->grab().toImage();
        return image.pixelColor(image.width() / 2, 12) != image.pixelColor(image.width() - 4, image.height() - 4);
    }));
    renderThroughSettings(*block->installSheet()->window(), wide, u"settings"_s, u"install-sheet"_s);

    // Done: alice's token, then the main one; the account still sees no
    // installation, which is said and not offered again.
    standIn->webApi().setGitHubApp({}, u"tavrin-app"_s);
    QTest::mouseClick(block->installSheet()->findChild<QWidget*>(u"webSheetDone"_s), Qt::LeftButton);
    // Three in all: one from the button and two after the sheet was closed.
    ASSERT_TRUE(waitUntil([&] { return handed().size() == 3; }));
    EXPECT_EQ(handed(), (QStringList{u"t-main"_s, u"t-alice"_s, u"t-main"_s}));
    ASSERT_TRUE(waitUntil([&] { return problem().has_value(); }));
    EXPECT_TRUE(problem()->startsWith(u"GitHub still reports no installation"_s));
    // A second sheet here would send the user round in a circle, so the failed installation ends
    // in the problem line.
    EXPECT_EQ(block->installSheet(), nullptr);
}

TEST_F(TavrinAccountsBlockTest, TheInstallationEndsWhenGitHubSendsTheUserBackToTheAccount)
{
    // Read by the site's handler at each request, so it has to be set before the button opens the
    // page.
    sendsBack = true;
    linkRows("tavrin_github_accounts", {QJsonObject{{u"username"_s, u"octo-main"_s}}});
    open(Provider::github, auth.get());
    ASSERT_TRUE(waitUntil([&] { return addShown(); }));
    QTest::mouseClick(window.findChild<OutlineButton*>(u"add-installation"_s), Qt::LeftButton);
    // GitHub's page answers with the account's site; that page is never
    // loaded, the sheet closes, and the tokens go over again.
    ASSERT_TRUE(waitUntil([&] { return handed().size() == 3; }));
    // One visit and no more, so the sheet did not load the page a second time.
    EXPECT_EQ(githubPages, QList<QByteArray>{"/apps/tavrin-app/installations/new"});
    EXPECT_EQ(block->installSheet(), nullptr);
    EXPECT_TRUE(requestsTo("/settings/installed").isEmpty());
    EXPECT_EQ(problem(), std::nullopt);
}

// Runs the path from a device sign-in to the account with the real connections section, so
// takeGrant() is not called by the test.
TEST_F(TavrinAccountsBlockTest, AGitHubSignInInTheConnectionsPageIsHandedToTheAccount)
{
    DeviceFlowStandIn flow{DeviceFlowStandIn::Forge::github, u"Iv1.scanner"_s, 0};
    defaults.setString(DefaultsKeys::githubClientID, u"Iv1.scanner"_s);
    defaults.setString(DefaultsKeys::githubWebURL, flow.baseAddress().toString());
    (void)WaitingTokens::remove(forges.tokens, Provider::github);
    forges.github.addLogin(u"t-new1"_s, u"newcomer"_s);
    // The section is given no account of its own; it finds the session through AppWide, so this
    // comes before it is made.
    wide.setAccount(auth.get());
    AuthController& github = forgeAuth().controller(Provider::github);
    auto* connections = new ConnectionsSection(forgeAuth(), wide, WebEngine::processRunsAsRoot);
    window.layout()->addWidget(connections);
    window.show();
    // Approved before the sign-in begins, so the test does not have to catch the moment when the
    // code is shown.
    flow.approve(u"t-new1"_s);
    github.beginSignIn();
    ASSERT_TRUE(waitUntil([&] { return handed() == QStringList{u"t-new1"_s}; }));
    // An empty value shows that the grant has been used up, so another block that looks for one
    // cannot hand it over again.
    EXPECT_EQ(github.freshGrant(), std::nullopt) << "the grant was taken, once";
    EXPECT_TRUE(shows(u"@octo-new1"_s));
    wide.setAccount(nullptr);
}

} // namespace
