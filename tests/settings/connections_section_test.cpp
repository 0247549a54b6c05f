#include "settings/connections_section.h"

#include "forge/forge_auth.h"
#include "forge/github_client.h"
#include "forge/gitlab_client.h"
#include "platform/defaults_keys.h"
#include "platform/desktop_notification_switch.h"
#include "platform/http_transport.h"
#include "platform/notifier.h"
#include "settings/forge_page.h"
#include "settings/problem_box.h"
#include "settings_fixture.h"
#include "support/device_flow_stand_in.h"
#include "support/github_stand_in.h"
#include "support/gitlab_stand_in.h"
#include "support/notification_server_stand_in.h"
#include "support/secret_service_test.h"
#include "support/wait_until.h"
#include "support/waiting_tokens.h"
#include "ui/kit_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"
#include "ui/titled_button.h"
#include "web/web_engine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString githubClient = u"Iv1.settings"_qs;
const QString gitlabClient = u"gl-settings"_qs;

// Both forges' sign-ins against their device-flow and API stand-ins, with the
// tokens in a keyring service of the test's own. The flows ask for no wait
// between polls; what the browser would be handed is recorded.
class ConnectionsTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        github.addLogin(u"t-main"_qs, u"mona"_qs);
        github.addLogin(u"t-alice"_qs, u"alice"_qs);
        gitlab.addToken(u"t-gl"_qs, u"octo"_qs);
        defaults.setString(DefaultsKeys::githubClientID, githubClient);
        defaults.setString(DefaultsKeys::githubWebURL, githubFlow.baseAddress().toString());
        defaults.setString(DefaultsKeys::githubAPIURL, github.baseAddress().toString());
        defaults.setString(DefaultsKeys::gitlabClientID, gitlabClient);
        defaults.setString(DefaultsKeys::gitlabBaseURL, gitlabFlow.baseAddress().toString());
        auth = std::make_unique<ForgeAuth>(transport, defaults, tokens, [this](Provider provider) {
            return provider == Provider::github
                       ? std::shared_ptr<const Forge>(std::make_shared<GitHubClient>(
                             transport, tokens.source(TokenStore::accessTokenAccount(Provider::github)),
                             github.baseAddress()))
                       : std::shared_ptr<const Forge>(std::make_shared<GitLabClient>(
                             transport, GitLabClient::savedToken(tokens), gitlab.baseAddress(), tokens));
        }, AuthController::SignOutHooks{.revokeGitHubToken = [this](const QString& token) { revoked.append(token); },
                                        .forgetWebSignIn = {}});
    }

    ConnectionsSection* section()
    {
        return place(
            new ConnectionsSection(*auth, wide, runsAsRoot, [this](const QUrl& url) { opened.append(url); }));
    }

    template <class Button> Button* button(const QString& name)
    {
        return window.findChild<Button*>(name, Qt::FindChildrenRecursively);
    }

    // The button of the provider's block, by name, once it is on screen.
    KitButton* waitFor(Provider provider, const QString& name)
    {
        KitButton* found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (KitButton* candidate : connections->signIn(provider).findChildren<KitButton*>(name))
                if (candidate->isVisibleTo(connections))
                    found = candidate;
            return found != nullptr;
        })) << name.toStdString();
        return found;
    }

    // Every text the page shows.
    QStringList shown()
    {
        QStringList texts;
        for (StyledLabel* label : window.findChildren<StyledLabel*>())
            if (label->isVisibleTo(&window))
                texts.append(label->text());
        for (TitledButton* titled : window.findChildren<TitledButton*>())
            if (titled->isVisibleTo(&window))
                texts.append(titled->title());
        return texts;
    }

    // Whether the page shows the text, once the layout has placed it.
    bool shows(const QString& text)
    {
        return waitUntil([&] { return shown().contains(text); });
    }

    HTTPTransport transport;
    TokenStore tokens{freshTestKeychain()};
    GitHubStandIn github;
    GitLabStandIn gitlab;
    DeviceFlowStandIn githubFlow{DeviceFlowStandIn::Forge::github, githubClient, 0};
    DeviceFlowStandIn gitlabFlow{DeviceFlowStandIn::Forge::gitlab, gitlabClient, 0};
    std::unique_ptr<ForgeAuth> auth;
    ConnectionsSection* connections = nullptr;
    QList<QUrl> opened;
    QStringList revoked;
    // Whether the sections made from here on run as root.
    WebEngine::RootCheck runsAsRoot = WebEngine::processRunsAsRoot;
};

TEST(ForgePageRules, OnlyTheForgesOwnHttpsPageOpens)
{
    const QUrl github(u"https://github.com/"_qs);
    struct Case {
        const char* address;
        bool opens;
    };
    for (const Case& row :
         {Case{"https://github.com/login/device", true}, Case{"https://GitHub.com/login/device", true},
          Case{"http://github.com/login/device", false}, Case{"https://github.com.evil.example/login/device", false},
          Case{"https://evil.example/login/device", false}, Case{"https://user@github.com/login/device", false},
          Case{"https://github.com:8443/login/device", false}, Case{"/login/device", false},
          Case{"javascript:alert(1)", false}}) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(ForgePage::mayOpen(QUrl(QString::fromLatin1(row.address)), github), row.opens);
    }
    EXPECT_EQ(ForgePage::typeItAt(QUrl(u"/login/device"_qs), github), u"Type it at github.com/login/device"_qs);
}

TEST_F(ConnectionsTest, SignsInToGitHubAddsAnotherLoginAndSignsOut)
{
    connections = section();
    EXPECT_TRUE(shows(ForgePage::explanation(Provider::github)));
    // The explanations are plain text: no Markdown marks show in them.
    for (const Provider provider : {Provider::github, Provider::gitlab})
        EXPECT_FALSE(ForgePage::explanation(provider).contains(u'`')) << qPrintable(ForgePage::explanation(provider));

    // Keyboard alone: Connect takes Space.
    KitButton* connectButton = waitFor(Provider::github, u"connect"_qs);
    connectButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(connectButton, Qt::Key_Space);
    KitButton* copyAndOpen = waitFor(Provider::github, u"copy-and-open"_qs);
    ASSERT_NE(copyAndOpen, nullptr);
    EXPECT_TRUE(shows(githubFlow.userCode()));
    EXPECT_TRUE(shows(u"Waiting for you to approve it in the browser."_qs));
    render(u"connections-code"_qs);

    // The stand-in's page is no https page of the forge: the code is copied
    // and the page left closed.
    QTest::mouseClick(copyAndOpen, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), githubFlow.userCode());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(waitUntil([&] {
        return std::ranges::any_of(shown(),
                                   [](const QString& text) { return text.startsWith(u"The code is copied."_qs); });
    }));

    githubFlow.approve(u"t-main"_qs);
    ASSERT_NE(waitFor(Provider::github, u"add-login"_qs), nullptr);
    EXPECT_TRUE(shows(u"Connected as mona."_qs));
    EXPECT_EQ(wide.githubLogin(), u"mona"_qs);
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::githubLogin), u"mona"_qs);
    EXPECT_EQ(WaitingTokens::accessToken(tokens, Provider::github), u"t-main"_qs);
    // The grant was taken off the controller; no token shows anywhere.
    EXPECT_EQ(auth->controller(Provider::github).freshGrant(), std::nullopt);
    for (const QString& text : shown())
        EXPECT_FALSE(text.contains(u"t-main"_qs)) << text.toStdString();

    // Another login, with the user's say-so in the window.
    githubFlow.approve(u"t-alice"_qs);
    QTest::mouseClick(waitFor(Provider::github, u"add-login"_qs), Qt::LeftButton);
    ASSERT_NE(waitFor(Provider::github, u"disconnect-alice"_qs), nullptr) << shown().join(u'|').toStdString();
    EXPECT_TRUE(shows(u"Also connected as alice."_qs));
    EXPECT_EQ(WaitingTokens::loginToken(tokens, u"alice"_qs), u"t-alice"_qs);
    render(u"connections-connected"_qs);

    QTest::mouseClick(waitFor(Provider::github, u"disconnect-alice"_qs), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return revoked == QStringList{u"t-alice"_qs}; }));
    EXPECT_EQ(WaitingTokens::loginToken(tokens, u"alice"_qs), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !shown().contains(u"Also connected as alice."_qs); }));

    QTest::mouseClick(waitFor(Provider::github, u"disconnect"_qs), Qt::LeftButton);
    ASSERT_NE(waitFor(Provider::github, u"connect"_qs), nullptr);
    EXPECT_EQ(WaitingTokens::accessToken(tokens, Provider::github), std::nullopt);
    EXPECT_EQ(wide.githubLogin(), std::nullopt);
    EXPECT_FALSE(defaults.contains(DefaultsKeys::githubLogin));
}

TEST_F(ConnectionsTest, SignsTheAppsBrowserOutOfTheForgesWithOnePress)
{
    connections = section();
    EXPECT_TRUE(shows(u"Tavrin's browser stays signed in to GitHub, GitLab and Vercel, and to no other site."_qs));
    auto* signOut = button<QuietButton>(u"sign-out-of-sites"_qs);
    ASSERT_NE(signOut, nullptr);
    signOut->setFocus(Qt::TabFocusReason);
    QTest::keyClick(signOut, Qt::Key_Space);
    EXPECT_TRUE(shows(u"Signed out of GitHub, GitLab and Vercel in Tavrin's browser."_qs));
    EXPECT_FALSE(signOut->isEnabled());
}

TEST_F(ConnectionsTest, AsRootSigningOutSaysWhyAndLeavesTheEngineUnstarted)
{
    runsAsRoot = [] { return true; };
    const bool loaded = WebEngine::isLoaded();
    connections = section();
    auto* signOut = button<QuietButton>(u"sign-out-of-sites"_qs);
    ASSERT_NE(signOut, nullptr);
    QTest::mouseClick(signOut, Qt::LeftButton);
    EXPECT_TRUE(shows(u"Tavrin's browser does not run while Tavrin runs as root."_qs));
    EXPECT_FALSE(shown().contains(u"Signed out of GitHub, GitLab and Vercel in Tavrin's browser."_qs));
    EXPECT_EQ(WebEngine::isLoaded(), loaded);
}

TEST_F(ConnectionsTest, SaysNotificationsAreOffOnlyWhileNoServerTakesThem)
{
    const QString warning = u"Notifications are off for Tavrin, so deploys finishing, services going down and agents "
                            u"asking for you go unsaid."_qs;
    {
        // A server without actions still shows what the app posts.
        NotificationServerStandIn server(NotificationServerStandIn::Actions::none);
        ASSERT_TRUE(server.isRunning());
        connections = section();
        std::optional<bool> off;
        Notifier::shared().askIfOff(&window, [&off](bool answer) { off = answer; });
        ASSERT_TRUE(waitUntil([&] { return off.has_value(); }));
        ASSERT_FALSE(*off);
        EXPECT_FALSE(shown().contains(warning));
    }
    // None at all: the warning shows at the end of the section.
    connections = section();
    EXPECT_TRUE(shows(warning));
    EXPECT_EQ(connections->findChild<StyledLabel*>(u"notifications-off"_qs)->colour(), QColor(232, 160, 32));
    render(u"connections-notifications-off"_qs);
}

// A server takes notifications, but the user switched Tavrin's off in the
// desktop's notification settings (GNOME's per-app "enable", written here
// through its settings service on a private bus of its own): the warning
// shows, and switched on again it goes.
TEST_F(ConnectionsTest, SaysNotificationsAreOffWhenTheDesktopSwitchedTheAppOff)
{
    if (QStandardPaths::findExecutable(u"gsettings"_qs).isEmpty() ||
        QStandardPaths::findExecutable(u"dbus-run-session"_qs).isEmpty())
        GTEST_SKIP() << "the desktop's gsettings and dbus-run-session are needed";
    const auto switchTo = [this](const QString& value) {
        QProcess write;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.path(u"config"_qs));
        write.setProcessEnvironment(environment);
        write.start(u"dbus-run-session"_qs,
                    {u"--"_qs, u"gsettings"_qs, u"set"_qs,
                     u"org.gnome.desktop.notifications.application:"_qs +
                         DesktopNotificationSwitch::settingsPath(DesktopNotificationSwitch::appDesktopID),
                     u"enable"_qs, value});
        ASSERT_TRUE(write.waitForFinished(30000));
        ASSERT_EQ(write.exitCode(), 0) << write.readAllStandardError().toStdString();
    };
    const auto off = [this] {
        std::optional<bool> answer;
        Notifier::shared().askIfOff(&window, [&answer](bool given) { answer = given; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    NotificationServerStandIn server(NotificationServerStandIn::Actions::none);
    ASSERT_TRUE(server.isRunning());
    ASSERT_NO_FATAL_FAILURE(switchTo(u"false"_qs));
    EXPECT_TRUE(off());
    connections = section();
    EXPECT_TRUE(shows(u"Notifications are off for Tavrin, so deploys finishing, services going down and agents "
                      u"asking for you go unsaid."_qs));
    ASSERT_NO_FATAL_FAILURE(switchTo(u"true"_qs));
    EXPECT_FALSE(off());
}

TEST(DesktopNotificationSwitch, NamesTheAppsSettingsPathAsTheDesktopDoes)
{
    EXPECT_EQ(DesktopNotificationSwitch::settingsPath(u"com.brindlecove.Tavrin"_qs),
              u"/org/gnome/desktop/notifications/application/com-brindlecove-tavrin/"_qs);
}

TEST_F(ConnectionsTest, SignsInToGitLabAndShowsARefusalPlainly)
{
    connections = section();
    gitlabFlow.deny();
    QTest::mouseClick(waitFor(Provider::gitlab, u"connect"_qs), Qt::LeftButton);
    ASSERT_NE(waitFor(Provider::gitlab, u"try-again"_qs), nullptr);
    const QList<ProblemBox*> problems = connections->signIn(Provider::gitlab).findChildren<ProblemBox*>();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.front()->text(), u"Cancelled in the browser. Nothing was saved."_qs);
    EXPECT_EQ(WaitingTokens::accessToken(tokens, Provider::gitlab), std::nullopt);
    render(u"connections-refused"_qs);

    gitlabFlow.approve(u"t-gl"_qs);
    QTest::mouseClick(waitFor(Provider::gitlab, u"try-again"_qs), Qt::LeftButton);
    ASSERT_NE(waitFor(Provider::gitlab, u"disconnect"_qs), nullptr);
    EXPECT_TRUE(shows(u"Connected as octo."_qs));
    EXPECT_EQ(WaitingTokens::accessToken(tokens, Provider::gitlab), u"t-gl"_qs);
    EXPECT_EQ(connections->signIn(Provider::gitlab).findChild<KitButton*>(u"add-login"_qs), nullptr);
    // GitLab's sign-in is no GitHub login.
    EXPECT_EQ(wide.githubLogin(), std::nullopt);

    QTest::mouseClick(waitFor(Provider::gitlab, u"disconnect"_qs), Qt::LeftButton);
    ASSERT_NE(waitFor(Provider::gitlab, u"connect"_qs), nullptr);
    EXPECT_EQ(WaitingTokens::accessToken(tokens, Provider::gitlab), std::nullopt);
    EXPECT_TRUE(revoked.isEmpty());
}

} // namespace
