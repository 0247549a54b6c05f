#include "stack_section_fixture.h"

#include "model/tavrin_package.h"
#include "stackview/scan_modal.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Forge = WebApiRoutes::Forge;

TEST(ScanSelection, SavedListsMergeWhatChangedIntoWhatIsStored)
{
    struct Case {
        const char* what;
        QStringList added;
        QSet<QString> removed;
        QStringList saved;
        QStringList merged;
    };
    // Order counts, because string lists are compared position by position. In the second case the
    // saved "acme/web" has to be read as "github:acme/web" before the removal is applied;
    // otherwise the removed key would not match it and the old entry would survive beside
    // "gitlab:team/app".
    const Case cases[] = {
        {"an older key reads as a GitHub key", {}, {}, {u"acme/web"_s}, {u"github:acme/web"_s}},
        {"keys of other benches stay; only the removed go",
         {},
         {u"github:acme/web"_s},
         {u"acme/web"_s, u"gitlab:team/app"_s},
         {u"gitlab:team/app"_s}},
        {"added keys come last, once", {u"github:a/b"_s, u"gitlab:team/app"_s}, {}, {u"gitlab:team/app"_s},
         {u"gitlab:team/app"_s, u"github:a/b"_s}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ScanState::mergedScanRepos(test.added, test.removed, test.saved), test.merged) << test.what;
    // "x/x" is selected but not on the bench and "c/c" is on the bench but not selected, so both
    // drop out. The other two come back as a/a, b/b although the selection names b/b first.
    EXPECT_EQ(ScanState::selectedScanRepos({u"github:b/b"_s, u"github:x/x"_s, u"github:a/a"_s},
                                           {u"github:a/a"_s, u"github:b/b"_s, u"github:c/c"_s}),
              (QStringList{u"github:a/a"_s, u"github:b/b"_s}))
        << "bench keys in bench order, selected ones only";
}

class ScanModalTest : public StackSectionFixture {
protected:
    // The caller owns the modal, and its pointer must go before the fixture's window does, as a
    // local in a test body does. The window is shown because a child's isVisible() stays false
    // while an ancestor is hidden. A load that never ends is recorded with EXPECT, since ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<ScanModal> open()
    {
        auto modal = std::make_unique<ScanModal>(sectionEnvironment(), *bench, wide, dismisser(), &window);
        window.show();
        EXPECT_TRUE(waitUntil([&] { return !modal->state().loading(); }));
        return modal;
    }

    QStringList storedScanRepos() { return listOf(u"tavrin_profile"_s, u"scan_repos"_s); }

    // Counts requests, not rows that went away, so the tests read the table as well to learn
    // whether a removal took effect.
    qsizetype packageDeletes() const
    {
        return std::ranges::count_if(standIn->requests(), [](const LoopbackHttpServer::Request& request) {
            return request.method == "DELETE" && request.path() == "/rest/v1/tavrin_packages";
        });
    }

    // Three packages the account tracks, read into the caches.
    void trackThree()
    {
        // Only flask names its registry. A row without one stands for an npm package: the scan
        // test below inserts react this way and finds it matched to the npm react of the scan.
        insert("tavrin_packages",
               {QJsonObject{{u"name"_s, u"react"_s}, {u"package_name"_s, u"react"_s}},
                QJsonObject{{u"name"_s, u"flask"_s}, {u"package_name"_s, u"flask"_s}, {u"registry"_s, u"pypi"_s}},
                QJsonObject{{u"name"_s, u"left-pad"_s}, {u"package_name"_s, u"left-pad"_s}}});
        readStack();
    }

    // The removal buttons share one object name, so the accessible name tells them apart. Null
    // means the package has no such button now, which the tests use to wait for a row to appear or
    // go.
    static QuietButton* removeButton(const ScanModal& modal, const QString& package)
    {
        for (QuietButton* button : modal.findChildren<QuietButton*>(u"scanRemove"_s))
            if (button->accessibleName() == u"Remove "_s + package)
                return button;
        return nullptr;
    }

    // "Clear", and the question it asks.
    static QMessageBox* pressClear(ScanModal& modal)
    {
        // Null is returned both when there is no Clear button and when no question turns up, so
        // callers must check the pointer before they use it.
        QuietButton* clear = modal.findChild<QuietButton*>(u"scanClear"_s);
        if (!clear)
            return nullptr;
        // The click has to return before the box can be looked up, so this works only while the
        // question opens without an event loop of its own.
        QTest::mouseClick(clear, Qt::LeftButton);
        QMessageBox* question = nullptr;
        waitUntil([&] {
            return (question = modal.findChild<QMessageBox*>(u"scanClearQuestion"_s)) && question->isVisible();
        });
        return question;
    }

    // Compares the whole button text, so a mnemonic ampersand in it would prevent the match.
    // FAIL() needs a void function and leaves only this helper; the calling test runs on with the
    // failure recorded.
    static void answer(QMessageBox& question, const QString& text)
    {
        for (QAbstractButton* button : question.buttons())
            if (button->text() == text)
                return QTest::mouseClick(button, Qt::LeftButton);
        FAIL() << "no button " << text.toStdString();
    }

    // Only PATCH counts, so reads of the same path do not matter. The tests compare the result
    // with fixed figures, 0 and 2, which means that seeding the profile must not add a PATCH.
    qsizetype profileWrites() const
    {
        return std::ranges::count_if(standIn->requests(), [](const LoopbackHttpServer::Request& request) {
            return request.method == "PATCH" && request.path() == "/rest/v1/tavrin_profile";
        });
    }

    // The order of the packages matters to the grouping test. Once react is tracked, flask is the
    // first finding left and left-pad the second, so pypi comes before npm among the groups.
    static QJsonObject scanReply()
    {
        const auto package = [](const QString& name, const QString& registry) {
            return QJsonObject{{u"packageName"_s, name}, {u"displayName"_s, name}, {u"registry"_s, registry},
                               {u"repos"_s, QJsonArray{u"acme/web"_s}},
                               {u"versionsByRepo"_s, QJsonObject{{u"acme/web"_s, u"1.0.0"_s}}}};
        };
        return {{u"packages"_s, QJsonArray{package(u"react"_s, u"npm"_s), package(u"flask"_s, u"pypi"_s),
                                           package(u"left-pad"_s, u"npm"_s)}},
                {u"stacks"_s, QJsonArray{QJsonObject{{u"packageName"_s, u"node"_s}, {u"name"_s, u"Node"_s},
                                                     {u"repos"_s, QJsonArray{u"acme/web"_s, u"acme/api"_s}}}}},
                {u"skipped"_s, QJsonArray{QJsonObject{{u"repo"_s, u"acme/empty"_s}, {u"name"_s, u"empty"_s}}}},
                {u"reposScanned"_s, 2}};
    }
};

// Whatever room the window leaves, the Scan button lies within what the
// modal's body shows, not below it.
TEST_F(ScanModalTest, TheScanButtonStaysInViewAtEveryWindowSize)
{
    for (int index = 0; index < 8; ++index)
        benchProject(u"Project %1"_s.arg(index), u"acme/repo-%1"_s.arg(index));
    setProfile(std::nullopt);
    auto modal = open();
    struct Case {
        QSize window;
        double scale;
    };
    // One modal goes through all four cases, so each later case also checks that an open modal
    // lays itself out again after a change of size or text scale.
    const Case cases[] = {{{1280, 860}, 1.0}, {{1280, 860}, 1.6}, {{900, 600}, 1.0}, {{900, 600}, 1.6}};
    for (const Case& test : cases) {
        window.resize(test.window);
        LookScope::set(&window, galleryLook(Theme::dark, test.scale));
        auto* body = modal->findChild<QWidget*>(u"modalBody"_s);
        // The button is looked up anew on each poll, so one that does not exist yet, or has been
        // replaced, is no problem. Both rectangles are mapped to the window because the button may
        // sit deeper than the body, and contains() asks for the whole button, not just a part.
        const auto buttonShown = [&] {
            auto* scan = modal->findChild<KitButton*>(u"scanButton"_s);
            if (!scan || !scan->isVisible())
                return false;
            const QRect shown(body->mapTo(&window, QPoint()), body->size());
            return shown.contains(QRect(scan->mapTo(&window, QPoint()), scan->size()));
        };
        EXPECT_TRUE(waitUntil(buttonShown)) << test.window.width() << "x" << test.window.height() << " at "
                                            << test.scale;
    }
}

TEST_F(ScanModalTest, QuickSelectionChangesAreSavedInTurnOnTheStoredList)
{
    benchProject(u"Web"_s, u"acme/web"_s);
    benchProject(u"Api"_s, u"acme/api"_s);
    // Chosen on another computer: an older key for this bench's web, and a
    // repository this bench does not have.
    setProfile(QStringList{u"acme/web"_s, u"gitlab:team/app"_s});
    auto modal = open();
    ScanState& state = modal->state();
    // The older key counts as this bench's web. The gitlab key stays out of the selection, as the
    // bench lacks it, but must survive in the stored list.
    EXPECT_EQ(state.selected(), QSet<QString>{u"github:acme/web"_s});

    // The second toggle does not wait for the first save. Adding api gives web, gitlab:team/app,
    // api; removing web from that leaves gitlab:team/app, api. A second save based on the list as
    // first read would lose api.
    state.toggle(u"github:acme/api"_s);
    state.toggle(u"github:acme/web"_s);
    ASSERT_TRUE(waitUntil([&] { return profileWrites() == 2; }));
    // Two requests seen does not mean two replies handled, so the state's own copy of the profile
    // is waited for too.
    ASSERT_TRUE(waitUntil([&] { return state.profile()->scan_repos == QStringList{u"gitlab:team/app"_s, u"github:acme/api"_s}; }));
    EXPECT_EQ(storedScanRepos(), (QStringList{u"gitlab:team/app"_s, u"github:acme/api"_s}))
        << "the second save merged into what the first stored";
    EXPECT_FALSE(state.problem());
}

TEST_F(ScanModalTest, AScanShowsWhatItFoundTracksItAndRaisesTheToken)
{
    benchProject(u"Web"_s, u"acme/web"_s);
    setProfile(std::nullopt);
    insert("tavrin_packages", {QJsonObject{{u"name"_s, u"react"_s}, {u"package_name"_s, u"react"_s}}});
    readStack();
    standIn->webApi().setScanPayload(Forge::github, scanReply());
    auto modal = open();
    ScanState& state = modal->state();
    EXPECT_EQ(state.selected(), QSet<QString>{u"github:acme/web"_s}) << "no stored choice: every bench repository";

    KitButton* scan = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (scan = modal->findChild<KitButton*>(u"scanButton"_s)) && scan->isEnabled(); }));
    // Read before the click, so that the check below can demand exactly one raise for the whole
    // scan.
    const qint64 token = wide.packagesToken();
    QTest::mouseClick(scan, Qt::LeftButton);
    // Relies on the click having set scanning() before it returns; if that came later, this wait
    // could end before the scan began.
    ASSERT_TRUE(waitUntil([&] { return !state.scanning(); }));
    ASSERT_FALSE(state.problem()) << state.problem()->toStdString();
    ASSERT_TRUE(state.result());
    EXPECT_EQ(wide.packagesToken(), token + 1);
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).first().toObject().value(u"versions_by_repo"_s).toObject(),
              (QJsonObject{{u"acme/web"_s, u"1.0.0"_s}}))
        << "the version found is written into the tracked package";

    // react is tracked already; node, flask and left-pad are not, grouped by
    // registry in the order the scan gives them.
    EXPECT_EQ(state.untrackedCount(), 3);
    ASSERT_EQ(state.untrackedRuntimes().size(), 1);
    const QList<ScanState::RegistryGroup> groups = state.untrackedGroups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].registry, u"pypi"_s);
    EXPECT_EQ(groups[1].registry, u"npm"_s);
    EXPECT_EQ(groups[1].findings.size(), 1);

    // The account already tracks flask when "Add" reaches it: that counts as
    // tracked, without a message.
    insert("tavrin_packages",
           {QJsonObject{{u"name"_s, u"flask"_s}, {u"package_name"_s, u"flask"_s}, {u"registry"_s, u"pypi"_s}}});
    // Written to the service only. Without a readStack() the modal still lists flask as untracked,
    // so "Add" runs into the row that is already there.
    auto* addAll = modal->findChild<QuietButton*>(u"scanAddAll"_s);
    ASSERT_TRUE(waitUntil([&] { return (addAll = modal->findChild<QuietButton*>(u"scanAddAll"_s)) != nullptr; }));
    QTest::mouseClick(addAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state.untrackedCount() == 0 && state.adding().isEmpty(); }));
    EXPECT_FALSE(state.addProblem());
    // react, the flask inserted above, node and left-pad: a second flask row would make five.
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 4);
}

TEST_F(ScanModalTest, AVersionWriteThatFailsKeepsTheResultAndLeavesTheTokenAlone)
{
    benchProject(u"Web"_s, u"acme/web"_s);
    setProfile(QStringList{u"github:acme/web"_s});
    insert("tavrin_packages", {QJsonObject{{u"name"_s, u"react"_s}, {u"package_name"_s, u"react"_s}}});
    readStack();
    standIn->webApi().setScanPayload(Forge::github, scanReply());
    // The fault is meant for the version write, so it comes after readStack(), which needs the
    // same table to fill the caches.
    standIn->inject("/rest/v1/tavrin_packages", AccountStandIn::Fault::serverError);
    auto modal = open();
    ScanState& state = modal->state();
    const qint64 token = wide.packagesToken();
    state.scan();
    ASSERT_TRUE(waitUntil([&] { return !state.scanning(); }));
    // Result and problem stand side by side here: the scan itself succeeded and only the write
    // that follows it was refused.
    EXPECT_TRUE(state.result());
    ASSERT_TRUE(state.problem());
    EXPECT_EQ(wide.packagesToken(), token);
    ASSERT_TRUE(waitUntil([&] { return modal->findChild<StyledLabel*>(u"scanProblem"_s)->isVisible(); }));
}

TEST_F(ScanModalTest, ClearAsksFirstThenUntracksEveryPackageOneAfterAnother)
{
    setProfile(std::nullopt);
    trackThree();
    auto modal = open();
    ScanState& state = modal->state();
    ASSERT_EQ(state.trackedPackages().size(), 3);

    QMessageBox* question = pressClear(*modal);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), u"Stop tracking all 3 packages?"_s);
    renderScreens(*question, u"stack"_s, u"scan-clear-question"_s);
    answer(*question, u"Cancel"_s);
    // Waits until the box is gone, not just hidden, because pressClear() finds it by name and
    // could take a lingering one for the second question.
    ASSERT_TRUE(waitUntil([&] { return !modal->findChild<QMessageBox*>(u"scanClearQuestion"_s); }));
    EXPECT_EQ(packageDeletes(), 0) << "a question answered with Cancel removes nothing";
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 3);

    question = pressClear(*modal);
    ASSERT_NE(question, nullptr);
    answer(*question, u"Stop Tracking"_s);
    // Both halves are needed: the third request can arrive before its reply is handled, and an
    // empty removing() alone would not show that three removals were sent.
    ASSERT_TRUE(waitUntil([&] { return packageDeletes() == 3 && state.removing().isEmpty(); }));
    EXPECT_TRUE(rowsOf(u"tavrin_packages"_s).isEmpty());
    EXPECT_FALSE(state.addProblem());
    readStack();
    ASSERT_TRUE(waitUntil([&] { return modal->findChild<QuietButton*>(u"scanClear"_s) == nullptr; }));
}

TEST_F(ScanModalTest, RemoveUntracksOnePackageAndAFailedRemovalSaysWhy)
{
    setProfile(std::nullopt);
    trackThree();
    auto modal = open();
    ScanState& state = modal->state();

    QuietButton* remove = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (remove = removeButton(*modal, u"left-pad"_s)) != nullptr; }));
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return state.removing().isEmpty() && packageDeletes() == 1; }));
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 2);
    readStack();
    ASSERT_TRUE(waitUntil([&] { return !removeButton(*modal, u"left-pad"_s); }));

    // The removal has to use this fault up, since rowsOf() below reads the same table and expects
    // an answer.
    standIn->inject("/rest/v1/tavrin_packages", AccountStandIn::Fault::serverError);
    ASSERT_TRUE(waitUntil([&] { return (remove = removeButton(*modal, u"react"_s)) != nullptr; }));
    QTest::mouseClick(remove, Qt::LeftButton);
    StyledLabel* problem = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (problem = modal->findChild<StyledLabel*>(u"scanAddProblem"_s)) && problem->isVisible();
    }));
    EXPECT_TRUE(problem->text().contains(u"The service is unavailable, try again later"_s))
        << problem->text().toStdString();
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 2) << "the refused removal kept the row";
    EXPECT_NE(removeButton(*modal, u"react"_s), nullptr);
}

TEST_F(ScanModalTest, AProfileThatCannotBeReadSelectsNothingAndSavesNothing)
{
    benchProject(u"Web"_s, u"acme/web"_s);
    setProfile(QStringList{u"github:acme/web"_s});
    standIn->inject("/rest/v1/tavrin_profile", AccountStandIn::Fault::serverError);
    auto modal = open();
    ScanState& state = modal->state();
    // An unreadable profile differs from one without a choice: the latter selects every bench
    // repository, while here nothing may be selected, or a toggle could save over a list that was
    // never seen.
    EXPECT_TRUE(state.problem());
    EXPECT_TRUE(state.selected().isEmpty());
    state.toggle(u"github:acme/web"_s);
    // A barrier: a read that goes through after the toggle.
    rowsOf(u"tavrin_profile"_s);
    EXPECT_EQ(profileWrites(), 0);
    EXPECT_EQ(storedScanRepos(), QStringList{u"github:acme/web"_s});
}

} // namespace
