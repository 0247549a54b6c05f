/*
 * Drives a real SettingsWindow with key presses, clicks and shortcuts, and checks which page
 * shows, where the focus lands and what the AI Access page lists. The tests share the fixture's
 * `wide` state and `defaults`: text scale, theme, account, forges and grants are set on `wide`,
 * and the window has to follow. Pages are addressed by plain index, so the tab order checked in
 * the first test is what the other tests lean on. Window activation and keychain answers arrive
 * later through the event loop, which is why those steps poll with waitUntil.
 */
#include "settings/settings_window.h"

#include "agents/commands_allowed.h"
#include "app/app_state.h"
#include "account/supabase_auth.h"
#include "app/menu_commands.h"
#include "forge/auth_controller.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "platform/home_shortened.h"
#include "settings/command_grants_block.h"
#include "settings/settings_page.h"
#include "settings/settings_tabs.h"
#include "settings_fixture.h"
#include "support/answered_grants.h"
#include "support/git_fixture.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace {

class SettingsWindowTest : public SettingsFixture {};

TEST_F(SettingsWindowTest, ShowsTheEightPagesInOrderAndFollowsTheTextScale)
{
    SettingsWindow settings(environment());
    QStringList titles;
    for (const SettingsTabs::Tab& tab : settings.tabs().tabs())
        titles.append(tab.title);
    // Other tests use these positions as bare numbers: 1 is Categories, 3 Review, 5 Account and 6
    // AI Access. Moving a page means changing them too.
    EXPECT_EQ(titles, (QStringList{u"Appearance"_qs, u"Categories"_qs, u"Connections"_qs, u"Review"_qs, u"Files"_qs,
                                   u"Account"_qs, u"AI Access"_qs, u"Time"_qs}));
    // The titles above come from the tab bar, this count from the pages, so a tab without a page
    // is caught.
    ASSERT_EQ(settings.pageCount(), 8);

    struct Case {
        double scale;
        int width;
        int pageHeight;
    };
    // Sizes are the base times the scale, rounded: 560 x 1.25 = 700, and 430 x 1.25 = 537.5 gives
    // 538. The last row repeats the first, so going back to 1.0 must restore the sizes exactly.
    for (const Case& row : {Case{1.0, 560, 430}, Case{1.25, 700, 538}, Case{1.0, 560, 430}}) {
        SCOPED_TRACE(row.scale);
        // The window already exists and no events are processed before the checks, so it has to
        // resize within this call.
        wide.setTextScale(row.scale);
        EXPECT_EQ(settings.width(), row.width);
        EXPECT_GT(settings.height(), row.pageHeight);
        for (int i = 0; i < settings.pageCount(); ++i)
            EXPECT_EQ(settings.page(i).height(), row.pageHeight);
    }
}

TEST_F(SettingsWindowTest, TheTabsSwitchPagesByPointerAndByKeyboard)
{
    SettingsWindow settings(environment());
    new TavrinSceneRoot(settings, wide);
    settings.show();
    settle();
    SettingsTabs& tabs = settings.tabs();
    EXPECT_EQ(settings.currentIndex(), 0);

    // The click goes to the middle of the fourth segment, in the bar's own coordinates. Window and
    // bar each keep a current index, and both must move.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.segmentRects()[3].center().toPoint());
    EXPECT_EQ(settings.currentIndex(), 3);
    EXPECT_EQ(tabs.currentIndex(), 3);

    // Keyboard alone: the tab row takes the focus, Right moves along, Space chooses.
    tabs.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Right);
    QTest::keyClick(&tabs, Qt::Key_Space);
    // The keys start from the page the click chose: 3 plus two steps right is 5, Account.
    EXPECT_EQ(settings.currentIndex(), 5);
    EXPECT_TRUE(settings.page(5).isVisible());
}

// The window opens with the keyboard on the page bar, its ring showing, so
// the first keys choose a page.
TEST_F(SettingsWindowTest, OpensWithTheKeyboardShownOnThePageBar)
{
    SettingsWindow settings(environment());
    new TavrinSceneRoot(settings, wide);
    settings.show();
    settings.activateWindow();
    // Qt reports a focus widget only while one of its windows is active, and activation comes from
    // the window system some time after show().
    ASSERT_TRUE(waitUntil([&] { return settings.isActiveWindow(); }));
    SettingsTabs& tabs = settings.tabs();
    EXPECT_EQ(QApplication::focusWidget(), &tabs);
    ASSERT_NE(tabs.focusRing(), nullptr) << "the keyboard is on the bar unseen";
    // Keys sent to the window handle go to whichever widget holds the focus. Sent straight to the
    // bar, they would arrive even if the focus were elsewhere.
    QTest::keyClick(settings.windowHandle(), Qt::Key_Right);
    QTest::keyClick(settings.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(settings.currentIndex(), 1);
}

// Keyboard alone, "Tab, e-mail, Tab, password" must land where it reads: one
// Tab from the page bar reaches each page's first control, never a stop that
// shows nothing (the page's scroll view), in both looks and at either text
// scale.
TEST_F(SettingsWindowTest, OneTabFromThePageBarReachesEachPagesFirstControl)
{
    requireSecretService();
    // A skip or fatal failure inside a helper returns from the helper alone, so the test has to
    // look for it and leave by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The account and the forges lent, as the app lends them, so their pages
    // show their fields and buttons.
    HTTPTransport transport;
    SupabaseAuth account({.baseURL = QUrl(u"http://127.0.0.1:9"_qs), .anonKey = "anon",
                          .siteURL = QUrl(u"http://127.0.0.1:9"_qs)},
                         TokenStore(freshTestKeychain()), transport, std::nullopt);
    ForgeServices forges(defaults, wide.transport(), TokenStore(freshTestKeychain()));
    wide.setAccount(&account);
    wide.setForges(&forges);
    // Connect shows once the sign-ins have read the keyring.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::none_of(std::array{Provider::github, Provider::gitlab}, [&](Provider provider) {
            return std::holds_alternative<AuthController::ReadingToken>(forges.auth().controller(provider).phase());
        });
    }));
    // Each page's first control: its kind, and its name where the page has one.
    struct Case {
        const char* page;
        const char* kind;
        QString name;
    };
    // One row for each page, in tab order, because the loop picks rows by page index. The title
    // check there catches rows out of step.
    const Case cases[] = {
        {"Appearance", "SegmentTrack", {}}, {"Categories", "NewButton", {}}, {"Connections", "AccentButton", u"connect"_qs},
        {"Review", "SegmentTrack", {}},     {"Files", "NewButton", {}},      {"Account", "QLineEdit", u"email"_qs},
        {"AI Access", "NewButton", {}},     {"Time", "QCheckBox", {}},
    };
    SettingsWindow settings(environment());
    new TavrinSceneRoot(settings, wide);
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return settings.isActiveWindow(); }));
    // The two looks are paired, not crossed: dark at 1.0 and light at 1.6, so 16 page visits, all
    // in the same open window.
    for (const auto& [theme, scale] : {std::pair{ThemePreference::dark, 1.0}, {ThemePreference::light, 1.6}}) {
        wide.setThemePreference(theme);
        wide.setTextScale(scale);
        for (int index = 0; index < settings.pageCount(); ++index) {
            const Case& row = cases[index];
            SCOPED_TRACE(std::string(row.page) + " at " + std::to_string(scale));
            ASSERT_EQ(settings.tabs().tabs()[index].title, QLatin1String(row.page));
            settings.showPage(index);
            // The previous round left the focus inside a page, so each round puts it back on the
            // bar before the single Tab.
            settings.tabs().setFocus(Qt::TabFocusReason);
            QTest::keyClick(settings.windowHandle(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            // A widget is not its own ancestor and the scroll view sits outside its content, so
            // focus resting on the scroll view fails here.
            EXPECT_TRUE(settings.page(index).widget()->isAncestorOf(focused))
                << "the keyboard is on " << focused->metaObject()->className();
            EXPECT_STREQ(focused->metaObject()->className(), row.kind);
            if (!row.name.isEmpty()) {
                EXPECT_EQ(focused->objectName(), row.name);
            }
            EXPECT_TRUE(focused->isVisible());
        }
    }
    // `wide` belongs to the fixture and outlives the local account and forges, so it must let go
    // of them before they are destroyed.
    wide.setAccount(nullptr);
    wide.setForges(nullptr);
}

TEST_F(SettingsWindowTest, TheMenuCommandOpensSettingsWithCtrlComma)
{
    AppState state(wide, std::nullopt, std::nullopt);
    QMainWindow main;
    int opened = 0;
    MenuCommands::install(main, state, MenuCommands::Actions{.openSettings = [&] { ++opened; }});
    // The search goes by shortcut, one level below the menu bar: the item may move to another
    // menu, but not into a submenu.
    QAction* found = nullptr;
    for (QAction* menu : main.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Comma))
                found = item;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(), u"Settings\u2026"_qs);
    found->trigger();
    EXPECT_EQ(opened, 1);
}

TEST_F(SettingsWindowTest, EveryPageRendersInEveryLook)
{
    SettingsWindow settings(environment());
    new TavrinSceneRoot(settings, wide);
    settings.show();
    for (int i = 0; i < settings.pageCount(); ++i) {
        settings.showPage(i);
        // "AI Access" becomes "ai-access". The commands test renders under "ai-access-commands",
        // which keeps the two names apart.
        const QString name = settings.tabs().tabs()[i].title.toLower().replace(u' ', u'-');
        render(settings, name);
    }
}

TEST_F(SettingsWindowTest, AIAccessListsTheRepositoriesWhereCommandsRunWithoutAskingEachRevocable)
{
    GitFixture git;
    const QString alpha = git.path(u"alpha"_qs);
    const QString beta = git.path(u"beta"_qs);
    git.init(alpha);
    git.init(beta);
    // The grants as the app keeps them, granted as the agent pane grants.
    AnsweredGrants grants(freshTestKeychain());
    wide.setGrants(&grants);
    const CommandsAllowed allowed(defaults, grants);
    using Commands = CommandsAllowed::Commands;
    ASSERT_TRUE(allowed.set(Commands::runWithoutAsking, beta));

    SettingsWindow settings(environment());
    new TavrinSceneRoot(settings, wide);
    settings.show();
    settings.showPage(6);
    auto* block = settings.findChild<CommandGrantsBlock*>();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(block->folders(), QStringList{homeShortened(beta)});
    // A grant made elsewhere shows at once.
    ASSERT_TRUE(allowed.set(Commands::runWithoutAsking, alpha));
    // Alpha was granted last yet is listed first, so the order does not follow the time of
    // granting. The Revoke step below counts on beta being the second row.
    EXPECT_EQ(block->folders(), (QStringList{homeShortened(alpha), homeShortened(beta)}));
    render(settings, u"ai-access-commands"_qs);

    // Keyboard alone: the second row's Revoke takes the grant of beta back.
    const QList<OutlineButton*> revokes = block->findChildren<OutlineButton*>(u"revoke-commands"_qs);
    ASSERT_EQ(revokes.size(), 2);
    revokes[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(revokes[1], Qt::Key_Space);
    // The click is followed by a wait because the row may go only after more events. The buttons
    // found earlier may be gone by then, so the last check looks them up afresh.
    ASSERT_TRUE(waitUntil([&] { return block->folders().size() == 1; }));
    EXPECT_EQ(allowed.commands(beta), Commands::ask);
    EXPECT_EQ(allowed.commands(alpha), Commands::runWithoutAsking);
    EXPECT_FALSE(block->problemLine().isVisible());
    EXPECT_EQ(block->findChildren<OutlineButton*>(u"revoke-commands"_qs).size(), 1);
}

// The settings opened as the app starts, before the keychain has answered for
// the signing key, list the grants once it has.
TEST_F(SettingsWindowTest, AIAccessListsTheGrantsOnceTheKeychainAnswers)
{
    GitFixture git;
    const QString alpha = git.path(u"alpha"_qs);
    git.init(alpha);
    const Keychain keychain = freshTestKeychain();
    {
        // This first set of grants lives only in the inner scope. What the second set knows must
        // come from `defaults` and the same keychain.
        AnsweredGrants before(keychain);
        ASSERT_TRUE(CommandsAllowed(defaults, before).set(CommandsAllowed::Commands::runWithoutAsking, alpha));
    }
    // Plain SignedGrants rather than AnsweredGrants, since the test needs the time before the key
    // has been read.
    SignedGrants grants(keychain);
    wide.setGrants(&grants);

    SettingsWindow settings(environment());
    new TavrinSceneRoot(settings, wide);
    settings.show();
    settings.showPage(6);
    auto* block = settings.findChild<CommandGrantsBlock*>();
    ASSERT_NE(block, nullptr);
    // Nothing between creating the grants and this line may wait or run the event loop, such as
    // settle(), or the keychain could answer first and the list would no longer be empty.
    EXPECT_TRUE(block->folders().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return block->folders() == QStringList{homeShortened(alpha)}; }));
}

} // namespace
