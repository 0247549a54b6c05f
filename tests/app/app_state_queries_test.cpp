#include "app_state_fixture.h"

#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

using Location = BenchLocation;

const QUuid someID = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);

// startNew: a task whenever a project is in focus or the week shows.
struct StartNewCase {
    std::string name;
    BenchView view;
    bool peeked;
    bool open;
    BenchModals::Creating opens;
};

class StartNew : public AppStateTest, public testing::WithParamInterface<StartNewCase> {};

TEST_P(StartNew, OpensTheTaskOrProjectModal)
{
    const StartNewCase& c = GetParam();
    auto state = makeState();
    state->place().setBenchView(c.view);
    if (c.peeked)
        state->looks().setPeekProjectID(someID);
    if (c.open)
        state->place().setOpenProjectID(someID);
    state->startNew();
    EXPECT_EQ(state->modals().creating(), c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    WindowState, StartNew,
    testing::Values(StartNewCase{"WeekWithNothingInFocus", BenchView::week, false, false, BenchModals::Creating::task},
                    StartNewCase{"BoardWithNothingInFocus", BenchView::board, false, false,
                                 BenchModals::Creating::project},
                    StartNewCase{"ListWithAPeekedProject", BenchView::list, true, false, BenchModals::Creating::task},
                    StartNewCase{"BoardWithAnOpenProject", BenchView::board, false, true, BenchModals::Creating::task}),
    CaseName());

// hasOpenModal: which fields count as a modal being up.
struct ModalCase {
    std::string name;
    std::function<void(AppState&)> open;
    bool counts;
};

class OpenModal : public AppStateTest, public testing::WithParamInterface<ModalCase> {};

TEST_P(OpenModal, CountsOnlyRealModals)
{
    auto state = makeState();
    ASSERT_FALSE(state->hasOpenModal());
    GetParam().open(*state);
    EXPECT_EQ(state->hasOpenModal(), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    WindowState, OpenModal,
    testing::Values(
        ModalCase{"Creating", [](AppState& s) { s.modals().setCreating(BenchModals::Creating::project); }, true},
        ModalCase{"TaskModal", [](AppState& s) { s.modals().setTaskModalID(someID); }, true},
        ModalCase{"ProjectEditor", [](AppState& s) { s.modals().setEditingProjectID(someID); }, true},
        ModalCase{"ClosingNote", [](AppState& s) { s.modals().setFinishingProjectID(someID); }, true},
        ModalCase{"RepoPicker", [](AppState& s) { s.modals().setRepoPickerProjectID(someID); }, true},
        ModalCase{"OpeningChange", [](AppState& s) { s.branchModals().setOpeningChangeProjectID(someID); }, true},
        ModalCase{"WebPage", [](AppState& s) { s.looks().setWebPage(QUrl(u"https://example.com"_s)); }, true},
        ModalCase{"DeletingBranches", [](AppState& s) { s.branchModals().setDeletingBranches(true); }, true},
        ModalCase{"DeletingWorktrees", [](AppState& s) { s.branchModals().setDeletingWorktrees(true); }, true},
        ModalCase{"TaskEditedInPlace", [](AppState& s) { s.modals().setEditingTaskID(someID); }, false},
        ModalCase{"BranchOfTheChangeModalAlone",
                  [](AppState& s) { s.branchModals().setOpeningChangeBranch(BranchModals::LocalBranch{u"b"_s}); },
                  false},
        ModalCase{"QuickLook", [](AppState& s) { s.looks().setPeekProjectID(someID); }, false},
        ModalCase{"StackQuickLook", [](AppState& s) { s.looks().setStackPeekProjectID(someID); }, false}),
    CaseName());

TEST_F(AppStateTest, APeekedProjectIsInFocusBeforeTheOpenOne)
{
    auto state = makeState();
    const QUuid open = QUuid::createUuid();
    state->place().setOpenProjectID(open);
    EXPECT_EQ(state->focusedProjectID(), open);
    state->looks().setPeekProjectID(someID);
    EXPECT_EQ(state->focusedProjectID(), someID);
}

TEST_F(AppStateTest, TheGateOverAProjectPageIsNotTheProjectPage)
{
    auto state = makeState();
    state->place().setOpenProjectID(someID);
    EXPECT_TRUE(state->isOnProjectPage());
    state->gate().setGateProjectID(someID);
    EXPECT_TRUE(state->gate().showsGate());
    EXPECT_FALSE(state->isOnProjectPage());
    state->gate().setGateProjectID(std::nullopt);
    state->place().setChangesProjectID(someID);
    EXPECT_TRUE(state->showsGateOrChanges());
    EXPECT_FALSE(state->isOnProjectPage());
}

TEST_F(AppStateTest, ADayIsForgottenByNewTaskWithoutADayButKeptByStartNew)
{
    auto state = makeState();
    const QDateTime day = QDateTime::currentDateTimeUtc();
    state->modals().newTask(day);
    EXPECT_EQ(state->modals().creatingForDay(), day);
    state->modals().setCreating(std::nullopt);
    state->startNew();
    EXPECT_EQ(state->modals().creatingForDay(), day);
    state->modals().newTask();
    EXPECT_FALSE(state->modals().creatingForDay());
    EXPECT_EQ(state->modals().creating(), BenchModals::Creating::task);
    state->modals().newTask(day);
    state->modals().newProject();
    EXPECT_FALSE(state->modals().creatingForDay());
    EXPECT_EQ(state->modals().creating(), BenchModals::Creating::project);
}

TEST_F(AppStateTest, ClosingAProjectLeavesItsChangesViewSet)
{
    auto state = makeState();
    Project* project = makeProject(u"Kiln"_s);
    state->place().setBenchSection(BenchSection::code);
    state->openChanges(*project);
    state->modals().setFinishingProjectID(project->id());
    state->closeProject();
    EXPECT_FALSE(state->place().openProjectID());
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);
    EXPECT_EQ(state->place().changesProjectID(), project->id());
    EXPECT_FALSE(state->modals().finishingProjectID());
}

TEST_F(AppStateTest, OpeningAClosedChangeShowsItInTheGateWithoutTouchingTheRest)
{
    auto state = makeState();
    Project* project = makeProject(u"Kiln"_s);
    state->gate().setGatePullRequestNodeID(u"PR_old"_s);
    state->place().setChangesProjectID(someID);
    const ClosedChange change{.number = 7, .nodeID = u"PR_7"_s, .title = u"Glaze"_s, .wasMerged = true};
    state->openClosedChange(*project, change);
    EXPECT_EQ(state->place().openProjectID(), project->id());
    EXPECT_EQ(state->gate().gateProjectID(), project->id());
    EXPECT_EQ(state->gate().gateClosedChange(), change);
    EXPECT_EQ(state->gate().gatePullRequestNodeID(), u"PR_old"_s);
    EXPECT_EQ(state->place().changesProjectID(), someID);
}

TEST_F(AppStateTest, ClosingTheGateWithoutHistoryEmptiesItAndKeepsTheProjectPage)
{
    auto state = makeState();
    state->place().setOpenProjectID(someID);
    state->gate().setGateProjectID(someID);
    state->gate().setGatePullRequestNodeID(u"PR_1"_s);
    state->gate().setGateClosedChange(ClosedChange{.number = 1});
    state->closeGate();
    EXPECT_FALSE(state->gate().showsGate());
    EXPECT_FALSE(state->gate().gatePullRequestNodeID());
    EXPECT_FALSE(state->gate().gateClosedChange());
    EXPECT_TRUE(state->isOnProjectPage());
}

TEST_F(AppStateTest, ClosingTheGateWithHistoryRestoresThePreviousLocation)
{
    auto state = makeState();
    const Location changes{.project = someID, .changes = someID};
    state->navigation().noteLeaving(Location{});
    state->navigation().noteLeaving(changes);
    state->gate().setGateProjectID(someID);
    state->closeGate();
    EXPECT_EQ(state->navigation().location(), changes);
    EXPECT_EQ(state->navigation().history(), QList<Location>{Location{}});
    EXPECT_TRUE(state->navigation().isRestoring());
}

} // namespace
