// The stack section in the real executable against the account's stand-in:
// signed in from the settings window, it scans the bench's two repositories,
// opens a project's full view and copies its upgrade command to the display's
// clipboard.

#include "real_window.h"

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "app/bench_section.h"
#include "app/tavrin_tab.h"
#include "bench/single_window.h"
#include "forge/http_transport.h"
#include "model/remote_source.h"
#include "platform/defaults_keys.h"
#include "settings/settings_tabs.h"
#include "settings/settings_window.h"
#include "stack/command_block.h"
#include "stack/copy_button.h"
#include "stack/stack_card.h"
#include "stackview/dashboard_view.h"
#include "stackview/expanded_project.h"
#include "stackview/scan_modal.h"
#include "stackview/tavrin_projects_view.h"
#include "stackview/tavrin_tabs.h"
#include "stackview/tool_button.h"
#include "support/account/account_stand_in.h"
#include "support/secret_service_test.h"
#include "ui/kit_button.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString stackEmail = u"ada@example.com"_s;
const QString stackPassword = u"hunter2 hunter2"_s;
const QStringList stackRepositories{u"acme/harbor"_s, u"acme/lighthouse"_s};

// The account's rows: a project on each repository, the packages they use,
// and verdicts that make Harbor's two upgrades ready together.
void seedStackAccount(AccountStandIn& standIn, const QByteArray& user)
{
    const auto package = [](const QString& name, const QString& installed, const QString& latest,
                            const QStringList& projects) {
        return QJsonObject{{u"name"_s, name},
                           {u"package_name"_s, name},
                           {u"registry"_s, u"npm"_s},
                           {u"installed_version"_s, installed},
                           {u"latest_version"_s, latest},
                           {u"projects"_s, QJsonArray::fromStringList(projects)}};
    };
    const auto clear = [](const QString& name) {
        return QJsonObject{{u"repo"_s, u"github:acme/harbor"_s},
                           {u"package_name"_s, name},
                           {u"state"_s, u"clear"_s},
                           {u"batch_safe"_s, true}};
    };
    ASSERT_TRUE(standIn.insertRows(user, "tavrin_profile",
                                   {QJsonObject{{u"id"_s, QString::fromLatin1(user)}, {u"email"_s, stackEmail}}}));
    ASSERT_TRUE(standIn.insertRows(user, "tavrin_projects",
                                   {QJsonObject{{u"name"_s, u"harbor"_s}, {u"repo"_s, u"github:acme/harbor"_s}},
                                    QJsonObject{{u"name"_s, u"lighthouse"_s}, {u"repo"_s, u"github:acme/lighthouse"_s}}}));
    ASSERT_TRUE(standIn.insertRows(user, "tavrin_packages",
                                   {package(u"react"_s, u"18.2.0"_s, u"19.1.0"_s, {u"harbor"_s, u"lighthouse"_s}),
                                    package(u"zod"_s, u"3.22.0"_s, u"3.23.1"_s, {u"harbor"_s})}));
    ASSERT_TRUE(standIn.insertRows(user, "tavrin_analyses", {clear(u"react"_s), clear(u"zod"_s)}));
}

// What the scan finds: both packages in both repositories.
QJsonObject stackScanReply()
{
    QJsonObject versions;
    for (const QString& repository : stackRepositories)
        versions.insert(repository, u"18.2.0"_s);
    const auto found = [&](const QString& name) {
        return QJsonObject{{u"packageName"_s, name}, {u"displayName"_s, name}, {u"registry"_s, u"npm"_s},
                           {u"repos"_s, QJsonArray::fromStringList(stackRepositories)},
                           {u"versionsByRepo"_s, versions}};
    };
    return {{u"packages"_s, QJsonArray{found(u"react"_s), found(u"zod"_s)}},
            {u"stacks"_s, QJsonArray()},
            {u"reposScanned"_s, 2}};
}

// A bench project on each of the repositories.
void addStackProjects(ModelContext& bench)
{
    for (const QString& repository : stackRepositories) {
        const QString name = repository.section(u'/', 1);
        Project* project = bench.insert(ModelObject::make<Project>(name.at(0).toUpper() + name.mid(1), nullptr,
                                                                   Stage::building, QString(),
                                                                   QDateTime::currentDateTimeUtc(), std::nullopt,
                                                                   QString()));
        project->setRemote(bench.insert(ModelObject::make<RemoteSource>(repository.section(u'/', 0, 0), name, QString(),
                                                                        Provider::github)));
    }
}

// The bench's projects in the store file the app opens.
void writeStackBench(const QString& path)
{
    auto opened = ModelContext::open({StoreConfiguration{QString(), path, benchSchema()}});
    ASSERT_TRUE(opened.has_value());
    addStackProjects(**opened);
    ASSERT_TRUE((*opened)->save().has_value());
}

// Where the settings window's account tab and sign-in fields sit in a window
// of `size`: a twin of it, lent the signed-out `session`, is measured.
struct SignInPlaces {
    QPoint accountTab;
    QPoint email;
    QPoint password;
};

SignInPlaces measureSignIn(QSize size, SupabaseAuth& session)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(u"settings.ini"_s));
    AppWide wide(defaults);
    wide.setAccount(&session);
    auto opened = ModelContext::open({StoreConfiguration{QString(), QString(), benchSchema()}});
    if (!opened)
        return {};
    auto* twin = new SettingsWindow(SettingsEnvironment{
        .wide = wide, .context = **opened, .agentEndpoint = [] { return std::optional<AgentEndpoint>(); }});
    const std::unique_ptr<SettingsWindow> owned(twin);
    SingleWindow::prepare(*twin, u"Settings"_s, size, wide);
    twin->resize(size);
    twin->show();
    int account = 0;
    while (account < twin->tabs().tabs().size() && twin->tabs().tabs()[account].title != u"Account"_s)
        ++account;
    twin->showPage(account);
    QCoreApplication::processEvents();
    const auto centre = [twin](const char* name) {
        auto* field = twin->findChild<QLineEdit*>(QLatin1StringView(name));
        return field ? field->mapTo(twin, field->rect().center()) : QPoint();
    };
    return {twin->tabs().mapTo(twin, twin->tabs().segmentRects().value(account).center().toPoint()), centre("email"),
            centre("password")};
}

class RealWindowStack : public RealWindow {
protected:
    void SetUp() override
    {
        RealWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        requireSecretService();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto made = AccountStandIn::create();
        ASSERT_TRUE(made) << made.error().toStdString();
        m_standIn = std::move(*made);
        const QByteArray user = m_standIn->addUser(stackEmail, stackPassword);
        ASSERT_NO_FATAL_FAILURE(seedStackAccount(*m_standIn, user));
        m_standIn->webApi().setScanPayload(WebApiRoutes::Forge::github, stackScanReply());

        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        ASSERT_NO_FATAL_FAILURE(writeStackBench(dataFolder() + u"/default.store"_s));
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(DefaultsKeys::didSeedStore.toString(), true);
        settings.setValue(DefaultsKeys::supabaseURL.toString(), m_standIn->baseAddress().toString());
        settings.setValue(DefaultsKeys::supabaseAnonKey.toString(), QString::fromLatin1(m_standIn->anonKey()));
        settings.setValue(DefaultsKeys::tavrinSiteURL.toString(), m_standIn->baseAddress().toString());
        // The app keeps the session's token in the test's Secret Service.
        m_launchEnvironment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    }

    BackendConfig backend() const
    {
        return {.baseURL = m_standIn->baseAddress(),
                .anonKey = m_standIn->anonKey(),
                .siteURL = m_standIn->baseAddress()};
    }

    // Whether the stand-in took a request to a path starting with `path`.
    bool reached(const QByteArray& path, const QByteArray& method = {}) const
    {
        return std::ranges::any_of(m_standIn->requests(), [&](const LoopbackHttpServer::Request& request) {
            return request.path().startsWith(path) && (method.isEmpty() || request.method == method);
        });
    }

    // The text on the display's clipboard now.
    QString clipboard() const
    {
        return QString::fromUtf8(output(QStringLiteral(CLIPBOARD_TEXT_PROGRAM), {}, xEnvironment()).value_or(""));
    }

    // The twin's stack caches read from the account as the app reads them.
    bool readTwinStack(TavrinClient& client, ModelContext& caches)
    {
        std::optional<bool> read;
        QObject context;
        client.readStack(caches, &context, [&](std::expected<TavrinClient::StackCounts, SupabaseError> counts) {
            read = counts.has_value();
        });
        return waitUntil([&] { return read.has_value(); }) && *read;
    }

    std::unique_ptr<AccountStandIn> m_standIn;
};

TEST_F(RealWindowStack, SignsInScansTwoRepositoriesOpensAProjectAndCopiesItsUpgradeCommand)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    HTTPTransport transport;
    SupabaseAuth twinSession(backend(), TokenStore(freshTestKeychain()), transport, std::nullopt);

    // Signs in from the settings window's account page.
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"ctrl+comma"_s}));
    const QString settingsWindow = awaitWindow(u"Settings"_s);
    ASSERT_FALSE(settingsWindow.isEmpty()) << "Ctrl+, showed no settings window";
    ASSERT_TRUE(xdotool({u"windowfocus"_s, settingsWindow}));
    const QSize settingsSize = windowSizeOf(settingsWindow);
    ASSERT_TRUE(settingsSize.isValid());
    const SignInPlaces signIn = measureSignIn(settingsSize, twinSession);
    ASSERT_FALSE(signIn.email.isNull()) << "the twin's account page has no sign-in";
    click(signIn.accountTab, settingsWindow);
    stillScreen(settingsWindow);
    click(signIn.email, settingsWindow);
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, stackEmail}));
    click(signIn.password, settingsWindow);
    ASSERT_TRUE(xdotool({u"type"_s, u"--delay"_s, u"5"_s, stackPassword}));
    ASSERT_TRUE(xdotool({u"key"_s, u"Return"_s}));
    ASSERT_TRUE(settles(DefaultsKeys::syncEmail.toString(), stackEmail)) << "the account never signed in";
    ASSERT_TRUE(xdotool({u"key"_s, u"ctrl+w"_s}));
    ASSERT_TRUE(waitUntil([&] { return shownWindow(u"Settings"_s).isEmpty(); }));

    // The twin signs in to the same account and reads the same stack.
    twinSession.signIn(stackEmail, stackPassword);
    ASSERT_TRUE(waitUntil([&] { return twinSession.phase().kind != SupabaseAuth::Phase::Kind::signingIn; }));
    ASSERT_EQ(twinSession.phase().kind, SupabaseAuth::Phase::Kind::signedIn);
    TavrinClient twinClient(twinSession, transport);
    TwinWindow twin;
    twin.wide().setAccount(&twinSession);
    addStackProjects(twin.context());
    ASSERT_TRUE(readTwinStack(twinClient, twin.context()));

    // The stack section, then the scan dialog from the header's tool.
    click(twin.segment(twin.header().sectionToggle(), 2));
    ASSERT_TRUE(settles(u"benchSection"_s, u"dashboard"_s));
    twin.state().setBenchSection(BenchSection::dashboard);
    twin.root().rootView().refresh();
    QCoreApplication::processEvents();
    auto* dashboard = twin.root().findChild<DashboardView*>();
    ASSERT_NE(dashboard, nullptr);
    ToolButton* configure = dashboard->toolButton(u"configureTool"_s);
    ASSERT_NE(configure, nullptr);
    stillScreen();
    click(twin.centre(configure));

    dashboard->state().setConfiguring(true);
    KitButton* scan = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto* modal = qobject_cast<ScanModal*>(dashboard->overlay());
        return modal && !modal->state().loading() && (scan = modal->findChild<KitButton*>(u"scanButton"_s)) &&
               scan->isEnabled();
    }));
    // The window is too short for the whole dialog: its body is scrolled to
    // the button with the wheel, over the columns' headings.
    QScrollArea* body = nullptr;
    for (QWidget* above = scan->parentWidget(); above && above != dashboard->overlay(); above = above->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(above))
            body = scroll;
    ASSERT_NE(body, nullptr);
    const QPoint headings = body->viewport()->mapTo(&twin.root(), QPoint(body->viewport()->width() / 6, 12));
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QPoint scanAt = twin.centre(scan);
    stillScreen();
    ASSERT_TRUE(xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(headings.x()),
                         QString::number(headings.y())}));
    for (int wheel = 0; wheel < 10; ++wheel)
        ASSERT_TRUE(xdotool({u"click"_s, u"5"_s}));
    stillScreen();
    click(scanAt);
    ASSERT_TRUE(waitUntil([&] { return reached("/api/github/scan"); })) << "no scan reached the stand-in";
    const auto scans = std::ranges::find_if(m_standIn->requests(), [](const LoopbackHttpServer::Request& request) {
        return request.path() == "/api/github/scan";
    });
    EXPECT_EQ(QUrlQuery(QUrl::fromEncoded(scans->target)).queryItemValue(u"repos"_s, QUrl::FullyDecoded),
              stackRepositories.join(u','));
    // The versions found are written into the tracked packages.
    ASSERT_TRUE(waitUntil([&] { return reached("/rest/v1/tavrin_packages", "PATCH") || reached("/rest/v1/tavrin_packages", "POST"); }))
        << "the scan wrote nothing";
    stillScreen();
    ASSERT_TRUE(xdotool({u"key"_s, u"--window"_s, m_window, u"Escape"_s}));
    dashboard->state().setConfiguring(false);
    ASSERT_TRUE(readTwinStack(twinClient, twin.context()));

    // The projects tab, and Harbor's card opened to its full view.
    auto* tabs = dashboard->findChild<TavrinTabs*>();
    ASSERT_NE(tabs, nullptr);
    stillScreen();
    click(tabs->mapTo(&twin.root(), tabs->segmentRects().value(int(TavrinTab::projects)).center().toPoint()));
    twin.state().setTavrinTab(TavrinTab::projects);
    QWidget* card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = twin.root().findChild<QWidget*>(u"projectCard:harbor"_s)) != nullptr; }));
    QCoreApplication::processEvents();
    const QPoint cardAt = card->mapTo(&twin.root(), QPoint(card->width() / 4, 14));
    stillScreen();
    click(cardAt);

    auto* projects = dashboard->findChild<TavrinProjectsView*>();
    ASSERT_NE(projects, nullptr);
    const auto harbor = std::ranges::find_if(projects->shownCards(),
                                             [](const StackCard& shown) { return shown.projectName == u"harbor"_s; });
    ASSERT_NE(harbor, projects->shownCards().end());
    projects->open(*harbor, std::nullopt);
    ASSERT_NE(projects->opened(), nullptr);
    QCoreApplication::processEvents();
    QWidget* ready = projects->opened()->findChild<QWidget*>(u"readyToUpgrade"_s);
    ASSERT_NE(ready, nullptr) << "Harbor's upgrades are not ready together";
    auto* command = ready->findChild<CommandBlock*>();
    ASSERT_NE(command, nullptr);
    const QPoint copyAt = twin.centre(command->copyButton());
    ASSERT_TRUE(command->text().contains(u"react@19.1.0"_s)) << command->text().toStdString();

    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/stack"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(stillScreen().save(folder + u"/real-window-expanded-project.png"_s));
    click(copyAt);
    EXPECT_TRUE(waitUntil([&] { return clipboard() == command->text(); }))
        << "the clipboard holds " << clipboard().toStdString() << ", not " << command->text().toStdString();
}

} // namespace
