/*
 * Checks how a window state moves between places: which title a location bears, which moves enter
 * the history, what Back restores, and what links, sections and modals open or close. Tests change
 * the state through its parts or its own methods and then compare whole locations or single
 * fields. Moves reach the history only when the event loop runs, so settle() separates one
 * recorded move from the next, and changes made without it between them count as one. Checks
 * placed before settle() look at what a call did by itself.
 */
#include "app_state_fixture.h"

#include "app/location_watch.h"
#include "app/tavrin_link.h"
#include "model/pull_request_cache.h"
#include "model/week.h"
#include "platform/calendar.h"
#include "support/case_name.h"

namespace {

using namespace Qt::StringLiterals;

using Location = BenchLocation;

const QUuid projectA = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);
const QUuid projectB = QUuid::fromString(u"0e1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_s);

struct TitleCase {
    std::string name;
    Location location;
    QString title;
};

class LocationTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(LocationTitle, NamesTheInnermostPageOrElseTheSection)
{
    EXPECT_EQ(GetParam().location.title(), GetParam().title);
}

// The cases run from the innermost page outwards. The first sets project, changes and gate
// together and expects the gate's title; the second drops the gate and expects that of the
// changes. The view counts only in planning: a location in code with the week view is still titled
// "code".
INSTANTIATE_TEST_SUITE_P(
    WindowState, LocationTitle,
    testing::Values(
        TitleCase{"GateAndChanges", {.project = projectA, .changes = projectA, .gateProject = projectA}, u"change"_s},
        TitleCase{"Changes", {.project = projectA, .changes = projectA}, u"changes"_s},
        TitleCase{"ProjectInCode", {.section = BenchSection::code, .project = projectA}, u"project"_s},
        TitleCase{"Board", {.section = BenchSection::planning, .view = BenchView::board}, u"board"_s},
        TitleCase{"Week", {.section = BenchSection::planning, .view = BenchView::week}, u"week"_s},
        TitleCase{"Code", {.section = BenchSection::code, .view = BenchView::week}, u"code"_s},
        TitleCase{"Stack", {.section = BenchSection::dashboard}, u"stack"_s}),
    CaseName());

class NavigationTest : public AppStateTest {
protected:
    // What the main view's Back button does: the newest entry, restored.
    void back()
    {
        // The entry is taken off the history before it is restored, so a second call goes one step
        // further back.
        const std::optional<Location> newest = state->navigation().popHistory();
        ASSERT_TRUE(newest);
        state->restore(*newest);
        // restore() leaves isRestoring() set; it is clear again once the event loop has run, and
        // moves made after that are recorded as usual.
        settle();
    }

    std::unique_ptr<AppState> state = makeState();
    // No test calls this object; it has to exist for the moves to be recorded. It is declared
    // after the state it is built over, so it is also destroyed before it.
    LocationWatch watch{*state};
};

TEST_F(NavigationTest, BackTitleWithAnEmptyHistoryIsTheViewWhateverTheSection)
{
    state->place().setBenchView(BenchView::list);
    state->place().setBenchSection(BenchSection::code);
    // The history is still empty because the loop has not run since the moves. The title therefore
    // comes from the view, "list", although the section is already code.
    EXPECT_EQ(state->navigation().backTitle(), u"list"_s);
    settle();
    EXPECT_EQ(state->navigation().backTitle(), u"board"_s); // now the board left for code is in the history
}

TEST_F(NavigationTest, MovesByHandAreRecordedAndBackReplaysThemWithoutRecording)
{
    const Location board = state->navigation().location();
    state->place().setOpenProjectID(projectA);
    settle();
    const Location page = state->navigation().location();
    state->closeProject();
    settle();
    // The history holds the places left, oldest first, and not the current one. Opening the page
    // leaves the board and closing it leaves the page, which gives board, page. The first Back
    // shows the page with the board remaining, the second shows the board with nothing remaining.
    ASSERT_EQ(state->navigation().history(), (QList<Location>{board, page}));
    EXPECT_EQ(state->navigation().backTitle(), u"project"_s);

    back();
    EXPECT_EQ(state->navigation().location(), page);
    EXPECT_EQ(state->navigation().history(), QList<Location>{board});
    EXPECT_FALSE(state->navigation().isRestoring());

    back();
    EXPECT_EQ(state->navigation().location(), board);
    EXPECT_TRUE(state->navigation().history().isEmpty());
}

TEST_F(NavigationTest, AMoveOfManyFieldsIsOneEntry)
{
    state->place().setOpenProjectID(projectA);
    state->place().setChangesProjectID(projectA);
    settle();
    state->openSection(BenchSection::dashboard); // clears the changes view and the page, then switches
    settle();
    // One entry is for leaving the start and one for leaving the changes view. The steps inside
    // openSection() add none, so the newest entry still has the changes project that was cleared
    // on the way.
    EXPECT_EQ(state->navigation().history().size(), 2);
    EXPECT_EQ(state->navigation().history().last().changes, projectA);
}

TEST_F(NavigationTest, LeavingTheSameLocationTwiceRecordsItOnce)
{
    const Location left{.section = BenchSection::code};
    // Called directly, without a move of the window, so that the rule tested is the history's own:
    // a location equal to the one just recorded adds no second entry.
    state->navigation().noteLeaving(left);
    state->navigation().noteLeaving(left);
    EXPECT_EQ(state->navigation().history(), QList<Location>{left});
}

TEST_F(NavigationTest, TheHistoryKeepsTheNewestFifty)
{
    QList<Location> moves;
    // A fresh id makes each location differ from the last, so none is dropped as a repeat. With 51
    // moves the limit is passed by one: moves[0] falls out, moves[1] becomes the oldest and
    // moves[50] is the newest.
    for (int i = 0; i < 51; ++i)
        moves.append(Location{.project = QUuid::createUuid()});
    for (const Location& move : moves)
        state->navigation().noteLeaving(move);
    EXPECT_EQ(state->navigation().history().size(), BenchNavigation::historyLimit);
    EXPECT_EQ(state->navigation().history().first(), moves[1]);
    EXPECT_EQ(state->navigation().history().last(), moves[50]);
}

TEST_F(NavigationTest, LeavingPlanningKeepsItsProjectEvenWhenARestoreMadeTheMove)
{
    state->place().setOpenProjectID(projectA);
    settle();
    state->restore(Location{.section = BenchSection::code});
    settle();
    // The project of the page is remembered apart from the history, so it is kept even though a
    // restore adds no entry.
    EXPECT_EQ(state->place().planningProjectID(), projectA);
    EXPECT_EQ(state->navigation().history().size(), 1); // only the move onto the page; the restore is not recorded

    state->openSection(BenchSection::planning);
    settle();
    state->openSection(BenchSection::dashboard);
    settle();
    // openSection() showed planning without a page, so leaving it this time must not bring back
    // the project kept from the earlier visit.
    EXPECT_FALSE(state->place().planningProjectID());
}

TEST_F(NavigationTest, RestoreClosesModalsAndKeepsWhatIsNoLocation)
{
    state->place().setPlanningProjectID(projectB);
    state->search().setBenchQuery(u"kiln"_s);
    state->modals().setCreating(BenchModals::Creating::task);
    // The project, its changes and the gate are all set at once, so comparing the whole location
    // shows that restoring an inner page does not clear the outer ones, or the other way round.
    const Location gate{.section = BenchSection::dashboard, .view = BenchView::week, .tab = TavrinTab::services,
                        .project = projectA, .changes = projectA, .gateProject = projectA,
                        .gatePullRequest = u"PR_1"_s};
    state->restore(gate);
    EXPECT_EQ(state->navigation().location(), gate);
    // There is no settle() between the restore and these checks: the flag is still up, and the tab
    // has already been written to the settings.
    EXPECT_TRUE(state->navigation().isRestoring());
    EXPECT_FALSE(state->modals().creating());
    EXPECT_EQ(state->place().planningProjectID(), projectB);
    EXPECT_EQ(state->search().benchQuery(), u"kiln"_s);
    EXPECT_EQ(defaults.stringValue(u"tavrinTab"), u"services"_s);
}

TEST_F(NavigationTest, OpeningTheSectionAlreadyShownStillClosesEverythingOpen)
{
    Project* project = makeProject(u"Kiln"_s);
    state->openChanges(*project);
    state->gate().setGateProjectID(project->id());
    state->gate().setGatePullRequestNodeID(u"PR_1"_s);
    state->looks().setWebPage(QUrl(u"https://example.com"_s));
    state->modals().setCreatingForDay(QDateTime::currentDateTimeUtc());
    state->openSection(BenchSection::planning);
    // A default location is planning with no page, changes view or gate, so this one comparison
    // covers all that was opened above.
    EXPECT_EQ(state->navigation().location(), Location{});
    EXPECT_FALSE(state->hasOpenModal());
    EXPECT_TRUE(state->modals().creatingForDay()); // not a modal of its own
}

TEST_F(NavigationTest, OpeningTheGateKeepsTheSectionAndTheChangesView)
{
    Project* project = makeProject(u"Kiln"_s);
    auto request = ModelObject::make<PullRequestCache>();
    request->setNodeID(u"PR_kw"_s);
    state->place().setBenchSection(BenchSection::code);
    state->place().setChangesProjectID(projectB);
    // A closed change left from an earlier gate. openGate() must clear it when it sets the pull
    // request, or the gate would name two changes at once.
    state->gate().setGateClosedChange(ClosedChange{.number = 3});
    state->openGate(*project, *request);
    EXPECT_EQ(state->place().benchSection(), BenchSection::code);
    EXPECT_EQ(state->place().openProjectID(), project->id());
    EXPECT_EQ(state->gate().gateProjectID(), project->id());
    EXPECT_EQ(state->gate().gatePullRequestNodeID(), u"PR_kw"_s);
    EXPECT_FALSE(state->gate().gateClosedChange());
    EXPECT_EQ(state->place().changesProjectID(), projectB);
}

TEST_F(NavigationTest, AProjectLinkOpensItsPageInPlanning)
{
    state->place().setBenchSection(BenchSection::code);
    state->openLink(TavrinLink::project(projectA));
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);
    EXPECT_EQ(state->place().openProjectID(), projectA);
}

TEST_F(NavigationTest, ATaskLinkOpensTheTaskModalOverPlanningWithNoProjectPage)
{
    state->place().setOpenProjectID(projectB);
    state->place().setBenchSection(BenchSection::dashboard);
    // projectA serves only as an id here. The bench holds no such task, and the modal's id is set
    // all the same.
    state->openLink(TavrinLink::task(projectA));
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);
    EXPECT_EQ(state->modals().taskModalID(), projectA);
    EXPECT_FALSE(state->place().openProjectID());
}

TEST_F(NavigationTest, ACodeLinkWaitsForTheUsersConfirmation)
{
    state->openLink(TavrinLink::code(u"me/tide"_s, u"feature/glaze"_s));
    // The link first waits as pending, which counts as an open modal, and the section does not
    // change. Only confirmCodeLink() turns it into a request, clears the pending link and switches
    // to code.
    ASSERT_TRUE(state->codeRequests().pendingCodeLink());
    EXPECT_TRUE(state->hasOpenModal());
    EXPECT_FALSE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->place().benchSection(), BenchSection::planning);

    state->confirmCodeLink();
    ASSERT_TRUE(state->codeRequests().codeRequest());
    EXPECT_EQ(state->codeRequests().codeRequest()->remotePath, u"me/tide"_s);
    EXPECT_EQ(state->codeRequests().codeRequest()->branch, u"feature/glaze"_s);
    EXPECT_FALSE(state->codeRequests().codeRequest()->handoff);
    EXPECT_FALSE(state->codeRequests().pendingCodeLink());
    EXPECT_EQ(state->place().benchSection(), BenchSection::code);
}

TEST_F(NavigationTest, ADeclinedOrAbandonedCodeLinkOpensNothing)
{
    state->openLink(TavrinLink::code(u"me/tide"_s));
    state->declineCodeLink();
    EXPECT_FALSE(state->codeRequests().pendingCodeLink());
    // With nothing pending, a late confirmation must not revive the declined link.
    state->confirmCodeLink();
    EXPECT_FALSE(state->codeRequests().codeRequest());

    state->openLink(TavrinLink::code(u"me/tide"_s));
    // Moving to another section also drops a waiting link, without a call to declineCodeLink().
    state->openSection(BenchSection::dashboard);
    EXPECT_FALSE(state->codeRequests().pendingCodeLink());
    EXPECT_FALSE(state->codeRequests().codeRequest());
}

TEST_F(NavigationTest, ACodeLinkWithABranchGitWouldRefuseIsDropped)
{
    // Git refuses a branch name that starts with a dash, contains two dots in a row or contains a
    // space. The link is dropped in openLink() itself, so the user is not even asked to confirm
    // it.
    for (const QString& branch : {u"-rf"_s, u"a..b"_s, u"x y"_s, u""_s}) {
        state->openLink(TavrinLink::code(u"me/tide"_s, branch));
        EXPECT_FALSE(state->codeRequests().pendingCodeLink()) << qPrintable(branch);
    }
}

TEST_F(NavigationTest, FocusingAProjectSwitchesToTheProjectsTabOnly)
{
    const QUuid package = QUuid::createUuid();
    state->place().setBenchSection(BenchSection::code);
    state->focusProject(u"Kiln"_s, package);
    EXPECT_EQ(state->dashboardRequests().projectFocus(), (DashboardRequests::ProjectFocus{u"Kiln"_s, package}));
    EXPECT_EQ(state->place().tavrinTab(), TavrinTab::projects);
    EXPECT_EQ(state->place().benchSection(), BenchSection::code);
}

TEST_F(NavigationTest, OpeningSearchKeepsTypedTextAndAsksForFocusEveryTime)
{
    QSignalSpy focus(&state->search(), &BenchQuery::benchSearchFocusChanged);
    state->search().openSearch();
    // An open search with nothing typed has an empty text, which differs from having no query at
    // all. The second opening finds "glaze" and must not reset it.
    EXPECT_EQ(state->search().benchQuery(), QString());
    state->search().setBenchQuery(u"glaze"_s);
    state->search().openSearch();
    EXPECT_EQ(state->search().benchQuery(), u"glaze"_s);
    // The focus is a count and not a flag, so asking again while the search is already open still
    // changes the value and sends the signal.
    EXPECT_EQ(state->search().benchSearchFocus(), 2);
    EXPECT_EQ(focus.count(), 2);
}

TEST_F(NavigationTest, ShiftingTheWeekLandsOnTheStartOfAWeek)
{
    const Calendar calendar = Calendar::current();
    const QDateTime thisWeek = Week(state->week().weekAnchor(), calendar).start();
    state->week().shiftWeek(-1);
    const QDateTime earlier = state->week().weekAnchor();
    // The start of the week holding this moment is the moment itself, so the anchor lies exactly
    // on a week's start.
    EXPECT_EQ(Week(earlier, calendar).start(), earlier);
    const qint64 hours = earlier.secsTo(thisWeek) / 3600;
    EXPECT_GE(hours, 7 * 24 - 1); // a change of daylight saving time may take or give an hour
    EXPECT_LE(hours, 7 * 24 + 1);

    // Puts the anchor inside the week, three days and 5000 seconds after its start. A shift of
    // zero weeks still moves it back to the start.
    state->week().setWeekAnchor(thisWeek.addDays(3).addSecs(5000));
    state->week().shiftWeek(0);
    EXPECT_EQ(state->week().weekAnchor(), thisWeek);
}

TEST_F(NavigationTest, OpeningANewChangeClosesNoOtherModal)
{
    Project* project = makeProject(u"Kiln"_s);
    state->modals().setEditingTaskID(projectA);
    const BranchModals::LocalBranch branch{u"feature/glaze"_s, QUrl::fromLocalFile(u"/tmp/kiln"_s), 2};
    // Unlike openSection(), this call leaves other modals open, so the task being edited keeps its
    // place.
    state->branchModals().openNewChange(*project, branch);
    EXPECT_EQ(state->branchModals().openingChangeBranch(), branch);
    EXPECT_EQ(state->branchModals().openingChangeProjectID(), project->id());
    EXPECT_EQ(state->modals().editingTaskID(), projectA);
}

TEST_F(NavigationTest, CloseModalsLeavesSearchDragHandoverAndRequestsAlone)
{
    state->search().setBenchQuery(u"x"_s);
    state->drag().setDraggingTaskID(projectA);
    state->handover().setHandingOver(HandoverNotice::Handover{u"Glaze"_s});
    state->codeRequests().setCodeRequest(CodeRequests::Request{.remotePath = u"me/tide"_s});
    state->looks().setPeekProjectID(projectA);
    state->looks().setStackPeekProjectID(projectA);
    state->branchModals().setDeletingWorktrees(true);
    // Both peeks and the deletion of worktrees close. The query, the drag, the handover and the
    // confirmed code request are no modals and have to outlast the call; a drag, for one, is ended
    // by its drop handler or its watch.
    state->closeModals();
    EXPECT_FALSE(state->looks().peekProjectID());
    EXPECT_FALSE(state->looks().stackPeekProjectID());
    EXPECT_FALSE(state->branchModals().deletingWorktrees());
    EXPECT_TRUE(state->search().benchQuery());
    EXPECT_TRUE(state->drag().draggingTaskID());
    EXPECT_TRUE(state->handover().handingOver());
    EXPECT_TRUE(state->codeRequests().codeRequest());
}

} // namespace
