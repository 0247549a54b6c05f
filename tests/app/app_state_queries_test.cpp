#include "app_state_fixture.h"

#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

using Location = AppState::Location;

const QUuid someID = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);

// startNew: a task whenever a project is in focus or the week shows.
struct StartNewCase {
    std::string name;
    BenchView view;
    bool peeked;
    bool open;
    AppState::Creating opens;
};

class StartNew : public AppStateTest, public testing::WithParamInterface<StartNewCase> {};

TEST_P(StartNew, OpensTheTaskOrProjectModal)
{
    const StartNewCase& c = GetParam();
    auto state = makeState();
    state->setBenchView(c.view);
    if (c.peeked)
        state->setPeekProjectID(someID);
    if (c.open)
        state->setOpenProjectID(someID);
    state->startNew();
    EXPECT_EQ(state->creating(), c.opens);
}

INSTANTIATE_TEST_SUITE_P(WindowState, StartNew,
                         testing::Values(StartNewCase{"WeekWithNothingInFocus", BenchView::week, false, false,
                                                      AppState::Creating::task},
                                         StartNewCase{"BoardWithNothingInFocus", BenchView::board, false, false,
                                                      AppState::Creating::project},
                                         StartNewCase{"ListWithAPeekedProject", BenchView::list, true, false,
                                                      AppState::Creating::task},
                                         StartNewCase{"BoardWithAnOpenProject", BenchView::board, false, true,
                                                      AppState::Creating::task}),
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
        ModalCase{"Creating", [](AppState& s) { s.setCreating(AppState::Creating::project); }, true},
        ModalCase{"TaskModal", [](AppState& s) { s.setTaskModalID(someID); }, true},
        ModalCase{"ProjectEditor", [](AppState& s) { s.setEditingProjectID(someID); }, true},
        ModalCase{"ClosingNote", [](AppState& s) { s.setFinishingProjectID(someID); }, true},
        ModalCase{"RepoPicker", [](AppState& s) { s.setRepoPickerProjectID(someID); }, true},
        ModalCase{"OpeningChange", [](AppState& s) { s.setOpeningChangeProjectID(someID); }, true},
        ModalCase{"WebPage", [](AppState& s) { s.setWebPage(QUrl(u"https://example.com"_s)); }, true},
        ModalCase{"DeletingBranches", [](AppState& s) { s.setDeletingBranches(true); }, true},
        ModalCase{"DeletingWorktrees", [](AppState& s) { s.setDeletingWorktrees(true); }, true},
        ModalCase{"TaskEditedInPlace", [](AppState& s) { s.setEditingTaskID(someID); }, false},
        ModalCase{"BranchOfTheChangeModalAlone",
                  [](AppState& s) { s.setOpeningChangeBranch(AppState::LocalBranch{u"b"_s}); }, false},
        ModalCase{"QuickLook", [](AppState& s) { s.setPeekProjectID(someID); }, false},
        ModalCase{"StackQuickLook", [](AppState& s) { s.setStackPeekProjectID(someID); }, false}),
    CaseName());

TEST_F(AppStateTest, APeekedProjectIsInFocusBeforeTheOpenOne)
{
    auto state = makeState();
    const QUuid open = QUuid::createUuid();
    state->setOpenProjectID(open);
    EXPECT_EQ(state->focusedProjectID(), open);
    state->setPeekProjectID(someID);
    EXPECT_EQ(state->focusedProjectID(), someID);
}

TEST_F(AppStateTest, TheGateOverAProjectPageIsNotTheProjectPage)
{
    auto state = makeState();
    state->setOpenProjectID(someID);
    EXPECT_TRUE(state->isOnProjectPage());
    state->setGateProjectID(someID);
    EXPECT_TRUE(state->showsGate());
    EXPECT_FALSE(state->isOnProjectPage());
    state->setGateProjectID(std::nullopt);
    state->setChangesProjectID(someID);
    EXPECT_TRUE(state->showsGateOrChanges());
    EXPECT_FALSE(state->isOnProjectPage());
}

TEST_F(AppStateTest, ADayIsForgottenByNewTaskWithoutADayButKeptByStartNew)
{
    auto state = makeState();
    const QDateTime day = QDateTime::currentDateTimeUtc();
    state->newTask(day);
    EXPECT_EQ(state->creatingForDay(), day);
    state->setCreating(std::nullopt);
    state->startNew();
    EXPECT_EQ(state->creatingForDay(), day);
    state->newTask();
    EXPECT_FALSE(state->creatingForDay());
    EXPECT_EQ(state->creating(), AppState::Creating::task);
    state->newTask(day);
    state->newProject();
    EXPECT_FALSE(state->creatingForDay());
    EXPECT_EQ(state->creating(), AppState::Creating::project);
}

TEST_F(AppStateTest, ClosingAProjectLeavesItsChangesViewSet)
{
    auto state = makeState();
    Project* project = makeProject(u"Kiln"_s);
    state->setBenchSection(BenchSection::code);
    state->openChanges(*project);
    state->setFinishingProjectID(project->id());
    state->closeProject();
    EXPECT_FALSE(state->openProjectID());
    EXPECT_EQ(state->benchSection(), BenchSection::planning);
    EXPECT_EQ(state->changesProjectID(), project->id());
    EXPECT_FALSE(state->finishingProjectID());
}

TEST_F(AppStateTest, OpeningAClosedChangeShowsItInTheGateWithoutTouchingTheRest)
{
    auto state = makeState();
    Project* project = makeProject(u"Kiln"_s);
    state->setGatePullRequestNodeID(u"PR_old"_s);
    state->setChangesProjectID(someID);
    const ClosedChange change{.number = 7, .nodeID = u"PR_7"_s, .title = u"Glaze"_s, .wasMerged = true};
    state->openClosedChange(*project, change);
    EXPECT_EQ(state->openProjectID(), project->id());
    EXPECT_EQ(state->gateProjectID(), project->id());
    EXPECT_EQ(state->gateClosedChange(), change);
    EXPECT_EQ(state->gatePullRequestNodeID(), u"PR_old"_s);
    EXPECT_EQ(state->changesProjectID(), someID);
}

TEST_F(AppStateTest, ClosingTheGateWithoutHistoryEmptiesItAndKeepsTheProjectPage)
{
    auto state = makeState();
    state->setOpenProjectID(someID);
    state->setGateProjectID(someID);
    state->setGatePullRequestNodeID(u"PR_1"_s);
    state->setGateClosedChange(ClosedChange{.number = 1});
    state->closeGate();
    EXPECT_FALSE(state->showsGate());
    EXPECT_FALSE(state->gatePullRequestNodeID());
    EXPECT_FALSE(state->gateClosedChange());
    EXPECT_TRUE(state->isOnProjectPage());
}

TEST_F(AppStateTest, ClosingTheGateWithHistoryRestoresThePreviousLocation)
{
    auto state = makeState();
    const Location changes{.project = someID, .changes = someID};
    state->noteLeaving(Location{});
    state->noteLeaving(changes);
    state->setGateProjectID(someID);
    state->closeGate();
    EXPECT_EQ(state->location(), changes);
    EXPECT_EQ(state->history(), QList<Location>{Location{}});
    EXPECT_TRUE(state->isRestoring());
}

} // namespace
