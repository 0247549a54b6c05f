#include "stack_view_fixture.h"

#include "model/tavrin_package.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"
#include "stackview/expanded_service.h"
#include "stackview/package_tile.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QBoxLayout>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A watched platform on two account projects, read into caches, and its view
// over a window; the view's refresh reads the account again.
class ExpandedServiceTest : public StackViewFixture {
protected:
    void SetUp() override
    {
        StackViewFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The names are inserted out of order and in mixed case, so that the sorting checked later
        // has something to do.
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects",
                                        {QJsonObject{{u"name"_s, u"web"_s}}, QJsonObject{{u"name"_s, u"Zeta"_s}},
                                         QJsonObject{{u"name"_s, u"beta"_s}}, QJsonObject{{u"name"_s, u"Alpha"_s}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_services",
                                        {QJsonObject{{u"service_id"_s, u"github"_s},
                                                     {u"projects"_s, QJsonArray{u"web"_s, u"Zeta"_s}}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                        {QJsonObject{{u"package_name"_s, u"react"_s}, {u"registry"_s, u"npm"_s}}}));
        readStack();
    }

    // The set-up inserts a single platform, so the first one is the one under test. Once it has
    // gone from the cache the ID is null.
    QUuid rowID() const
    {
        const QList<TavrinService*> services = context->fetch<TavrinService>().value_or(QList<TavrinService*>());
        return services.isEmpty() ? QUuid() : services.first()->id();
    }

    void open(std::optional<ServiceState> state)
    {
        view = std::make_unique<ExpandedService>(readingEnvironment(), *context,
                                                 [this](const QUrl& url) { opened.append(url); }, rowID(),
                                                 std::move(state), dismisser(), &window);
        window.show();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <class T = QWidget> T* find(const QString& name) const { return view->findChild<T*>(name); }

    void click(const QString& name) { clickChild(view.get(), name); }

    QStringList accountProjects()
    {
        const QJsonArray rows = rowsOf(u"tavrin_services"_s);
        return rows.isEmpty() ? QStringList() : rows.first()["projects"_L1].toVariant().toStringList();
    }

    std::unique_ptr<ExpandedService> view;
    QList<QUrl> opened;
};

} // namespace

TEST_F(ExpandedServiceTest, ProjectsArePutOnAndTakenOffAndTheWatchStops)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The two incidents differ in their links, one https and one file, and the second also lacks a
    // time and a text.
    open(ServiceState{u"github"_s, ServiceIndicator::minor, u"Some systems are slow"_s,
                      {ServiceIncident{u"i1"_s, u"Slow pushes"_s, u"investigating"_s, ServiceIndicator::minor,
                                       u"https://status.example/i1"_s, now, u"Looking into it"_s},
                       ServiceIncident{u"i2"_s, u"Old pages"_s, u"monitoring"_s, ServiceIndicator::minor,
                                       u"file:///etc/passwd"_s, std::nullopt, QString()}}});
    renderScreens(*view, u"stack"_s, u"expanded-platform"_s, &window);
    EXPECT_EQ(find<StyledLabel>(u"serviceIndicator"_s)->text(), u"Minor issue"_s);
    // web and Zeta are already attached, which leaves beta and Alpha, returned in sorted order.
    EXPECT_EQ(view->addableProjects(), (QStringList{u"Alpha"_s, u"beta"_s}));
    // Capitals come first: Z sorts before w by character code, so Zeta moves ahead of web. An
    // order blind to case would have put web first.
    EXPECT_EQ(ExpandedService::attachedInOrder({u"web"_s, u"Zeta"_s}), (QStringList{u"Zeta"_s, u"web"_s}));

    // Links open only as web pages.
    click(u"incidentOpen:i1"_s);
    click(u"incidentOpen:i2"_s);
    // Both incidents were pressed, yet the callback ran once: the file link was dropped before
    // reaching it.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://status.example/i1"_s)});

    click(u"serviceProjectOpen:web"_s);
    EXPECT_EQ(focused, QStringList{u"web"_s});

    // The keyboard alone opens the add row and adds the first project.
    QWidget* toggle = find(u"addProjectToggle"_s);
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_NE(find(u"addProjectPicker"_s), nullptr);
    // From the toggle, which keeps the keyboard, Tab reaches the picker, then Add.
    for (const char* stop : {"addProjectPicker", "addProjectButton"}) {
        // Sent to whatever holds the focus at that moment, so each round continues from the stop
        // the last one reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // With no focused widget the name is empty, so the test fails here instead of reading
        // through a null pointer.
        ASSERT_EQ(focused ? focused->objectName() : QString(), QString::fromLatin1(stop));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A second change asked for at once starts from the first one's list.
    view->removeTapped(u"Zeta"_s);
    view->removeTapped(u"Zeta"_s);
    ASSERT_TRUE(waitUntil([&] { return !view->writes().working(); }));
    // Adding Alpha gives web, Zeta, Alpha, and removing Zeta from that leaves web, Alpha. Had the
    // removal started from the old list, only web would be left.
    EXPECT_EQ(accountProjects(), (QStringList{u"web"_s, u"Alpha"_s}));
    ASSERT_TRUE(waitUntil([&] { return find(u"serviceProject:Alpha"_s) && !find(u"serviceProject:Zeta"_s); }));

    // One press is enough here, unlike taking a project off. It deletes the platform's row and
    // does not merely empty its projects.
    click(u"stopWatching"_s);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_TRUE(rowsOf(u"tavrin_services"_s).isEmpty());
}

TEST_F(ExpandedServiceTest, HealthReadsPlainlyAndTheViewClosesWhenItsPlatformGoes)
{
    // Three sources for the line: no state at all, a state that is ok, and an unknown state, whose
    // own description is shown.
    EXPECT_EQ(ExpandedService::quietIncidentsLine(std::nullopt), u"Could not read the status page."_s);
    EXPECT_EQ(ExpandedService::quietIncidentsLine(ServiceState{u"github"_s, ServiceIndicator::ok, {}, {}}),
              u"Nothing open."_s);
    EXPECT_EQ(ExpandedService::quietIncidentsLine(ServiceState{u"github"_s, ServiceIndicator::unknown, u"No answer"_s, {}}),
              u"No answer"_s);
    open(std::nullopt);
    EXPECT_EQ(find<StyledLabel>(u"serviceIndicator"_s)->text(), u"Unknown"_s);
    renderScreens(*view, u"stack"_s, u"expanded-platform-unknown"_s, &window);
    // Deletes the row through the client and not through the view, so the view can learn of it
    // only from the cache read that follows. The ID is still found because the cache has not been
    // read again yet.
    ASSERT_TRUE(run<void>([&](TavrinClient& c, QObject* on, auto done) { c.deleteService(rowID(), on, done); }));
    readStack();
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
}

TEST_F(ExpandedServiceTest, ATileRemovalThatFailsSaysWhyAndOneThatWorksStopsTheWatch)
{
    const QList<TavrinPackage*> packages = context->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>());
    ASSERT_EQ(packages.size(), 1);
    const PackageSnapshot snapshot(*packages.first(), {});
    int opens = 0;
    // Counts runs of the callback, which also comes after a failed removal: 1 after the first
    // tile, 2 after the second. Only failure() tells the two outcomes apart.
    int removed = 0;
    Keychain empty = freshTestKeychain();
    SupabaseAuth signedOut(config(), TokenStore(empty), transport, std::nullopt);
    AccountEnvironment outside = SheetFixture::environment();
    outside.auth = &signedOut;
    // On the dashboard's ground, as the screens show it.
    PaletteGround ground(&Palette::bg, 0, &window);
    QVBoxLayout* column = PaletteGround::fillPage(ground, &Palette::bg);
    column->setContentsMargins(16, 16, 16, 16);
    auto* failingTile = new PackageTile(snapshot, PackageTile::Editing::on, outside, [&] { ++removed; }, [&] { ++opens; });
    PackageTile& failing = *failingTile;
    // The tile was built without a parent; adding it to the page's layout places it under the
    // layout's widget, which then owns it.
    column->addWidget(failingTile);
    ground.resize(292, 260);
    ground.show();
    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(opens, 0) << "a click in removal mode opens nothing";
    failing.pressRemove();
    // The first press only asks, so no removal has been tried and removed is still 0.
    EXPECT_TRUE(failing.confirming());
    failing.pressRemove();
    ASSERT_TRUE(waitUntil([&] { return removed == 1 && !failing.working(); }));
    ASSERT_TRUE(failing.failure().has_value());
    // The package is still in the account after the failure, so the second tile can use the same
    // snapshot to remove it.
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 1);
    renderScreens(ground, u"stack"_s, u"package-tile-failed"_s, &window);

    // Differs from the first tile in its environment, which keeps the fixture's own session, so
    // the same two presses now succeed.
    PackageTile tile(snapshot, PackageTile::Editing::on, SheetFixture::environment(), [&] { ++removed; },
                     [&] { ++opens; }, &window);
    tile.pressRemove();
    tile.pressRemove();
    ASSERT_TRUE(waitUntil([&] { return removed == 2 && !tile.working(); }));
    EXPECT_FALSE(tile.failure().has_value());
    EXPECT_TRUE(rowsOf(u"tavrin_packages"_s).isEmpty());
}
