/*
 * Drives a RootView through its AppState and through simulated clicks and key presses, then checks
 * what the section area, the header, the modal layer and the handover cover show. The usual cycle
 * is to change a field of the state or click a control, let the view refresh, and read the
 * widgets. shownKind() and shownText() refresh on their own; visible() and clickSegment() do not,
 * so settle() has to come before them when the state has just changed. Where the view must notice
 * a change by itself, or an animation must end, the tests poll with waitUntil instead. Projects
 * and tasks live in the fixture's context, so removing one there tests how ids still held by the
 * state are resolved.
 */
#include "bench_fixture.h"
#include "support/render_screens.h"

#include "account/supabase_auth.h"
#include "bench/bench_search_bar.h"
#include "bench/empty_section.h"
#include "bench/handoff_cover.h"
#include "bench/modal_layer.h"
#include "bench/root_header.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "board/closing_note_form.h"
#include "board/project_card.h"
#include "codeview/code_view.h"
#include "forge/token_store.h"
#include "platform/http_transport.h"
#include "project/header_icon.h"
#include "project/project_detail_view.h"
#include "project/project_list_view.h"
#include "project/project_peek.h"
#include "project/project_row.h"
#include "screenkit/back_button.h"
#include "stackview/dashboard_view.h"
#include "support/ready_package.h"
#include "support/secret_service_test.h"
#include "support/waiting_tokens.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_card.h"
#include "tasks/week_view.h"
#include "ui/accent_button.h"
#include "ui/focus_ring.h"
#include "ui/modal_shell.h"
#include "ui/outline_button.h"
#include "ui/section_toggle.h"
#include "ui/segment_track.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The members used without a declaration, such as view, entry, context and windows, come from
// RootViewFixture. The helpers below keep no state of their own, so a test may replace view and go
// on using them.
class RootViewTest : public RootViewFixture {
protected:
    // Returns a reference, so a setter called through it changes the very state that entry holds,
    // not a copy.
    AppState& state() { return *entry->state; }
    // Lets the view show what changed.
    void settle() { view->refresh(); }

    SectionChoice::Kind shownKind()
    {
        // Refreshing here makes the call more than a read: widgets looked up right after
        // shownKind() are current too, and several tests rely on that instead of calling settle()
        // again.
        settle();
        return view->sectionArea()->choice().kind;
    }
    QString shownText()
    {
        settle();
        // Content other than an EmptySection gives an empty string. An EmptySection never does,
        // since the result holds at least the separator, so expecting "" means that real content
        // is showing.
        auto* empty = qobject_cast<EmptySection*>(view->sectionArea()->content());
        return empty ? empty->heading() + u" | "_s + empty->text() : QString();
    }
    void clickSegment(SegmentedControl* control, int index)
    {
        // The index counts from zero and is not checked against the number of segments. The click
        // goes straight to the control, and what it changed shows in other widgets only after a
        // refresh.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRects()[index].center().toPoint());
    }
    // isVisibleTo() ignores whether the window itself is on screen and asks only whether the
    // widget, or a parent below the view, is hidden.
    bool visible(QWidget* widget) { return widget->isVisibleTo(view.get()); }
};

// Gate, changes view and project page take the section's place in that
// order, in every section; a lookup that finds nothing passes on.
TEST_F(RootViewTest, TheSectionAreaShowsTheGateThenChangesThenThePageThenTheSection)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    Project* bowl = addProject(u"Copper Bowl"_s);
    addRequest(shed, u"PR_1"_s);
    state().place().setBenchSection(BenchSection::code);
    settle();
    EXPECT_TRUE(qobject_cast<CodeView*>(view->sectionArea()->content()));

    // From here the fields are set from the weakest claim on the area to the strongest, and the
    // weaker ones stay set. Each new kind therefore proves an override: with bowl's page open and
    // shed's changes set, changes wins.
    state().place().setOpenProjectID(bowl->id());
    EXPECT_EQ(shownKind(), SectionChoice::Kind::projectPage);
    state().place().setChangesProjectID(shed->id());
    EXPECT_EQ(shownKind(), SectionChoice::Kind::changes);
    EXPECT_EQ(view->sectionArea()->choice().project, shed);

    // The gate's project exists but its request id matches nothing, so half a match must not open
    // the gate. The area falls back to the changes view, which is still set.
    state().gate().setGateProjectID(shed->id());
    state().gate().setGatePullRequestNodeID(u"PR_unknown"_s);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::changes);
    state().gate().setGatePullRequestNodeID(u"PR_1"_s);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::gateOpen);

    // A closed change of a project without a repository is reviewed as GitHub's.
    state().gate().setGateClosedChange(ClosedChange{.number = 4});
    // PR_1 was found a moment ago and is not reset here, so the closed change has to win over the
    // open request.
    EXPECT_EQ(shownKind(), SectionChoice::Kind::gateClosed);
    EXPECT_EQ(view->sectionArea()->choice().provider, Provider::github);
    // The remote arrives while the gate already shows. The kind stays gateClosed, so only a choice
    // worked out again on refresh can turn the provider from github to gitlab.
    addRemote(shed, Provider::gitlab);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::gateClosed);
    EXPECT_EQ(view->sectionArea()->choice().provider, Provider::gitlab);

    // The store leaves a deleted project out at once, and with it its page.
    state().gate().setGateProjectID(std::nullopt);
    // Clearing the two project ids is enough to uncover bowl's page, which has been open
    // underneath since the second step. The test leaves the gate's request id and closed change
    // alone.
    state().place().setChangesProjectID(std::nullopt);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::projectPage);
    // No save follows, so the lookup has to miss a project whose removal is still pending. The
    // choice then falls through to the code section picked at the start.
    context->remove(bowl);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::code);
    // A random id that never belonged to a project must act like the id of a removed one.
    state().place().setOpenProjectID(QUuid::createUuid());
    EXPECT_EQ(shownKind(), SectionChoice::Kind::code);
}

TEST_F(RootViewTest, TheSwitchAndTheViewToggleMoveThroughEverySectionAndView)
{
    // A view of -1 marks a section without a view toggle, and the loop then expects the toggle to
    // be hidden. The text is what shownText() should give.
    struct Step {
        int section;
        int view;
        SectionChoice::Kind kind;
        const char* text;
    };
    // The row {0, 2, week, ""} clicks segment 0 of the section toggle, then segment 2 of the view
    // toggle, and expects the week plan rather than an empty section.
    const Step steps[] = {
        {0, 0, SectionChoice::Kind::board, ""},
        {0, 1, SectionChoice::Kind::list, ""},
        {0, 2, SectionChoice::Kind::week, ""},
        {1, -1, SectionChoice::Kind::code, ""},
        {2, -1, SectionChoice::Kind::dashboard, ""},
    };
    for (const Step& step : steps) {
        clickSegment(view->header()->sectionToggle(), step.section);
        // The header must catch up with the new section first, because the view toggle is asked
        // for its visibility, and perhaps clicked, right after.
        settle();
        if (step.view >= 0) {
            ASSERT_TRUE(visible(view->header()->viewToggle()));
            clickSegment(view->header()->viewToggle(), step.view);
        } else {
            EXPECT_FALSE(visible(view->header()->viewToggle()));
        }
        EXPECT_EQ(shownKind(), step.kind) << step.text;
        EXPECT_EQ(shownText(), QString::fromUtf8(step.text));
    }
    // The loop checked the kind that was chosen. This second pass checks the class of the widget
    // that was made for it, which a right kind alone does not prove.
    clickSegment(view->header()->sectionToggle(), 0);
    clickSegment(view->header()->viewToggle(), 1);
    settle();
    EXPECT_NE(qobject_cast<ProjectListView*>(view->sectionArea()->content()), nullptr);
    clickSegment(view->header()->viewToggle(), 2);
    settle();
    EXPECT_NE(qobject_cast<WeekView*>(view->sectionArea()->content()), nullptr);
    clickSegment(view->header()->sectionToggle(), 2);
    settle();
    EXPECT_NE(qobject_cast<DashboardView*>(view->sectionArea()->content()), nullptr);
    // The choice also has to reach the stored defaults, as the name of the section and not as the
    // segment's index.
    EXPECT_EQ(defaults.stringValue(u"benchSection"), u"dashboard"_s);
}

// The search bar stands above the board and the list while a search is
// open, and never above the week plan or a project page.
TEST_F(RootViewTest, TheSearchBarStandsAboveTheBoardAndTheListOnly)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    state().search().openSearch();
    // findChildren() also returns hidden widgets, so a count of 0 means that no bar exists in the
    // area at all, and a second bar left over from the previous view would make the count 2.
    const auto searchBars = [&] {
        settle();
        return view->sectionArea()->findChildren<BenchSearchBar*>().size();
    };
    EXPECT_EQ(searchBars(), 1);
    state().place().setBenchView(BenchView::list);
    EXPECT_EQ(searchBars(), 1);
    EXPECT_EQ(view->sectionArea()->findChildren<ProjectListView*>().size(), 1);
    state().place().setBenchView(BenchView::week);
    EXPECT_EQ(searchBars(), 0);
    state().place().setBenchView(BenchView::board);
    // The view goes back to the board, which showed a bar earlier, so the missing bar below can
    // only be due to the open page.
    state().place().setOpenProjectID(shed->id());
    EXPECT_EQ(searchBars(), 0);
    EXPECT_NE(qobject_cast<ProjectDetailView*>(view->sectionArea()->content()), nullptr);
    // The search ends while the page still covers the board. Coming back must then show no bar on
    // the same board that had one while the search was open.
    state().search().setBenchQuery(std::nullopt);
    state().place().setOpenProjectID(std::nullopt);
    EXPECT_EQ(searchBars(), 0);
}

TEST_F(RootViewTest, TheHeaderOffersRequestsAndANewTaskOnAProjectPage)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    settle();
    EXPECT_FALSE(visible(view->header()->requestsButton()));
    EXPECT_EQ(view->header()->newItemButton()->title(), u"+ New Project"_s);

    addRemote(shed, Provider::gitlab);
    // The page is opened over the code section, so the header has to take its buttons from the
    // open page and not from the section below it.
    state().place().setBenchSection(BenchSection::code);
    state().place().setOpenProjectID(shed->id());
    settle();
    ASSERT_TRUE(visible(view->header()->requestsButton()));
    EXPECT_EQ(view->header()->requestsButton()->title(), u"Merge Requests"_s);
    EXPECT_EQ(view->header()->newItemButton()->title(), u"+ New Task"_s);
    EXPECT_FALSE(visible(view->header()->viewToggle()));

    // The click writes the project's id to the state at once, which is why it can be read before
    // settle(). The header's buttons change only with the refresh.
    QTest::mouseClick(view->header()->requestsButton(), Qt::LeftButton);
    EXPECT_EQ(state().place().changesProjectID(), shed->id());
    settle();
    EXPECT_FALSE(visible(view->header()->requestsButton()));
    EXPECT_FALSE(visible(view->header()->newItemButton()));
}

// The page belongs to planning only: the code section shows its own content although a page was
// open, and returning brings the page back.
TEST_F(RootViewTest, ComingBackToPlanningReopensThePageLeftThereUnlessItWasDeleted)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    state().place().setOpenProjectID(shed->id());
    settle();
    clickSegment(view->header()->sectionToggle(), 1);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::code);
    clickSegment(view->header()->sectionToggle(), 0);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::projectPage);

    clickSegment(view->header()->sectionToggle(), 2);
    settle();
    // The project goes while the dashboard shows, so the page remembered for planning has to be
    // checked on return. Reopening it blindly would not give the board.
    context->remove(shed);
    clickSegment(view->header()->sectionToggle(), 0);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::board);
}

// Back walks the history newest first, skipping places whose project is
// gone; with every place gone it empties the history and changes nothing.
TEST_F(RootViewTest, BackSkipsPlacesWhoseProjectIsGone)
{
    Project* kept = addProject(u"Kiln Shed"_s);
    Project* goneOne = addProject(u"Copper Bowl"_s);
    Project* goneTwo = addProject(u"Tide Clock"_s);
    // The window starts on the week plan so that it stands somewhere other than the places put
    // into the history below.
    state().place().setBenchView(BenchView::week);
    settle();
    const BenchLocation board{};
    // The list runs from oldest to newest. The back button therefore names the last entry,
    // goneTwo's changes, while that project still exists.
    state().navigation().setHistory({board, BenchLocation{.project = kept->id()},
                                     BenchLocation{.project = goneOne->id()}, BenchLocation{.changes = goneTwo->id()}});
    settle();
    ASSERT_TRUE(visible(view->backRow()));
    EXPECT_EQ(view->backButton()->destination(), u"changes"_s);

    context->remove(goneOne);
    context->remove(goneTwo);
    settle();
    // One click uses up three entries: goneTwo and goneOne are skipped, kept is opened, and only
    // the board entry remains.
    QTest::mouseClick(view->backButton(), Qt::LeftButton);
    // shownKind() refreshes the view after the restore, so the history check below also covers
    // what that refresh might record.
    EXPECT_EQ(shownKind(), SectionChoice::Kind::projectPage);
    EXPECT_EQ(view->sectionArea()->choice().project, kept);
    // The restore itself is not a move to go back from.
    EXPECT_EQ(state().navigation().history(), QList<BenchLocation>{board});
    EXPECT_FALSE(visible(view->backRow())); // a page is open

    state().navigation().setHistory({BenchLocation{.project = goneOne->id()}, BenchLocation{.changes = goneTwo->id()}});
    const BenchLocation here = state().navigation().location();
    // goBack() is called directly because the back row, and the button in it, is hidden while a
    // page is open.
    view->goBack();
    EXPECT_TRUE(state().navigation().history().isEmpty());
    EXPECT_EQ(state().navigation().location(), here);
}

// Moving around records where the window was, once per move however many
// parts of the place change together.
TEST_F(RootViewTest, AMoveIsRecordedOnceForBack)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    settle();
    state().place().setOpenProjectID(shed->id());
    settle();
    state().openSection(BenchSection::dashboard);
    settle();
    // Two moves give two entries: the board left for the page, and the page left for the
    // dashboard. The last one is the page, so the button reads "project".
    ASSERT_EQ(state().navigation().history().size(), 2);
    EXPECT_EQ(state().navigation().history().last().project, shed->id());
    ASSERT_TRUE(visible(view->backRow()));
    EXPECT_EQ(view->backButton()->destination(), u"project"_s);
    state().openSection(BenchSection::code);
    settle();
    EXPECT_FALSE(visible(view->backRow())); // the code section has none
}

// Clicking to another section while the code section has the keyboard
// neither lights a focus ring that no key asked for nor loses the place: the
// keyboard is back where it was when the code section shows again.
TEST_F(RootViewTest, LeavingTheCodeSectionTakesItsKeyboardAwayQuietlyAndComingBackGivesItBack)
{
    // A widget reports keyboard focus only in an active window, so without this wait the
    // hasFocus() checks would fail whatever the view does.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    state().openSection(BenchSection::code);
    settle();
    QWidget* code = view->sectionArea()->content();
    ASSERT_TRUE(qobject_cast<CodeView*>(code));
    // Takes the first visible child that accepts Tab focus, so the test depends on no particular
    // control of the code section.
    QWidget* field = nullptr;
    for (auto* child : code->findChildren<QWidget*>())
        if (child->isVisible() && child->focusPolicy() & Qt::TabFocus && !field)
            field = child;
    ASSERT_TRUE(field);
    // The mouse reason gives the field the keyboard as a click would, so a ring showing later
    // cannot be put down to a key press made here.
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->hasFocus());

    clickSegment(view->header()->sectionToggle(), 0);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::board);
    for (auto* ring : view->findChildren<FocusRing*>())
        EXPECT_FALSE(ring->isVisible()) << ring->parentWidget()->metaObject()->className();
    EXPECT_FALSE(field->hasFocus());

    clickSegment(view->header()->sectionToggle(), 1);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::code);
    // This is the pointer taken before the section was left, so the code section's widgets must be
    // kept, not rebuilt, while another section shows.
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(RootViewTest, EachModalFieldRaisesItsSlotAndClosingItClearsTheField)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ProjectTask* task = addTask(shed, u"Glaze the lid"_s);
    using Slot = ModalSlots::Slot;
    // Pairs a slot with the setter of the state field that should raise it. The lambdas refer to
    // the local project and task, so they may run only inside this test.
    struct Raise {
        Slot slot;
        std::function<void()> set;
    };
    const Raise raises[] = {
        {Slot::projectPeek, [&] { state().looks().setPeekProjectID(shed->id()); }},
        {Slot::stackPeek, [&] { state().looks().setStackPeekProjectID(shed->id()); }},
        {Slot::creating, [&] { state().modals().setCreating(BenchModals::Creating::task); }},
        {Slot::projectEditor, [&] { state().modals().setEditingProjectID(shed->id()); }},
        {Slot::taskModal, [&] { state().modals().setTaskModalID(task->id()); }},
        {Slot::repoPicker, [&] { state().modals().setRepoPickerProjectID(shed->id()); }},
        {Slot::newChange, [&] { state().branchModals().setOpeningChangeProjectID(shed->id()); }},
        {Slot::closingNote, [&] { state().modals().setFinishingProjectID(shed->id()); }},
        {Slot::browser, [&] { state().looks().setWebPage(QUrl(u"http://127.0.0.1:9/"_s)); }},
    };
    // The modals are raised one at a time. isUnderModal() does not say which one is up, so each
    // round has to leave nothing raised for the next.
    for (const Raise& raise : raises) {
        raise.set();
        // Asked before the refresh: the state alone must count as being under a modal, even though
        // its widget has not been made yet.
        EXPECT_TRUE(view->isUnderModal());
        settle();
        // Every modal, framed or a quick look of its own, closes on Escape.
        QWidget* modal = view->modalLayer()->modal(raise.slot);
        ASSERT_NE(modal, nullptr) << int(raise.slot);
        EXPECT_TRUE(view->modalLayer()->isVisible());
        QTest::keyClick(modal, Qt::Key_Escape);
        // Escape clears the field at once, while the widget goes with the refresh that follows.
        // After that refresh the slot is looked up again, because the old modal pointer may no
        // longer be valid.
        EXPECT_FALSE(view->isUnderModal()) << int(raise.slot);
        settle();
        EXPECT_EQ(view->modalLayer()->modal(raise.slot), nullptr);
        EXPECT_FALSE(view->modalLayer()->isVisible());
    }
}

// A project finished on the board asks for its closing note in the modal
// frame: Save keeps the trimmed line, Escape keeps nothing; both close it.
TEST_F(RootViewTest, TheClosingNoteKeepsItsLineOnlyOnSave)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    Project* bowl = addProject(u"Copper Bowl"_s);
    state().modals().setFinishingProjectID(shed->id());
    settle();
    auto* form = view->modalLayer()->findChild<ClosingNoteForm*>();
    ASSERT_NE(form, nullptr);
    form->noteField()->setText(u"  Fired and delivered  "_s);
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(shed->closingNote(), u"Fired and delivered"_s);
    // Read before settle(), so it is the click on Save that clears the field, not the next
    // refresh.
    EXPECT_FALSE(state().modals().finishingProjectID().has_value());
    settle();
    EXPECT_EQ(view->modalLayer()->modal(ModalSlots::Slot::closingNote), nullptr);

    state().modals().setFinishingProjectID(bowl->id());
    settle();
    // The first form went with its modal, so the new one has to be looked up before it is touched.
    form = view->modalLayer()->findChild<ClosingNoteForm*>();
    ASSERT_NE(form, nullptr);
    form->noteField()->setText(u"Never mind"_s);
    QTest::keyClick(view->modalLayer()->modal(ModalSlots::Slot::closingNote), Qt::Key_Escape);
    EXPECT_EQ(bowl->closingNote(), QString());
    EXPECT_FALSE(state().modals().finishingProjectID().has_value());
}

TEST_F(RootViewTest, ModalsStackInSlotOrderAndAModalKeepsItsWidgetWhileItsTargetStays)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    state().modals().setEditingProjectID(shed->id());
    state().looks().setWebPage(QUrl(u"http://127.0.0.1:9/a"_s));
    settle();
    QWidget* editor = view->modalLayer()->modal(ModalSlots::Slot::projectEditor);
    QWidget* browser = view->modalLayer()->modal(ModalSlots::Slot::browser);
    ASSERT_TRUE(editor && browser);
    // Qt keeps sibling widgets in stacking order in the children list, the topmost last, so a
    // higher index means lying on top.
    const QObjectList order = view->modalLayer()->children();
    EXPECT_GT(order.indexOf(browser), order.indexOf(editor)); // the browser on top

    // Only the browser's target changes. The editor must keep its widget, and with it anything
    // typed there, while the browser gets a new one.
    state().looks().setWebPage(QUrl(u"http://127.0.0.1:9/b"_s));
    settle();
    EXPECT_EQ(view->modalLayer()->modal(ModalSlots::Slot::projectEditor), editor);
    EXPECT_NE(view->modalLayer()->modal(ModalSlots::Slot::browser), browser);
}

// The page and the quick look a window makes carry the project's task board.
TEST_F(RootViewTest, ThePageAndTheQuickLookShowTheProjectsTasks)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    addTask(shed, u"Glaze the lid"_s);
    // A task of another project is added so that a board showing tasks of all projects would fail
    // the comparison.
    addTask(addProject(u"Copper Bowl"_s), u"Polish"_s);
    // A missing holder or board gives an empty list, so the comparison fails with a readable
    // result instead of a crash. Only the first column is read.
    const auto todoTitles = [](const QWidget* holder) {
        QStringList titles;
        const auto* board = holder ? holder->findChild<TaskBoard*>() : nullptr;
        if (board)
            for (const TaskCard* card : board->columns().front()->cards())
                titles.append(card->titleText());
        return titles;
    };

    state().place().setOpenProjectID(shed->id());
    settle();
    EXPECT_EQ(todoTitles(view->sectionArea()->content()), QStringList{u"Glaze the lid"_s});

    state().closeProject();
    state().looks().setPeekProjectID(shed->id());
    settle();
    EXPECT_EQ(todoTitles(view->modalLayer()->modal(ModalSlots::Slot::projectPeek)), QStringList{u"Glaze the lid"_s});
}

// A right click on a project, on the board's card or the list's row, gives
// the project's menu, whose new window opens on the project.
TEST_F(RootViewTest, ACardAndAListRowGiveTheProjectsMenuWithANewWindowOnIt)
{
    QList<BenchWindow> opened;
    // The hook records the request instead of opening a window, and the view is then built again
    // on the same state, so state() still drives it.
    windows.setOpenBench([&opened](const BenchWindow& made) { opened.append(made); });
    view = std::make_unique<RootView>(*entry->state, *context, clock, windows, deploys, window.id);
    view->resize(1100, 700);
    view->show();
    Project* shed = addProject(u"Kiln Shed"_s);
    // Finds the menu among the top level windows by its object name, or returns null. This works
    // only because the event handler returns while the menu is open; a menu running its own event
    // loop would hold the test here.
    const auto menuOn = [](QWidget* shown) -> QMenu* {
        QContextMenuEvent click(QContextMenuEvent::Mouse, shown->rect().center(),
                                shown->mapToGlobal(shown->rect().center()));
        QCoreApplication::sendEvent(shown, &click);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == u"projectLinks"_s && top->isVisible())
                return qobject_cast<QMenu*>(top);
        return nullptr;
    };
    // The widgets are looked up by function because a card or row exists only once its view is
    // showing.
    const std::pair<BenchView, std::function<QWidget*()>> places[] = {
        {BenchView::board, [&]() -> QWidget* { return view->findChild<ProjectCard*>(); }},
        {BenchView::list, [&]() -> QWidget* { return view->findChild<ProjectRow*>(); }},
    };
    for (const auto& [benchView, shown] : places) {
        SCOPED_TRACE(rawText(benchView).toStdString());
        state().place().setBenchView(benchView);
        settle();
        ASSERT_TRUE(waitUntil([&] { return shown() != nullptr; }));
        QMenu* menu = menuOn(shown());
        ASSERT_TRUE(menu);
        QStringList titles;
        QAction* newWindow = nullptr;
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator())
                titles.append(item->text());
            if (item->text() == u"Open in New Window"_s)
                newWindow = item;
        }
        EXPECT_EQ(titles, (QStringList{u"Open Project"_s, u"Open in New Window"_s}));
        ASSERT_TRUE(newWindow);
        newWindow->trigger();
        // An open menu would be found again by menuOn() in the next round and mistaken for the
        // list row's menu.
        menu->close();
        ASSERT_FALSE(opened.isEmpty());
        // takeLast() also empties the list, so the check above it proves in each round that this
        // round's click asked for a window.
        EXPECT_EQ(opened.takeLast().seed,
                  (BenchWindow::Seed{.section = BenchSection::planning, .project = shed->id()}));
    }
}

// A modal naming a project or task that has gone, here or by another
// window's hand, is cleared, so the window is never left under a modal that
// shows nothing.
TEST_F(RootViewTest, AModalWhoseTargetVanishedIsClearedAndTheWindowIsNotLeftUnderIt)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ProjectTask* task = addTask(shed, u"Glaze the lid"_s);
    state().looks().setPeekProjectID(shed->id());
    state().modals().setTaskModalID(task->id());
    settle();
    ASSERT_TRUE(view->modalLayer()->modal(ModalSlots::Slot::projectPeek));

    // Deleted but not yet saved: the quick look goes, the task with it.
    context->remove(shed);
    // There is no settle() here: the view has to notice the removal by itself and clear both
    // fields, the quick look's and the task's.
    ASSERT_TRUE(waitUntil([&] { return !view->isUnderModal(); }));
    EXPECT_EQ(state().looks().peekProjectID(), std::nullopt);
    EXPECT_EQ(state().modals().taskModalID(), std::nullopt);
    EXPECT_FALSE(view->modalLayer()->isVisible());

    // An id no project has, as another window may leave behind.
    state().modals().setRepoPickerProjectID(QUuid::createUuid());
    state().branchModals().setDeletingBranches(true);
    // Confirms that the window really is under a modal first; otherwise the wait below could pass
    // without anything having been cleared.
    EXPECT_TRUE(view->isUnderModal());
    ASSERT_TRUE(waitUntil([&] { return !view->isUnderModal(); }));
    EXPECT_FALSE(state().branchModals().deletingBranches());
}

TEST_F(RootViewTest, TheHandoverCoverLiesOverContentAndModals)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    state().modals().setEditingProjectID(shed->id());
    state().handover().setHandingOver(HandoverNotice::Handover{.title = u"Glaze the tiles"_s});
    settle();
    HandoffCover* cover = view->handoverCover();
    ASSERT_TRUE(cover->isVisible());
    // It fades in rather than appearing at once.
    EXPECT_LT(cover->opacity(), 1);
    ASSERT_TRUE(waitUntil([&] { return cover->opacity() == 1; }));
    EXPECT_EQ(cover->title(), u"Glaze the tiles"_s);
    EXPECT_EQ(cover->accessibleName(), u"Handing \u201CGlaze the tiles\u201D to an agent"_s);
    EXPECT_EQ(cover->titleLines(), QStringList{u"Glaze the tiles"_s});
    const QObjectList order = view->children();
    // childAt() returns the deepest widget at a point, so a label or spinner that was a widget of
    // its own inside the cover would be returned instead of the cover.
    EXPECT_GT(order.indexOf(cover), order.indexOf(view->modalLayer()));
    // Every point of the window is the cover's, spinner and texts included.
    for (const QPoint point : {view->rect().center(), QPoint(2, 2), view->rect().bottomRight() - QPoint(2, 2)})
        EXPECT_EQ(view->childAt(point), cover);

    // A long title is cut to two lines, the second ending in an ellipsis.
    state().handover().setHandingOver(HandoverNotice::Handover{
        .title = u"Glaze the tiles of the big kiln shed roof before the rain, then fire them twice at cone six and "
                 u"stack them by the door for the market on Saturday morning, and tell the neighbours"_s});
    settle();
    const QStringList lines = cover->titleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(u"\u2026"_s)) << lines.last().toStdString();
    renderScreens(*view, u"agents"_s, u"handoff-cover"_s);

    // It fades out, letting clicks through at once, and then is gone.
    state().handover().setHandingOver(std::nullopt);
    // The refresh only starts the fade. The cover is still visible right after it, yet childAt()
    // must already pass it by, as it does with widgets that let the mouse through.
    settle();
    EXPECT_TRUE(cover->isVisible());
    EXPECT_NE(view->childAt(view->rect().center()), cover);
    ASSERT_TRUE(waitUntil([&] { return !cover->isVisible(); }));
    EXPECT_EQ(cover->opacity(), 0);
}

// The page, its quick look and the list read the package counts of the stack
// caches, and follow them when a stack read changes them.
TEST_F(RootViewTest, StackCountsReachThePageTheQuickLookAndTheListOnceThePackagesAreCached)
{
    Project* widgets = addProject(u"Widgets"_s);
    addRemote(widgets, Provider::github);
    ASSERT_TRUE(context->save());
    state().place().setOpenProjectID(widgets->id());
    EXPECT_EQ(shownKind(), SectionChoice::Kind::projectPage);
    // Looked up afresh on each call, since the icon may be made only after the page. With no count
    // there is no icon at all, not one showing zero.
    const auto stackIcon = [&] { return view->sectionArea()->content()->findChild<HeaderIcon*>(u"stackIcon"_s); };
    EXPECT_EQ(stackIcon(), nullptr) << "nothing cached, nothing counted";
    state().looks().setPeekProjectID(widgets->id());
    const auto peekIcon = [&]() -> HeaderIcon* {
        const ProjectPeek* peek = view->findChild<ProjectPeek*>();
        return peek ? peek->page()->findChild<HeaderIcon*>(u"stackIcon"_s) : nullptr;
    };
    // peekIcon() also gives null when there is no quick look, so the wait keeps the next check
    // from passing for that reason.
    ASSERT_TRUE(waitUntil([&] { return view->findChild<ProjectPeek*>() != nullptr; }));
    EXPECT_EQ(peekIcon(), nullptr);

    cacheReadyPackage(*context, u"Widgets"_s, u"github:acme/widgets"_s, u"kit"_s);
    ASSERT_TRUE(context->save());
    // Nothing refreshes the view by hand here, so the page and the quick look must both follow the
    // saved cache on their own.
    ASSERT_TRUE(waitUntil([&] { return stackIcon() != nullptr && peekIcon() != nullptr; }));
    EXPECT_EQ(stackIcon()->toolTip(), u"Open in Stack \u2014 1 ready"_s);
    EXPECT_EQ(peekIcon()->toolTip(), u"Open in Stack \u2014 1 ready"_s);
    renderScreens(*view, u"bench"_s, u"project-peek-stack"_s);
    state().looks().setPeekProjectID(std::nullopt);

    state().place().setOpenProjectID(std::nullopt);
    clickSegment(view->header()->viewToggle(), 1);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::list);
    // Gives an empty string while the row is missing, so the wait below goes on until the row
    // exists and carries the count.
    const auto nextOfWidgets = [&]() -> QString {
        for (const ProjectRow* row : view->sectionArea()->content()->findChildren<ProjectRow*>())
            if (row->nameText() == u"Widgets"_s)
                return row->nextText();
        return {};
    };
    ASSERT_TRUE(waitUntil([&] { return nextOfWidgets() == u"1 package ready to upgrade"_s; })) << nextOfWidgets().toStdString();
}

// While the stack section shows, a signed-in account's stack is read again
// each time its timer fires; signed out the loop asks nothing, and leaving
// the section stops it.
TEST_F(RootViewTest, TheStackIsReadAgainOnItsTimerWhileShownAndSignedIn)
{
    requireSecretService();
    // A skip or fatal failure inside a helper function leaves only that helper, so the test has to
    // look for it and return by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    const Keychain keychain = freshTestKeychain();
    // The refresh token is stored before the account is made, because the account is expected to
    // reach signedIn from it without a sign-in step.
    ASSERT_TRUE(WaitingTokens::save(TokenStore(keychain), u"refresh"_s, SupabaseAuth::refreshTokenItem.toString()));
    HTTPTransport transport;
    SupabaseAuth account(BackendConfig{}, TokenStore(keychain), transport, u"ada@example.com"_s);
    ASSERT_TRUE(waitUntil([&] { return account.phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
    wide.setAccount(&account);
    // Declared after the account, so it runs before the account is destroyed and wide is never
    // left pointing at a dead one, even when an assertion ends the test early.
    const auto restore = qScopeGuard([&] {
        wide.setAccount(nullptr);
        (void)keychain.remove(SupabaseAuth::refreshTokenItem.toString());
    });

    QTimer& refresh = view->sectionArea()->stackRefresh();
    EXPECT_FALSE(refresh.isActive());
    state().place().setBenchSection(BenchSection::dashboard);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::dashboard);
    ASSERT_TRUE(refresh.isActive());
    EXPECT_EQ(refresh.intervalAsDuration(), std::chrono::seconds(300));

    // The test steps the timer instead of waiting five minutes.
    const qint64 before = wide.packagesToken();
    // start(1) also sets the interval to one millisecond, and the timer goes on repeating at that
    // pace, which the signed-out check below relies on.
    refresh.start(1);
    ASSERT_TRUE(waitUntil([&] { return wide.packagesToken() > before; }));

    account.signOut();
    const qint64 signedOut = wide.packagesToken();
    // The spy is made after signing out, so it counts only later timeouts. Waiting for two makes
    // sure that the first has been fully handled before the token is compared.
    QSignalSpy fired(&refresh, &QTimer::timeout);
    ASSERT_TRUE(waitUntil([&] { return fired.size() >= 2; }));
    EXPECT_EQ(wide.packagesToken(), signedOut);

    state().place().setBenchSection(BenchSection::planning);
    EXPECT_EQ(shownKind(), SectionChoice::Kind::board);
    EXPECT_FALSE(refresh.isActive());
}

} // namespace
