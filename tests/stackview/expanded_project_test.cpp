#include "stack_view_fixture.h"

#include "model/tavrin_package.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"
#include "stackview/briefing_view.h"
#include "stackview/command_block.h"
#include "stackview/expanded_project.h"
#include "ui/kit_button.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString webRepo = u"github:acme/web"_s;

// A project of the account with its packages and platforms in the stand-in,
// read into caches beside an empty bench, and its full view over a window.
// The view's refresh reads the account again, as the bench's does.
class ExpandedProjectTest : public StackViewFixture {
protected:
    // Leaves react and django on web, each with a clear verdict and a newer version, left-pad on
    // api only and lodash on no project. The last two are thus the packages that can still be
    // added to web.
    void seed()
    {
        ASSERT_TRUE(standIn->insertRows(
            userID, "tavrin_packages",
            {QJsonObject{{u"package_name"_s, u"react"_s}, {u"registry"_s, u"npm"_s}, {u"latest_version"_s, u"19.0.0"_s},
                         {u"installed_version"_s, u"18.2.0"_s}, {u"projects"_s, QJsonArray{u"web"_s}}},
             QJsonObject{{u"package_name"_s, u"django"_s}, {u"registry"_s, u"pypi"_s},
                         {u"latest_version"_s, u"5.1.0"_s}, {u"installed_version"_s, u"5.0.0"_s},
                         {u"projects"_s, QJsonArray{u"web"_s}}},
             QJsonObject{{u"package_name"_s, u"left-pad"_s}, {u"registry"_s, u"npm"_s},
                         {u"latest_version"_s, QJsonValue()}, {u"installed_version"_s, QJsonValue()},
                         {u"projects"_s, QJsonArray{u"api"_s}}},
             QJsonObject{{u"package_name"_s, u"lodash"_s}, {u"registry"_s, u"npm"_s},
                         {u"latest_version"_s, QJsonValue()}, {u"installed_version"_s, QJsonValue()},
                         {u"projects"_s, QJsonArray{}}}}));
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_projects",
                                        {QJsonObject{{u"name"_s, u"web"_s}, {u"repo"_s, webRepo}}}));
        // One platform to attach and one to detach: github is on no project, vercel is on web.
        ASSERT_TRUE(standIn->insertRows(userID, "tavrin_services",
                                        {QJsonObject{{u"service_id"_s, u"github"_s}, {u"projects"_s, QJsonArray{}}},
                                         QJsonObject{{u"service_id"_s, u"vercel"_s}, {u"projects"_s, QJsonArray{u"web"_s}}}}));
        ASSERT_TRUE(standIn->insertRows(
            userID, "tavrin_analyses",
            {QJsonObject{{u"repo"_s, webRepo}, {u"package_name"_s, u"react"_s}, {u"state"_s, u"clear"_s},
                         {u"batch_safe"_s, true}},
             QJsonObject{{u"repo"_s, webRepo}, {u"package_name"_s, u"django"_s}, {u"state"_s, u"clear"_s},
                         {u"batch_safe"_s, true}}}));
        // Comes after all the inserts, because packageID() and serviceID() see only what this read
        // brings into the cache.
        readStack();
    }

    void open(std::optional<QUuid> initiallyOpen = std::nullopt, SupabaseAuth* session = nullptr,
              const std::function<void(ExpandedProject&)>& beforeShowing = {})
    {
        AccountEnvironment environment = readingEnvironment();
        if (session)
            environment.auth = session;
        // On a second call the new view is built before the assignment destroys the old one; from
        // then on find() and click() search the new view alone.
        view = std::make_unique<ExpandedProject>(
            environment, *context, [](const QUrl&) {},
            ExpandedProject::Opening{u"Web"_s, u"web"_s, {webRepo, {u"package-lock.json"_s}, {}, {{u"node"_s, u"22"_s}}},
                                     initiallyOpen},
            dismisser(), &window);
        // Runs between building and showing, so a test can connect to signals that the first
        // showing may already set off.
        if (beforeShowing)
            beforeShowing(*view);
        window.show();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <class T = QWidget> T* find(const QString& name) const { return view->findChild<T*>(name); }

    void click(const QString& name) { clickChild(view.get(), name); }

    // Looks in the cache, not the account. A failed fetch counts as an empty list, and a name that
    // is not found gives a null ID.
    QUuid packageID(const QString& name) const
    {
        for (const TavrinPackage* package : context->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>()))
            if (package->packageName() == name)
                return package->id();
        return {};
    }

    QUuid serviceID(const QString& id) const
    {
        for (const TavrinService* service : context->fetch<TavrinService>().value_or(QList<TavrinService*>()))
            if (service->serviceID() == id)
                return service->id();
        return {};
    }

    // Reads the account's own rows, so it shows what was really written, whatever the cache or the
    // widgets say. The order of the list is kept, and the comparisons in the tests depend on it.
    QStringList projectsInAccount(const QString& table, const QString& key, const QString& value)
    {
        for (const QJsonValue& row : rowsOf(table))
            if (row[key].toString() == value)
                return row["projects"_L1].toVariant().toStringList();
        return {};
    }

    void renderStack(const QString& name) { renderScreens(*view, u"stack"_s, name, &window); }

    // Rows and their buttons carry the ID in this form at the end of their object names, as in
    // "packageRow:" followed by the ID, so lookups have to use the same form.
    static QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

    std::unique_ptr<ExpandedProject> view;
};

} // namespace

TEST_F(ExpandedProjectTest, TwoQuickChangesOfOneRowKeepBoth)
{
    seed();
    const QUuid github = serviceID(u"github"_s);
    // Hands over the list the cache holds for a platform. For github that is empty at first, so if
    // both changes started from it, the second write would store only api and web would be lost.
    ProjectListWrites writes(readingEnvironment(), [this](ProjectListWrites::Table, const QUuid& row) {
        for (const TavrinService* service : context->fetch<TavrinService>().value_or(QList<TavrinService*>()))
            if (service->id() == row)
                return service->projects();
        return QStringList();
    });
    // The second is asked for before the first is written, and both before the
    // cache is read again.
    writes.request({ProjectListWrites::Table::services, github, u"web"_s, ProjectListWrites::Change::attach});
    writes.request({ProjectListWrites::Table::services, github, u"api"_s, ProjectListWrites::Change::attach});
    // Waits for both writes, as the account may hold only the first list, or neither, before
    // working() turns false.
    ASSERT_TRUE(waitUntil([&] { return !writes.working(); }));
    EXPECT_FALSE(writes.failure().has_value());
    EXPECT_EQ(projectsInAccount(u"tavrin_services"_s, u"service_id"_s, u"github"_s),
              (QStringList{u"web"_s, u"api"_s}));
    // Once the cache shows the last write, a change starts from it.
    ASSERT_TRUE(waitUntil([&] {
        return writes.base(ProjectListWrites::Table::services, github) == QStringList{u"web"_s, u"api"_s};
    }));
    writes.request({ProjectListWrites::Table::services, github, u"web"_s, ProjectListWrites::Change::detach});
    ASSERT_TRUE(waitUntil([&] { return !writes.working(); }));
    // Starting from web and api, taking web off leaves api alone. Starting from the empty list of
    // the beginning would have left nothing.
    EXPECT_EQ(projectsInAccount(u"tavrin_services"_s, u"service_id"_s, u"github"_s), QStringList{u"api"_s});
}

TEST_F(ExpandedProjectTest, APackageAndAPlatformArePutOnAndTakenOffThroughTheAccount)
{
    seed();
    open();
    renderStack(u"expanded-project"_s);

    // The keyboard alone opens the add row; the first package by name is chosen.
    auto* toggle = find<QuietButton>(u"addPackageToggle"_s);
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    auto* picker = find<QComboBox>(u"addPackagePicker"_s);
    ASSERT_NE(picker, nullptr);
    // Packages already on web are not offered: django would come before left-pad by name if they
    // were.
    EXPECT_EQ(picker->currentText(), u"left-pad"_s);
    click(u"addPackageButton"_s);
    // Waits for the row rather than for the write, since the row appears only once the view has
    // the new list. The ID is looked up again on each try.
    ASSERT_TRUE(waitUntil([&] { return find(u"packageRow:"_s + idText(packageID(u"left-pad"_s))) != nullptr; }));
    // The new project goes behind the ones already there: api stays first and web is appended.
    EXPECT_EQ(projectsInAccount(u"tavrin_packages"_s, u"package_name"_s, u"left-pad"_s),
              (QStringList{u"api"_s, u"web"_s}));
    EXPECT_EQ(find(u"addPackagePicker"_s), nullptr) << "the add row closes after the write";

    // Two presses take the package off; the first only asks.
    const QString remove = u"packageRemove:"_s + idText(packageID(u"react"_s));
    click(remove);
    // The account still lists web after one press, so the first press has written nothing.
    EXPECT_EQ(projectsInAccount(u"tavrin_packages"_s, u"package_name"_s, u"react"_s), QStringList{u"web"_s});
    click(remove);
    ASSERT_TRUE(waitUntil([&] { return find(u"packageRow:"_s + idText(packageID(u"react"_s))) == nullptr; }));
    EXPECT_TRUE(projectsInAccount(u"tavrin_packages"_s, u"package_name"_s, u"react"_s).isEmpty());

    click(u"addServiceToggle"_s);
    // Pressed without touching the picker, so its preselected choice is taken, which the next wait
    // expects to be github.
    click(u"addServiceButton"_s);
    ASSERT_TRUE(waitUntil([&] { return find(u"serviceRow:"_s + idText(serviceID(u"github"_s))) != nullptr; }));
    const QString unwatch = u"serviceRemove:"_s + idText(serviceID(u"vercel"_s));
    click(unwatch);
    // The same button asks the question, so its title has changed while its object name has not,
    // and the second click finds it again.
    EXPECT_EQ(find<QuietButton>(unwatch)->title(), u"sure?"_s);
    click(unwatch);
    ASSERT_TRUE(waitUntil([&] { return find(u"serviceRow:"_s + idText(serviceID(u"vercel"_s))) == nullptr; }));
    EXPECT_TRUE(projectsInAccount(u"tavrin_services"_s, u"service_id"_s, u"vercel"_s).isEmpty());
    EXPECT_EQ(find(u"expandedProjectFailure"_s), nullptr);
}

TEST_F(ExpandedProjectTest, AFailedChangeShowsItsErrorAndDropsTheChangesAfterIt)
{
    seed();
    // A session of its own, with no sign-in kept anywhere.
    Keychain empty = freshTestKeychain();
    // Uses the same configuration and transport as the rest, so the missing sign-in is what sets
    // this session apart. Seeding was done before, and the view alone is given this session.
    SupabaseAuth signedOut(config(), TokenStore(empty), transport, std::nullopt);
    open(std::nullopt, &signedOut);
    click(u"addServiceToggle"_s);
    click(u"addServiceButton"_s);
    // Calls the handler twice, once to ask and once to confirm, without waiting for the add. The
    // removal is therefore requested behind a change that is going to fail.
    view->removeTapped(ProjectListWrites::Table::services, serviceID(u"vercel"_s));
    view->removeTapped(ProjectListWrites::Table::services, serviceID(u"vercel"_s));
    // Turns false after a failure too, so the end of the work says nothing about success; the
    // checks below do that.
    ASSERT_TRUE(waitUntil([&] { return !view->writes().working(); }));
    auto* failure = find<StyledLabel>(u"expandedProjectFailure"_s);
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->text().isEmpty());
    EXPECT_NE(find(u"addServicePicker"_s), nullptr) << "the add row stays open with its choice";
    // The removal that came after the failed add did not reach the account, so vercel is still on
    // web.
    EXPECT_EQ(projectsInAccount(u"tavrin_services"_s, u"service_id"_s, u"vercel"_s), QStringList{u"web"_s});
    // Nothing was written, so there is no reason to read the account again.
    EXPECT_EQ(refreshes, 0);
    renderStack(u"expanded-project-failure"_s);
}

TEST_F(ExpandedProjectTest, AFocusedPackageOpensOnItsOwnCommandAndNotes)
{
    seed();
    open(packageID(u"django"_s));
    EXPECT_EQ(view->opened(), packageID(u"django"_s));
    // A ready PyPI package is listed with its own line above and opens on it.
    QStringList commands;
    for (const CommandBlock* block : view->findChildren<CommandBlock*>())
        commands.append(block->text());
    // The first line is react's, from the batch. The second is django's own line in the list
    // above, and the third is the same line inside the opened row, so django has to appear twice.
    EXPECT_EQ(commands, (QStringList{u"npm install react@19.0.0"_s, u"pip install django==5.1.0"_s,
                                     u"pip install django==5.1.0"_s}));
    EXPECT_NE(view->findChild<BriefingView*>(), nullptr);
    renderStack(u"expanded-project-open"_s);
    // A focus on another project's package leaves every row closed.
    open(packageID(u"left-pad"_s));
    // left-pad is only on api, so its ID is valid in the cache but matches no row of this view.
    EXPECT_FALSE(view->opened().has_value());
}

TEST_F(ExpandedProjectTest, TheFocusedRowGlidesToTheTopUnlessTheDesktopAsksForLessMotion)
{
    seed();
    struct Case {
        const char* name;
        Motion motion;
        bool glides;
    };
    for (const Case& c : {Case{"full motion", Motion::full, true}, Case{"less motion", Motion::reduced, false}}) {
        SCOPED_TRACE(c.name);
        Look look = galleryLook(Theme::dark, 1.0);
        look.motion = c.motion;
        // Set before the view is opened, so that the motion setting is already in force when the
        // view first scrolls to its row.
        LookScope::set(&window, look);
        // Short enough that the focused row lies below the fold.
        window.resize(900, 360);
        QScrollBar* bar = nullptr;
        // Empty means the list has not moved yet, which has to be told apart from false, a move
        // without a glide.
        std::optional<bool> gliding;
        const QString row = u"packageRow:"_s + idText(packageID(u"django"_s));
        open(packageID(u"django"_s), nullptr, [&](ExpandedProject& shown) {
            // Climbs from the row through its parents and stops at the nearest scroll area, whose
            // bar is the one that moves the row.
            for (QWidget* up = shown.findChild<QWidget*>(row); up && !bar; up = up->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(up))
                    bar = scroll->verticalScrollBar();
            ASSERT_NE(bar, nullptr);
            // Whether the first move of the list is a step of a glide.
            QObject::connect(bar, &QScrollBar::valueChanged, bar, [&gliding, bar] {
                // Judged on the first change of value only. During a glide the animation is a
                // child of the bar at that moment; a plain jump has none, so the result is false.
                if (!gliding)
                    gliding = bar->findChild<QPropertyAnimation*>() != nullptr;
            });
        });
        // Asked again because a failed assertion inside the lambda leaves only the lambda, and the
        // test would go on with a null bar.
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return gliding.has_value(); }));
        EXPECT_EQ(*gliding, c.glides);
        // Requires the glide to be over and the bar to have left its top, so a list that never
        // scrolled does not pass, with or without motion.
        ASSERT_TRUE(waitUntil([&] { return !bar->findChild<QPropertyAnimation*>() && bar->value() > 0; }));
    }
}
