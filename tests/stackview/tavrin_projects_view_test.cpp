#include "stack_view_fixture.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/tavrin_analysis.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "platform/defaults.h"
#include "app/agent_handoff.h"
#include "stackview/expanded_project.h"
#include "stackview/stack_actions.h"
#include "stackview/tavrin_projects_view.h"
#include "support/store_fault.h"
#include "ui/kit_button.h"
#include "ui/styled_label.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The projects tab over the stand-in's inventory: four scanned projects, one
// the scan list leaves out, one typed by hand, and one no package names.
class TavrinProjectsViewTest : public StackViewFixture {
protected:
    void SetUp() override
    {
        StackViewFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QJsonArray projects;
        QJsonArray packages;
        // The order is unsorted and mixes letter case and numbers on purpose, so that a list in
        // insertion or plain character order would fail the sorting check.
        const QStringList scanned{u"web 10"_s, u"Beta"_s, u"web 2"_s, u"alpha"_s};
        // "later" gets a project and a package like the others but is left out of the scan list
        // built below. Spaces are dropped for the keys: "web 10" becomes "github:acme/web10" and
        // "pkg-web10".
        for (const QString& name : scanned + QStringList{u"later"_s}) {
            const QString repo = u"github:acme/"_s + QString(name).remove(u' ');
            projects.append(QJsonObject{{u"name"_s, name}, {u"repo"_s, repo}});
            packages.append(QJsonObject{{u"package_name"_s, u"pkg-"_s + QString(name).remove(u' ')},
                                        {u"registry"_s, u"npm"_s}, {u"installed_version"_s, u"1.0.0"_s},
                                        {u"latest_version"_s, u"2.0.0"_s}, {u"projects"_s, QJsonArray{name}}});
        }
        // With a null repository this project can never match the scan list, yet it must still get
        // a card and not count as unscanned.
        projects.append(QJsonObject{{u"name"_s, u"by hand"_s}, {u"repo"_s, QJsonValue()}});
        packages.append(QJsonObject{{u"package_name"_s, u"manual"_s}, {u"registry"_s, u"npm"_s},
                                    {u"installed_version"_s, u"1.0.0"_s}, {u"latest_version"_s, u"1.0.0"_s},
                                    {u"projects"_s, QJsonArray{u"by hand"_s}}});
        // No package lists this project, so the tab leaves it out altogether: it is absent from
        // the expected names.
        projects.append(QJsonObject{{u"name"_s, u"empty"_s}, {u"repo"_s, u"github:acme/empty"_s}});
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects", projects));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages", packages));
        QJsonArray scanList;
        for (const QString& name : scanned)
            scanList.append(u"github:acme/"_s + QString(name).remove(u' '));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_profile",
                                        {QJsonObject{{u"id"_s, QString::fromLatin1(userID)}, {u"scan_repos"_s, scanList}}}));
        readStack();
    }

    // Kept apart from SetUp so that a test can place a request in the state before the view
    // exists.
    void show()
    {
        // The window is the parent, but `view` owns the widget. As a member of the derived fixture
        // it is destroyed before the window in the base, and Qt then removes it from the parent's
        // children, so it is not deleted twice.
        view = std::make_unique<TavrinProjectsView>(state, *context, readingEnvironment(), [](const QUrl&) {},
                                                    [this] { ++configured; }, &window);
        view->resize(window.size());
        window.show();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QStringList names() const
    {
        QStringList shown;
        for (const StackCard& card : view->shownCards())
            shown.append(card.name);
        return shown;
    }

    // Gives a null ID when no cached package has that name, and also when the fetch fails, since a
    // failure is read as an empty list.
    QUuid packageID(const QString& name) const
    {
        for (const TavrinPackage* package : context->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>()))
            if (package->packageName() == name)
                return package->id();
        return {};
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    std::unique_ptr<TavrinProjectsView> view;
    int configured = 0;
};

} // namespace

TEST(TavrinProjectsGridTest, ColumnsFollowTheWidth)
{
    // Each pair straddles a threshold. From 674 on, every further column takes 314 more: 674 + 314
    // = 988 and 988 + 314 = 1302. The count stops at 4 however wide the view, and never drops
    // below 1, even at 100.
    const QList<std::pair<double, int>> widths{{673, 1}, {674, 2}, {987, 2}, {988, 3}, {1301, 3}, {1302, 4}, {3000, 4}, {100, 1}};
    for (const auto& [width, columns] : widths)
        EXPECT_EQ(TavrinProjectsView::gridColumns(width), columns) << width;
}

TEST_F(TavrinProjectsViewTest, ListsTheScannedCardsByNameAndNamesTheRest)
{
    show();
    // Letter case is ignored, so "alpha" precedes "Beta", and digits compare as numbers, so "web
    // 2" precedes "web 10".
    EXPECT_EQ(names(), (QStringList{u"alpha"_s, u"Beta"_s, u"by hand"_s, u"later"_s, u"web 2"_s, u"web 10"_s}));
    // "later" is among the shown cards' names but has no card widget; it appears only in the line
    // of unscanned projects.
    EXPECT_EQ(view->findChild<QWidget*>(u"projectCard:later"_s), nullptr);
    EXPECT_NE(view->findChild<QWidget*>(u"projectCard:by hand"_s), nullptr);
    auto* unscanned = view->findChild<KitButton*>(u"unscannedLine"_s);
    ASSERT_NE(unscanned, nullptr);
    EXPECT_EQ(unscanned->findChild<StyledLabel*>()->text(), u"Not scanned: later"_s);
    QTest::mouseClick(unscanned, Qt::LeftButton);
    EXPECT_EQ(configured, 1);
    renderScreens(*view, u"stack"_s, u"projects-tab"_s, &window);

    // A card request opens the card, unscanned ones too; one for no card is
    // taken and dropped.
    state.dashboardRequests().setProjectCardRequest(u"nothing"_s);
    // The request is cleared in the same call that sets it, even though no card matches. Left in
    // place, it could open a card at some later time.
    EXPECT_FALSE(state.dashboardRequests().projectCardRequest().has_value());
    EXPECT_EQ(view->opened(), nullptr);
    state.dashboardRequests().setProjectCardRequest(u"later"_s);
    ASSERT_NE(view->opened(), nullptr);
    EXPECT_EQ(view->opened()->title(), u"later"_s);
    view->opened()->dismiss();
    // Dismissing does not have to remove the expanded project at once, so the test waits until it
    // is gone before opening another.
    ASSERT_TRUE(waitUntil([&] { return view->opened() == nullptr; }));

    // The keyboard alone opens a card.
    auto* card = view->findChild<KitButton*>(u"projectCard:alpha"_s);
    ASSERT_NE(card, nullptr);
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_NE(view->opened(), nullptr);
    EXPECT_EQ(view->opened()->title(), u"alpha"_s);
}

TEST_F(TavrinProjectsViewTest, AFocusAskedBeforeTheTabShowsOpensThePackageAndPuttingOnTheBenchLinksTheCard)
{
    // Set before the view is built, so the view must look for a waiting request when it starts,
    // not only react to later changes.
    state.dashboardRequests().setProjectFocus(DashboardRequests::ProjectFocus{u"Beta"_s, packageID(u"pkg-Beta"_s)});
    show();
    EXPECT_FALSE(state.dashboardRequests().projectFocus().has_value());
    ASSERT_NE(view->opened(), nullptr);
    // The request names both a project and a package, so the expanded project must open with that
    // package already unfolded.
    EXPECT_EQ(view->opened()->opened(), packageID(u"pkg-Beta"_s));
    renderScreens(*view, u"stack"_s, u"projects-tab-expanded"_s, &window);
    view->opened()->dismiss();
    ASSERT_TRUE(waitUntil([&] { return view->opened() == nullptr; }));

    auto* card = view->findChild<QWidget*>(u"projectCard:Beta"_s);
    ASSERT_NE(card, nullptr);
    clickChild(card, u"putOnBench"_s);
    // The card is looked up afresh on each pass, because the refresh after the change may replace
    // the card widgets and leave the earlier pointer dangling.
    ASSERT_TRUE(waitUntil([&] {
        auto* again = view->findChild<QWidget*>(u"projectCard:Beta"_s);
        return again && again->findChild<QWidget*>(u"projectBoard"_s) != nullptr;
    }));
    clickChild(view->findChild<QWidget*>(u"projectCard:Beta"_s), u"projectBoard"_s);
    // The board link has to set both parts of the place: the planning section and an open project.
    EXPECT_EQ(state.place().benchSection(), BenchSection::planning);
    EXPECT_TRUE(state.place().openProjectID().has_value());
}

namespace {

// A bench project with a ready upgrade, in a store on disk that can be made
// to refuse a save.
class ProjectHandOffTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The bench and the caches get separate stores. The bench's file has the name `fault` is
        // built with, so the refused commit falls on the store that holds the task.
        auto opened = ModelContext::open({StoreConfiguration{QString(), dir.filePath(u"bench.store"_s), benchSchema()},
                                          StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()}});
        ASSERT_TRUE(opened);
        context = std::move(*opened);
        project = context->insert(ModelObject::make<Project>(u"Web"_s, nullptr, Stage::building, QString(),
                                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
        ModelObject::make<RemoteSource>(u"acme"_s, u"web"_s, u"R_1"_s, Provider::github)->setProject(project);
        context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"web"_s, repo));
        // A ready PyPI package: no npm batch, still handed over.
        auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"django"_s);
        package->setRegistry(u"pypi"_s);
        package->setInstalledVersion(u"5.0.0"_s);
        package->setLatestVersion(u"5.1.0"_s);
        package->setProjects({u"web"_s});
        context->insert(package);
        auto analysis = ModelObject::make<TavrinAnalysis>(QUuid::createUuid(), repo, u"django"_s);
        analysis->setStateRaw(u"clear"_s);
        analysis->setBatchSafe(true);
        context->insert(analysis);
        // Everything is saved up front, so a commit refused later concerns the new task and not
        // the fixture's own rows.
        ASSERT_TRUE(context->save());
    }

    // Without arguments the hand-over is recorded in `handed`; with actions, those are used as
    // they are and `handed` stays empty. Both ways count dismissals.
    void open(std::optional<StackActions> actions = std::nullopt)
    {
        AccountEnvironment environment;
        if (actions) {
            environment.actions = *actions;
            view = std::make_unique<ExpandedProject>(environment, *context, [](const QUrl&) {},
                                                     ExpandedProject::Opening{u"Web"_s, u"web"_s, {repo, {}, {}, {}}, {}},
                                                     [this] { ++dismissals; });
            return;
        }
        // Runs during the hand-over itself, so it sees the task as the receiver would: attached to
        // the right project and already marked as seen.
        environment.actions.handToAgent = [this](Project& to, ProjectTask& task) {
            EXPECT_EQ(&to, project);
            EXPECT_FALSE(task.isUnseen()) << "the board need not flag what the user handed over";
            handed.append(task.title());
        };
        view = std::make_unique<ExpandedProject>(environment, *context, [](const QUrl&) {},
                                                 ExpandedProject::Opening{u"Web"_s, u"web"_s, {repo, {}, {}, {}}, {}},
                                                 [this] { ++dismissals; });
    }

    const QString repo = u"github:acme/web"_s;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(u"settings.ini"_s)};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
    StoreFault fault{u"bench.store"_s};
    // Members are destroyed from last to first, so the view goes before the context it refers to,
    // and the context before the fault and the folder that holds its file.
    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
    std::unique_ptr<ExpandedProject> view;
    QStringList handed;
    int dismissals = 0;
};

} // namespace

TEST_F(ProjectHandOffTest, ATaskThatCouldNotBeSavedIsNeverHandedOver)
{
    open();
    ASSERT_NE(view->findChild<QWidget*>(u"handOffRow"_s), nullptr);
    // Only one commit is refused, so the first attempt fails and the second can succeed without
    // any reset.
    fault.refuseCommits(1);
    view->handBatchToAgent(*project);
    EXPECT_TRUE(handed.isEmpty());
    // After a failed save the view stays open and shows the failure, which leaves the user able to
    // try again.
    EXPECT_EQ(dismissals, 0);
    ASSERT_TRUE(view->failure().has_value());
    EXPECT_NE(view->findChild<StyledLabel*>(u"expandedProjectFailure"_s), nullptr);

    view->handBatchToAgent(*project);
    // The second attempt on the same view hands over exactly one task, so nothing from the failed
    // attempt is passed on with it. The title is built from the package's name and latest version.
    EXPECT_EQ(handed, QStringList{u"Upgrade django to 5.1.0"_s});
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ProjectHandOffTest, TheUpgradeGoesToTheWindowsHandOverWithItsBrief)
{
    // This namer answers at once, so the request is complete when `handBatchToAgent` returns and
    // the test needs no waiting.
    AgentHandoff::setBranchNamer([](const QString&, const std::optional<QString>&, BranchPrefix,
                                    std::function<void(const QString&)> done) { done(u"upgrade/django"_s); });
    open(StackActions::of(state));
    view->handBatchToAgent(*project);
    // The namer is static and would outlast this test. It is reset before the assertions, since a
    // failing ASSERT returns early and would leave it in place.
    AgentHandoff::setBranchNamer({});
    EXPECT_EQ(dismissals, 1);
    // The real actions deliver the hand-over as a code request in the app state. Both it and the
    // hand-off inside are optional, so each is asserted before it is dereferenced.
    ASSERT_TRUE(state.codeRequests().codeRequest().has_value());
    ASSERT_TRUE(state.codeRequests().codeRequest()->handoff.has_value());
    // The request carries the path without its prefix: "github:acme/web" becomes "acme/web".
    EXPECT_EQ(state.codeRequests().codeRequest()->remotePath, u"acme/web"_s);
    EXPECT_EQ(state.codeRequests().codeRequest()->handoff->title, u"Upgrade django to 5.1.0"_s);
    EXPECT_EQ(state.codeRequests().codeRequest()->handoff->branch, u"upgrade/django"_s);
    ASSERT_TRUE(state.codeRequests().codeRequest()->handoff->work.has_value());
    // The brief must contain the registry's own install command, here pip with the exact version,
    // which shows that a package outside npm is handed over with usable instructions.
    EXPECT_TRUE(state.codeRequests().codeRequest()->handoff->work->contains(u"pip install django==5.1.0"_s));
}
