// The stack section in the real executable against the account's stand-in:
// signed in from the settings window, it scans the bench's two repositories,
// opens a project's full view and copies its upgrade command to the display's
// clipboard.

#include "real_window_sign_in.h"

#include "account/supabase_auth.h"
#include "account/tavrin_client.h"
#include "app/bench_section.h"
#include "app/tavrin_tab.h"
#include "bench/single_window.h"
#include "platform/http_transport.h"
#include "model/remote_source.h"
#include "platform/defaults_keys.h"
#include "settings/settings_tabs.h"
#include "settings/settings_window.h"
#include "stack/stack_card.h"
#include "stackview/command_block.h"
#include "stackview/copy_button.h"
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
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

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
                                   {QJsonObject{{u"id"_s, QString::fromLatin1(user)}, {u"email"_s, accountEmail}}}));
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

class RealWindowStack : public RealWindowAccount {
protected:
    void SetUp() override
    {
        RealWindowAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(seedStackAccount(*m_standIn, m_user));
        m_standIn->webApi().setScanPayload(WebApiRoutes::Forge::github, stackScanReply());

        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        ASSERT_NO_FATAL_FAILURE(writeStackBench(dataFolder() + u"/default.store"_s));
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(DefaultsKeys::didSeedStore.toString(), true);
    }

    // Whether the stand-in took a request to a path starting with `path`.
    bool reached(const QByteArray& path, const QByteArray& method = {}) const
    {
        return std::ranges::any_of(m_standIn->requests(), [&](const LoopbackHttpServer::Request& request) {
            return request.path().startsWith(path) && (method.isEmpty() || request.method == method);
        });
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
};

TEST_F(RealWindowStack, SignsInScansTwoRepositoriesOpensAProjectAndCopiesItsUpgradeCommand)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    HTTPTransport transport;
    SupabaseAuth twinSession(backend(), TokenStore(freshTestKeychain()), transport, std::nullopt);

    // Signs in from the settings window's account page.
    ASSERT_NO_FATAL_FAILURE(signInFromSettings(twinSession));

    // The twin signs in to the same account and reads the same stack.
    twinSession.signIn(accountEmail, accountPassword);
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
    twin.state().place().setBenchSection(BenchSection::dashboard);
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
    // At the window's first size the dialog's action row shows without
    // scrolling: the columns give way, not the button.
    QScrollArea* body = nullptr;
    for (QWidget* above = scan->parentWidget(); above && above != dashboard->overlay(); above = above->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(above))
            body = scroll;
    ASSERT_NE(body, nullptr);
    const QRect shown(body->mapTo(&twin.root(), QPoint()), body->size());
    const QPoint scanAt = twin.centre(scan);
    EXPECT_TRUE(shown.contains(QRect(scan->mapTo(&twin.root(), QPoint()), scan->size())))
        << "the Scan button lies below the dialog's fold";
    // The real dialog has read its repositories, and its Scan button takes
    // clicks, once the button shows as the twin's does.
    const QRect scanPlace(scan->mapTo(&twin.root(), QPoint()), scan->size());
    const QImage scanReady = twin.root().grab(scanPlace).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(waitUntil([&] { return screen().copy(scanPlace) == scanReady; })) << "the Scan button never shows ready";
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
    twin.state().place().setTavrinTab(TavrinTab::projects);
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
