#include "stack_section_fixture.h"

#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "platform/defaults_keys.h"
#include "stack/packages_note.h"
#include "stackview/add_package.h"
#include "stackview/dashboard_view.h"
#include "stackview/expanded_package.h"
#include "stackview/group_header.h"
#include "stackview/package_group_list.h"
#include "stackview/package_tile.h"
#include "stackview/scan_modal.h"
#include "stackview/signed_out_stack.h"
#include "stackview/tavrin_projects_view.h"
#include "stackview/tavrin_services_view.h"
#include "stackview/tavrin_tabs.h"
#include "stackview/tool_button.h"
#include "support/log_lines.h"
#include "support/stand_in_registry.h"
#include "ui/kit_button.h"
#include "ui/outline_button.h"
#include "ui/palette_ground.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Forge = WebApiRoutes::Forge;

class DashboardViewTest : public StackSectionFixture {
protected:
    std::unique_ptr<DashboardView> open(std::optional<AccountEnvironment> account = std::nullopt)
    {
        // The package search asks a registry of the test's own, as the app
        // asks the real ones.
        defaults.setString(DefaultsKeys::npmSearchURL, registry.base());
        auto view = std::make_unique<DashboardView>(*state, *bench,
                                                    DashboardView::Services{.account = account.value_or(sectionEnvironment()),
                                                                            .search = {.transport = &transport,
                                                                                       .defaults = &defaults},
                                                                            .openLink = [](const QUrl&) {},
                                                                            .openSettings = [this] { ++settingsOpened; }},
                                                    &window);
        view->resize(window.size());
        view->show();
        window.show();
        return view;
    }

    // Two account projects, one backed by a bench project, and packages on
    // them and on none.
    void fillStack()
    {
        benchProject(u"Harbor"_s, u"acme/harbor"_s);
        insert("tavrin_projects", {QJsonObject{{u"name"_s, u"harbor"_s}, {u"repo"_s, u"github:acme/harbor"_s}},
                                   QJsonObject{{u"name"_s, u"lighthouse"_s}, {u"repo"_s, u"github:acme/lighthouse"_s}}});
        const auto package = [](const QString& name, const QString& installed, const QString& latest,
                                const QJsonArray& projects) {
            return QJsonObject{{u"name"_s, name}, {u"package_name"_s, name}, {u"registry"_s, u"npm"_s},
                               {u"installed_version"_s, installed}, {u"latest_version"_s, latest},
                               {u"description"_s, u"A package of the stack"_s}, {u"projects"_s, projects}};
        };
        insert("tavrin_packages", {package(u"react"_s, u"18.2.0"_s, u"19.1.0"_s, {u"harbor"_s, u"lighthouse"_s}),
                                   package(u"zod"_s, u"3.22.0"_s, u"3.23.1"_s, {u"harbor"_s}),
                                   package(u"vite"_s, u"5.0.0"_s, u"5.0.0"_s, {u"lighthouse"_s}),
                                   package(u"left-pad"_s, u"1.0.0"_s, u"1.0.1"_s, {})});
        readStack();
    }

    static ToolButton* tool(DashboardView& view, const char* name)
    {
        return view.toolButton(QString::fromLatin1(name));
    }

    int settingsOpened = 0;
    StandInRegistry registry;
};

TEST_F(DashboardViewTest, TheHeaderCountsEverythingWhileTheGroupsFollowTheFilter)
{
    fillStack();
    auto view = open();
    const auto count = [&] { return view->findChild<StyledLabel*>(u"dashboardCount"_s)->text(); };
    EXPECT_EQ(count(), u"3 behind of 4 watched"_s);
    ASSERT_NE(view->groupList(), nullptr);
    const auto titles = [&] {
        QList<std::pair<QString, qsizetype>> shown;
        for (const GroupHeader* header : view->groupList()->headers())
            shown.append({header->accessibleName(), header->groupID() == PackageGroup::unassignedID ? -1 : 0});
        return shown;
    };
    // Outdated at first: Harbor has two behind, the others one each.
    ASSERT_EQ(titles().size(), 3);
    EXPECT_EQ(titles()[0].first, u"Harbor"_s);
    EXPECT_EQ(view->groupList()->tiles().size(), 4);

    QTest::mouseClick(tool(*view, "filterTool"), Qt::LeftButton);
    EXPECT_EQ(view->state().filter(), PackageFilter::ready);
    EXPECT_EQ(view->groupList(), nullptr) << "no verdict is clear";
    EXPECT_EQ(view->findChild<StyledLabel*>(u"dashboardEmptyTitle"_s)->text(), u"Nothing behind."_s);
    EXPECT_EQ(count(), u"3 behind of 4 watched"_s);

    QTest::mouseClick(tool(*view, "filterTool"), Qt::LeftButton);
    EXPECT_EQ(view->state().filter(), PackageFilter::all);
    ASSERT_NE(view->groupList(), nullptr);
    EXPECT_EQ(view->groupList()->tiles().size(), 5) << "react shows under both of its projects";
    EXPECT_TRUE(tool(*view, "filterTool")->toolTip() == u"Showing everything watched"_s);
}

TEST_F(DashboardViewTest, AFilterStepKeepsTheTilesItShowsAgainAndRemakesAChangedPackagesTile)
{
    fillStack();
    bench->insert(ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), u"github:acme/harbor"_s, u"react"_s))
        ->setStateRaw(u"clear"_s);
    auto view = open();
    const auto shown = [&] { return view->groupList() ? view->groupList()->tiles() : QList<PackageTile*>(); };
    ASSERT_TRUE(waitUntil([&] { return !shown().isEmpty(); }));
    // Harbor's group comes first, with its react.
    const QPointer<PackageTile> react = shown().first();
    ASSERT_EQ(react->package().packageName, u"react"_s);

    QTest::mouseClick(tool(*view, "filterTool"), Qt::LeftButton);
    ASSERT_EQ(view->state().filter(), PackageFilter::ready);
    // react alone is ready, under both of its projects.
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
    EXPECT_EQ(view->groupList()->headers().size(), 2) << "nothing unassigned is ready, so it has no heading";
    EXPECT_EQ(shown().first(), react.data()) << "a package shown again in its group keeps its tile";
    EXPECT_TRUE(react && react->isVisible());

    // The package changes: its tile is made again and shows the new version.
    for (TavrinPackage* package : bench->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>()))
        if (package->packageName() == u"react"_s)
            package->setLatestVersion(u"19.2.0"_s);
    ASSERT_TRUE(waitUntil([&] {
        return shown().size() == 2 && shown().first()->package().latestVersion == std::optional(u"19.2.0"_s);
    }));
    EXPECT_TRUE(react.isNull()) << "the tile of the old version is gone";
}

TEST_F(DashboardViewTest, FoldingIsKeptForEveryWindowTidiedAndSorted)
{
    fillStack();
    defaults.setString(DefaultsKeys::tavrinCollapsedGroups, u"\nb\nb\n"_s);
    auto view = open();
    ASSERT_NE(view->groupList(), nullptr);
    const QString first = view->groupList()->headers().first()->groupID();
    QTest::mouseClick(view->groupList()->headers().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->state().collapsed().contains(first); }));
    EXPECT_EQ(defaults.stringValue(DefaultsKeys::tavrinCollapsedGroups),
              QStringList({first, u"b"_s}).join(u'\n') < QStringList({u"b"_s, first}).join(u'\n')
                  ? std::optional(QStringList({first, u"b"_s}).join(u'\n'))
                  : std::optional(QStringList({u"b"_s, first}).join(u'\n')));
    ASSERT_TRUE(waitUntil([&] {
        const auto headers = view->groupList()->headers();
        return !headers.isEmpty() && headers.first()->isFolded();
    }));
    // A folded group keeps its heading but shows no tiles.
    EXPECT_EQ(view->groupList()->tiles().size(), 2);
}

TEST_F(DashboardViewTest, TheRefreshScansTheProfilesRepositoriesAndAFailedReadWritesNothing)
{
    fillStack();
    auto view = open();
    DashboardState& dashboard = view->state();

    setProfile(std::nullopt);
    dashboard.refreshStatus();
    ASSERT_TRUE(waitUntil([&] { return !dashboard.scanning(); }));
    EXPECT_TRUE(dashboard.configuring()) << "nothing to scan opens the scan dialog";
    EXPECT_FALSE(wide.packagesNote());
    ASSERT_TRUE(waitUntil([&] {
        auto* scan = qobject_cast<ScanModal*>(view->overlay());
        return scan && !scan->state().loading();
    }));
    dashboard.setConfiguring(false);

    standIn->inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::serverError);
    const qint64 token = wide.packagesToken();
    const qsizetype before = standIn->requests().size();
    dashboard.refreshStatus();
    ASSERT_TRUE(waitUntil([&] { return !dashboard.scanning(); }));
    ASSERT_TRUE(wide.packagesNote());
    EXPECT_EQ(wide.packagesToken(), token);
    EXPECT_EQ(standIn->requests().size(), before + 1) << "after a failed read nothing is scanned or written";

    ASSERT_TRUE(run<void>([&](TavrinClient& client, QObject* context, auto done) {
        client.setScanRepos({u"acme/harbor"_s}, account, context, done);
    }));
    standIn->webApi().setScanPayload(
        Forge::github, {{u"packages"_s, QJsonArray()}, {u"stacks"_s, QJsonArray()}, {u"reposScanned"_s, 1}});
    QTest::mouseClick(tool(*view, "refreshTool"), Qt::LeftButton);
    EXPECT_TRUE(tool(*view, "refreshTool")->isSpinning());
    ASSERT_TRUE(waitUntil([&] { return !dashboard.scanning(); }));
    EXPECT_EQ(wide.packagesNote(), u"Scanned 1 repo. Analysis continues on the server."_s);
    EXPECT_EQ(wide.packagesToken(), token + 1);
    EXPECT_EQ(requestsTo("/api/github/scan").last().target, "/api/github/scan?repos=acme/harbor");
}

// A stack request whose session the backend no longer renews says that the
// session ended and to sign in again, not the backend's refusal, which goes
// to the log.
TEST_F(DashboardViewTest, ARequestOfASessionThatEndedSaysSoInTheAppsWords)
{
    const QString ended = u"Your Tavrin session ended \u2014 sign in again. Nothing on this computer was changed."_s;
    fillStack();
    setProfile(QStringList{u"acme/harbor"_s});
    window.resize(1240, 820);
    PaletteGround ground(&Palette::bg, 0, &window);
    ground.resize(window.size());
    ground.lower();
    auto view = open();
    DashboardState& dashboard = view->state();
    struct Case {
        const char* screen;
        // Sends the screen's request; gives what the screen shows once it failed.
        std::function<std::optional<QString>()> shown;
    };
    const QList<Case> cases{
        {"the stack's refresh",
         [&] {
             dashboard.refreshStatus();
             EXPECT_TRUE(waitUntil([&] { return !dashboard.scanning(); }));
             renderScreens(window, u"stack"_s, u"dashboard-session-ended"_s, &window);
             return wide.packagesNote();
         }},
        {"the scan dialog",
         [&]() -> std::optional<QString> {
             dashboard.setConfiguring(true);
             ScanModal* scan = nullptr;
             EXPECT_TRUE(waitUntil([&] {
                 scan = qobject_cast<ScanModal*>(view->overlay());
                 return scan && !scan->state().loading();
             }));
             const std::optional<QString> problem = scan ? scan->state().problem() : std::nullopt;
             renderScreens(window, u"stack"_s, u"scan-session-ended"_s, &window);
             dashboard.setConfiguring(false);
             return problem;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.screen);
        auth->signIn(QString::fromLatin1(email), QString::fromLatin1(password));
        ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
        ASSERT_NO_FATAL_FAILURE(endSessionElsewhere());
        const LogLines log;
        EXPECT_EQ(test.shown(), ended);
        EXPECT_FALSE(LogLines::lines().filter(u"Refresh Token Not Found"_s).isEmpty()) << "the refusal is not logged";
    }
}

TEST_F(DashboardViewTest, TheTabsFollowTheWindowAndTheOverlaysRank)
{
    fillStack();
    auto view = open();
    auto* tabs = view->findChild<TavrinTabs*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->selectedIndex(), int(TavrinTab::packages));
    // Keyboard alone: Left moves to projects, Space takes it.
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Left);
    QTest::keyClick(tabs, Qt::Key_Space);
    EXPECT_EQ(state->place().tavrinTab(), TavrinTab::projects);
    EXPECT_EQ(view->toolButton(u"filterTool"_s), nullptr) << "the filter belongs to the packages tab";
    EXPECT_NE(view->toolButton(u"refreshTool"_s), nullptr);
    auto* projects = view->findChild<TavrinProjectsView*>();
    ASSERT_NE(projects, nullptr);
    ASSERT_EQ(projects->shownCards().size(), 2);
    projects->open(projects->shownCards().first(), std::nullopt);
    ASSERT_NE(projects->opened(), nullptr);
    state->place().setTavrinTab(TavrinTab::services);
    EXPECT_EQ(tabs->selectedIndex(), int(TavrinTab::services));
    EXPECT_EQ(view->toolButton(u"refreshTool"_s), nullptr);
    EXPECT_EQ(view->findChild<TavrinProjectsView*>(), nullptr);
    EXPECT_NE(view->findChild<TavrinServicesView*>(), nullptr);
    state->place().setTavrinTab(TavrinTab::packages);

    // A tile opens the package; the scan dialog shows over it and gives it
    // back when it closes.
    ASSERT_NE(view->groupList(), nullptr);
    QTest::mouseClick(view->groupList()->tiles().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ExpandedPackage*>(view->overlay()) != nullptr; }));
    view->state().setAdding(true);
    view->state().setConfiguring(true);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ScanModal*>(view->overlay()) != nullptr; }));
    view->state().setConfiguring(false);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ExpandedPackage*>(view->overlay()) != nullptr; }));
}

TEST_F(DashboardViewTest, ASignedOutAccountShowsTheWayToTheSettingsOnEveryTab)
{
    Keychain empty = freshTestKeychain();
    SupabaseAuth signedOut(config(), TokenStore(empty), transport, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return signedOut.phase().kind == SupabaseAuth::Phase::Kind::signedOut; }));
    AccountEnvironment account = sectionEnvironment();
    account.auth = &signedOut;
    for (const TavrinTab tab : {TavrinTab::projects, TavrinTab::packages, TavrinTab::services}) {
        state->place().setTavrinTab(tab);
        auto view = open(account);
        QCoreApplication::processEvents();
        SignedOutStack* shown = nullptr;
        for (SignedOutStack* candidate : view->findChildren<SignedOutStack*>())
            if (candidate->isVisible())
                shown = candidate;
        ASSERT_NE(shown, nullptr) << int(tab);
        const int before = settingsOpened;
        shown->key()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(shown->key(), Qt::Key_Space);
        EXPECT_EQ(settingsOpened, before + 1) << int(tab);
    }
}

// A package just added is seldom behind: the list opens to everything so it
// shows, where the filter on "behind" would have hidden it.
TEST_F(DashboardViewTest, APackageJustAddedShowsWhateverTheFilter)
{
    registry.body = R"({"objects":[]})";
    fillStack();
    auto view = open();
    ASSERT_EQ(view->state().filter(), PackageFilter::outdated);
    view->state().setAdding(true);
    AddPackage* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = qobject_cast<AddPackage*>(view->overlay())) != nullptr; }));
    auto* name = sheet->findChild<QLineEdit*>(u"addPackageName"_s);
    name->setFocus();
    QTest::keyClicks(name, u"tiny-lib"_s);
    QTest::keyClick(name, Qt::Key_Return);
    const auto shows = [&](const QString& package) {
        if (!view->groupList())
            return false;
        const QList<PackageTile*> tiles = view->groupList()->tiles();
        return std::ranges::any_of(tiles, [&](const PackageTile* tile) { return tile->package().packageName == package; });
    };
    ASSERT_TRUE(waitUntil([&] { return shows(u"tiny-lib"_s); }));
    EXPECT_EQ(view->state().filter(), PackageFilter::all);
}

// With no project in the account the projects tab says what comes next, and
// its button (keyboard alone) opens the scan settings; projects read later
// take its place.
TEST_F(DashboardViewTest, AnEmptyProjectsTabLeadsToTheScanAndGivesWayToTheProjects)
{
    window.resize(1240, 820);
    PaletteGround ground(&Palette::bg, 0, &window);
    ground.resize(window.size());
    ground.lower();
    state->place().setTavrinTab(TavrinTab::projects);
    // What a read of an empty account notes.
    wide.setPackagesNote(nothingWatchedNote());
    auto view = open();
    auto* empty = view->findChild<QWidget*>(u"projectsEmpty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(view->findChild<StyledLabel*>(u"projectsEmptyTitle"_s)->text(), u"No projects in Tavrin yet."_s);
    // Each tab's header in its own words: the projects tab counts projects
    // and leaves the packages' note to the packages tab.
    const auto header = [&] {
        const auto* note = view->findChild<StyledLabel*>(u"dashboardNote"_s);
        return std::pair(view->findChild<StyledLabel*>(u"dashboardCount"_s)->text(),
                         note->isHidden() ? QString() : note->text());
    };
    EXPECT_EQ(header(), std::pair(u"0 projects"_s, QString()));
    renderScreens(window, u"stack"_s, u"dashboard-projects-empty"_s, &window);
    state->place().setTavrinTab(TavrinTab::packages);
    EXPECT_EQ(header(), std::pair(u"0 watched"_s, nothingWatchedNote()));
    state->place().setTavrinTab(TavrinTab::projects);
    auto* scan = view->findChild<KitButton*>(u"scanFirst"_s);
    scan->setFocus(Qt::TabFocusReason);
    QTest::keyClick(scan, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ScanModal*>(view->overlay()) != nullptr; }));
    view->state().setConfiguring(false);

    fillStack();
    ASSERT_TRUE(waitUntil([&] { return view->findChild<TavrinProjectsView*>() != nullptr; }));
    EXPECT_EQ(view->findChild<QWidget*>(u"projectsEmpty"_s), nullptr);
    EXPECT_EQ(header().first, u"2 projects"_s);
}

TEST_F(DashboardViewTest, Screens)
{
    const auto shoot = [&](const QString& name) {
        renderScreens(window, u"stack"_s, name, &window);
    };
    window.resize(1240, 820);
    // The window's ground, as the bench gives every section.
    PaletteGround ground(&Palette::bg, 0, &window);
    ground.resize(window.size());
    ground.lower();
    auto empty = open();
    shoot(u"dashboard-empty"_s);
    empty.reset();

    fillStack();
    bench->insert(ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), u"github:acme/harbor"_s, u"react"_s))
        ->setStateRaw(u"blocked_with_path"_s);
    auto view = open();
    QTest::mouseClick(view->toolButton(u"filterTool"_s), Qt::LeftButton);
    QTest::mouseClick(view->toolButton(u"filterTool"_s), Qt::LeftButton);
    wide.setPackagesNote(u"Scanned 2 repos. Analysis continues on the server."_s);
    shoot(u"dashboard"_s);
    state->place().setTavrinTab(TavrinTab::projects);
    QCoreApplication::processEvents();
    shoot(u"dashboard-projects"_s);
    state->place().setTavrinTab(TavrinTab::services);
    QCoreApplication::processEvents();
    shoot(u"dashboard-services"_s);
    state->place().setTavrinTab(TavrinTab::packages);

    QTest::mouseClick(view->groupList()->tiles().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ExpandedPackage*>(view->overlay()) != nullptr; }));
    auto* detail = qobject_cast<ExpandedPackage*>(view->overlay());
    detail->state().detachProject(u"lighthouse"_s);
    QCoreApplication::processEvents();
    shoot(u"package-detail"_s);
    view->state().setOpenedID(std::nullopt);

    benchProject(u"Web"_s, u"acme/web"_s);
    setProfile(std::nullopt);
    standIn->webApi().setScanPayload(
        Forge::github,
        {{u"packages"_s, QJsonArray{QJsonObject{{u"packageName"_s, u"express"_s}, {u"displayName"_s, u"express"_s},
                                                {u"registry"_s, u"npm"_s}, {u"repos"_s, QJsonArray{u"acme/web"_s}},
                                                {u"versionsByRepo"_s, QJsonObject()}},
                                    QJsonObject{{u"packageName"_s, u"requests"_s}, {u"displayName"_s, u"requests"_s},
                                                {u"registry"_s, u"pypi"_s},
                                                {u"repos"_s, QJsonArray{u"acme/web"_s, u"acme/harbor"_s}},
                                                {u"versionsByRepo"_s, QJsonObject()}}}},
         {u"stacks"_s, QJsonArray()},
         {u"skipped"_s, QJsonArray{QJsonObject{{u"repo"_s, u"acme/empty"_s}, {u"name"_s, u"empty"_s}}}},
         {u"reposScanned"_s, 2}});
    view->state().setConfiguring(true);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ScanModal*>(view->overlay()) != nullptr; }));
    auto* scan = qobject_cast<ScanModal*>(view->overlay());
    ASSERT_TRUE(waitUntil([&] { return !scan->state().loading(); }));
    scan->state().scan();
    ASSERT_TRUE(waitUntil([&] { return !scan->state().scanning(); }));
    shoot(u"scan-dialog"_s);
}

} // namespace
