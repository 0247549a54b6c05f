#include "bench/modal_layer.h"
#include "bench/root_view.h"
#include "bench_fixture.h"
#include "board/closing_note_form.h"
#include "board/project_modal.h"
#include "board/project_modal_state.h"
#include "model/bench_save.h"
#include "model/remote_source.h"
#include "model/task_file.h"
#include "model/tavrin_package.h"
#include "model/tavrin_project_ref.h"
#include "project/new_change_modal.h"
#include "project/repo_picker_modal.h"
#include "stackview/stack_peek.h"
#include "support/stand_in_forges.h"
#include "support/wait_until.h"
#include "tasks/attachment_chips.h"
#include "tasks/task_form.h"
#include "tasks/task_modal.h"
#include "tasks/task_view.h"
#include "ui/accent_button.h"
#include "ui/modal_shell.h"
#include "ui/select_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holds one bench window and the view drawn from its state. Project, task and save helpers, along
// with the context and the app services, come from BenchFixture.
class ModalLayerTest : public BenchFixture {
protected:
    // The view has to be shown and not just built, because the tests read isVisible(), keyboard
    // focus and window coordinates, none of which mean much on a hidden window.
    void SetUp() override
    {
        view = std::make_unique<RootView>(state(), *context, clock, windows, deploys, window.id);
        view->resize(1100, 800);
        view->show();
    }

    // The very object handed to the view, so a change made here is what the view reads at its next
    // refresh.
    AppState& state() { return *entry->state; }

    // Brings the view up to date with the state and returns the modal in the slot, or null when
    // there is none. A modal that is not a ModalShell also comes back as null. Tests use it both
    // to open and to confirm closing, so call it again after each state change: an earlier pointer
    // may belong to a modal that has been replaced.
    ModalShell* shown(ModalSlots::Slot slot)
    {
        view->refresh();
        QCoreApplication::processEvents();
        return qobject_cast<ModalShell*>(view->modalLayer()->modal(slot));
    }

    // The window's frame around a new task's modal for the open project.
    ModalShell* newTask(const Project& project)
    {
        // The open project goes in first, since the creating state says only that a task is wanted
        // and not for which project.
        state().place().setOpenProjectID(project.id());
        state().modals().setCreating(BenchModals::Creating::task);
        return shown(ModalSlots::Slot::creating);
    }

    // A saved task of a project, with the window holding the keyboard.
    ProjectTask* savedTaskWithTheKeyboard()
    {
        // EXPECT rather than ASSERT in this helper, because gtest's ASSERT macros return without a
        // value and so cannot be used in a function that returns one. After a failure the test
        // carries on with the task.
        ProjectTask* task = addTask(addProject(u"Kiln Shed"_s), u"Glaze the lid"_s);
        EXPECT_TRUE(saveBench(*context));
        view->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks cannot start before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return task;
    }

    // The row is the parent widget of what footer() gives. isVisible() also needs the ancestors to
    // be on screen, so ask this of a shell that shown() returned.
    static bool hasFooterRow(ModalShell& shell) { return shell.footer()->parentWidget()->isVisible(); }

    BenchWindow window{.id = QUuid::createUuid(), .seed = std::nullopt};
    // Declared before the view so that it is destroyed after it: members go in reverse order, and
    // the view works on the state this entry keeps alive.
    std::shared_ptr<BenchWindows::Entry> entry = windows.entryFor(window);
    std::unique_ptr<RootView> view;
};

// Follows one task through two slots: the creating slot holds the form for a new one, then the
// taskModal slot shows the saved one for reading.
TEST_F(ModalLayerTest, NewTaskAddsATaskToTheOpenProjectFromTheWindowsFrame)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ASSERT_TRUE(saveBench(*context));
    ModalShell* shell = newTask(*shed);
    ASSERT_NE(shell, nullptr);
    auto* modal = shell->findChild<TaskModal*>();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(shell->title(), u"Kiln Shed"_s);
    EXPECT_TRUE(hasFooterRow(*shell));
    // Two parents up from the button is the footer row, so this fails if the button is drawn in
    // the modal's body instead.
    EXPECT_EQ(modal->saveButton()->parentWidget()->parentWidget(), shell->footer()->parentWidget());
    QTest::keyClicks(modal->form()->titleField(), u"Glaze the lid"_s);
    QTest::mouseClick(modal->saveButton(), Qt::LeftButton);
    // Read straight after the click with no wait: without a branch to make, saving finishes within
    // the click itself.
    EXPECT_FALSE(state().modals().creating());
    // An ASSERT, because front() on the next line needs the list to have an entry.
    ASSERT_EQ(shed->liveTasks().size(), 1);
    EXPECT_EQ(shed->liveTasks().front()->title(), u"Glaze the lid"_s);
    EXPECT_EQ(shown(ModalSlots::Slot::creating), nullptr);

    state().modals().setTaskModalID(shed->liveTasks().front()->id());
    shell = shown(ModalSlots::Slot::taskModal);
    ASSERT_NE(shell, nullptr);
    modal = shell->findChild<TaskModal*>();
    ASSERT_NE(modal, nullptr);
    // A saved task opens as a read view, so view() is set here.
    ASSERT_NE(modal->view(), nullptr);
    EXPECT_EQ(modal->view()->titleText(), u"Glaze the lid"_s);
}

// Every modal takes the keyboard as it opens: what is typed lands in its first
// text field (the frame itself takes the keys when it has none), Tab goes round
// the modal's own controls and never to the window under it, and Escape
// dismisses it through the frame.
TEST_F(ModalLayerTest, EveryModalTakesTheKeyboardWhenItOpensAndEscapeDismissesIt)
{
    ProjectTask* task = savedTaskWithTheKeyboard();
    Project* shed = task->project();
    // Each row opens one modal through the state and names the slot it should appear in. The rows
    // run in turn in the same window, so each must leave its slot empty for those after it.
    const struct {
        const char* name;
        ModalSlots::Slot slot;
        std::function<void()> open;
        // The field that takes the typing, none for a modal without one.
        std::function<QLineEdit*(ModalShell&)> field;
    } cases[] = {
        {"new task", ModalSlots::Slot::creating,
         [&] {
             state().place().setOpenProjectID(shed->id());
             state().modals().newTask();
         },
         [](ModalShell& shell) { return shell.findChild<TaskModal*>()->form()->titleField(); }},
        {"task view", ModalSlots::Slot::taskModal, [&] { state().modals().setTaskModalID(task->id()); },
         [](ModalShell&) { return nullptr; }},
        {"new project", ModalSlots::Slot::creating, [&] { state().modals().newProject(); },
         [](ModalShell& shell) { return shell.findChild<ProjectModal*>()->nameField(); }},
        {"closing note", ModalSlots::Slot::closingNote, [&] { state().modals().setFinishingProjectID(shed->id()); },
         [](ModalShell& shell) { return shell.findChild<ClosingNoteForm*>()->noteField(); }},
        {"browser", ModalSlots::Slot::browser, [&] { state().looks().setWebPage(QUrl(u"http://127.0.0.1:9/"_s)); },
         [](ModalShell&) { return nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ModalShell* shell = shown(c.slot);
        ASSERT_NE(shell, nullptr);
        QLineEdit* field = c.field(*shell);
        QWidget* focused = QApplication::focusWidget();
        // With no text field the frame itself must hold the focus, or Escape and Tab would go to
        // the window beneath.
        EXPECT_EQ(focused, field ? static_cast<QWidget*>(field) : shell);
        if (field) {
            // The keys go to whatever has the focus, not to the field by name, so the text arrives
            // only if the focus is right. The check is on the ending, so text already in the field
            // does no harm.
            QTest::keyClicks(focused, u"Kiln"_s);
            EXPECT_TRUE(field->text().endsWith(u"Kiln"_s)) << field->text().toStdString();
        }
        // Forty presses are meant to pass the last control and wrap round, which is where focus
        // could slip out to the window. Each press goes to the current holder, so the walk
        // continues from where the last one ended.
        for (int tab = 0; tab < 40; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(QApplication::focusWidget() == shell || shell->isAncestorOf(QApplication::focusWidget()))
                << "Tab " << tab << " left the modal for " << QApplication::focusWidget()->metaObject()->className();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(shown(c.slot), nullptr);
        // Undoes the new task row's open project, so the following rows start without one.
        state().place().setOpenProjectID(std::nullopt);
    }
}

// Tab reaches the stage chips of the project form as one stop and the arrow
// moves on to the next; Space chooses it and leaves the keyboard on it, with
// the kit's ring showing.
TEST_F(ModalLayerTest, TabReachesTheProjectFormsChipsAndSpaceChoosesOne)
{
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    state().modals().newProject();
    ModalShell* shell = shown(ModalSlots::Slot::creating);
    ASSERT_NE(shell, nullptr);
    auto* form = shell->findChild<ProjectModal*>();
    ASSERT_EQ(QApplication::focusWidget(), form->nameField());
    // Searches afresh at each call, so the checks after a choice do not lean on chip pointers from
    // before it. The form has hidden chips or chips of other rows to leave out, hence the test for
    // visibility and for the parent's name.
    const auto stageChips = [form] {
        QList<SelectChip*> chips;
        for (SelectChip* chip : form->findChildren<SelectChip*>())
            if (chip->isVisible() && chip->parentWidget()->objectName() == u"stageRow"_s)
                chips.append(chip);
        return chips;
    };
    ASSERT_GE(stageChips().size(), 2);
    SelectChip* second = stageChips()[1];
    // The second chip must start unchosen, or choosing it would change nothing and the later
    // checks would prove little.
    ASSERT_FALSE(second->isSelected());
    // Stops as soon as the first stage chip has the focus. The limit of 40 turns a chip that Tab
    // cannot reach into a failure below instead of an endless loop.
    for (int tab = 0; tab < 40 && QApplication::focusWidget() != stageChips()[0]; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), stageChips()[0]) << "Tab never reached the chosen stage";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), second) << "the arrow did not reach the second stage";
    EXPECT_NE(second->focusRing(), nullptr);
    // Taken after the arrow key and before Space, so the difference checked next is the work of
    // Space alone.
    const Stage before = form->state().stage();
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_NE(form->state().stage(), before);
    // Lets the form's follow-up work run before looking again, so that focus is checked on the
    // chip that stands in the row afterwards.
    QCoreApplication::processEvents();
    ASSERT_GE(stageChips().size(), 2);
    EXPECT_TRUE(stageChips()[1]->isSelected());
    EXPECT_EQ(QApplication::focusWidget(), stageChips()[1]);
}

// The closing note stands for a modal without footer buttons; the new task test checks the
// opposite case.
TEST_F(ModalLayerTest, AFrameDrawsAFooterRowOnlyWhenItHasButtons)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ASSERT_TRUE(saveBench(*context));
    state().modals().setFinishingProjectID(shed->id());
    ModalShell* note = shown(ModalSlots::Slot::closingNote);
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(hasFooterRow(*note));
    // The card ends with the note's own body, not an empty row under it.
    const QWidget* body = note->findChild<QWidget*>(u"modalBody"_s);
    ASSERT_NE(body, nullptr);
    // bottom() is the last row inside a rectangle, so adding 1 gives the edge below it. A body at
    // 40 that is 259 high has bottom() 298 and ends at 299; a card 300 high then leaves 1 pixel,
    // which passes, while one of 302 leaves 3 and fails.
    EXPECT_LE(note->card()->height() - (body->geometry().bottom() + 1), 1);
}

} // namespace

namespace {

// A disabled widget does not handle a mouse press, so the press can travel up through its parents.
// This checks that the frame does not take such a press for one on the backdrop.
TEST_F(ModalLayerTest, APressOnADisabledButtonInTheCardLeavesTheModalUp)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ProjectTask* task = addTask(shed, u"Glaze the lid"_s);
    // A file still coming: its name on the chip is disabled.
    context->insert(
        ModelObject::make<TaskFile>(task->id(), u"glaze.pdf"_s, 4, QString(), QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(saveBench(*context));
    state().modals().setTaskModalID(task->id());
    ModalShell* shell = shown(ModalSlots::Slot::taskModal);
    ASSERT_NE(shell, nullptr);
    auto* modal = shell->findChild<TaskModal*>();
    auto* name = modal->view()->attachmentChips()->chip(0)->findChild<QWidget*>(u"chipName"_s);
    ASSERT_NE(name, nullptr);
    // Without a disabled name the press below would not exercise this case at all.
    ASSERT_FALSE(name->isEnabled());
    // Through the window, as a person's press arrives.
    QWidget* top = shell->window();
    // Sent to the native window with the point in window coordinates, so Qt itself picks the
    // widget under it and passes the event on. A click aimed at the widget would skip that choice.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, name->mapTo(top, name->rect().center()));
    EXPECT_EQ(state().modals().taskModalID(), task->id());
    // A press on the backdrop still dismisses.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, shell->mapTo(top, QPoint(3, 3)));
    EXPECT_FALSE(state().modals().taskModalID());
}

// Both ways into the project form use the same modal class in different slots, and each dismissal
// must clear its own state entry.
TEST_F(ModalLayerTest, NewProjectAndEditProjectShowTheProjectForm)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ASSERT_TRUE(saveBench(*context));
    state().modals().setCreating(BenchModals::Creating::project);
    ModalShell* shell = shown(ModalSlots::Slot::creating);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell->findChild<ProjectModal*>(), nullptr);
    EXPECT_FALSE(hasFooterRow(*shell));
    shell->dismiss();
    EXPECT_FALSE(state().modals().creating());

    state().modals().setEditingProjectID(shed->id());
    shell = shown(ModalSlots::Slot::projectEditor);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell->findChild<ProjectModal*>(), nullptr);
    shell->dismiss();
    EXPECT_FALSE(state().modals().editingProjectID());
}

// The menu's New Task over an open New Project (or the other way round) swaps
// the modal for the one asked for.
TEST_F(ModalLayerTest, NewTaskOverNewProjectShowsTheTaskModal)
{
    state().modals().newProject();
    ModalShell* shell = shown(ModalSlots::Slot::creating);
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(shell->findChild<ProjectModal*>(), nullptr);
    // Both kinds share the creating slot, which stays occupied throughout, so the layer has to
    // notice that the kind has changed and not merely that something is open.
    state().modals().newTask();
    shell = shown(ModalSlots::Slot::creating);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell->findChild<TaskModal*>(), nullptr);
    EXPECT_EQ(shell->findChild<ProjectModal*>(), nullptr);
    state().modals().newProject();
    shell = shown(ModalSlots::Slot::creating);
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(shell->findChild<ProjectModal*>(), nullptr);
}

// With no checkout of the project in the window, a new task's branch starts
// on the forge the app's services reach.
TEST_F(ModalLayerTest, ANewTasksBranchStartsOnTheAppsForge)
{
    requireSecretService();
    // A skip or fatal failure inside a helper returns only from the helper, so the test must look
    // for it and leave by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    StandInForges forges(defaults);
    forges.signIn(u"t-gh"_s, u"octo"_s);
    GitHubStandIn::Repository kiln{u"acme"_s, u"kiln"_s, {u"octo"_s}};
    kiln.branches = {{u"main"_s, u"m1"_s}};
    forges.github.addRepository(kiln);
    wide.setForges(forges.services.get());
    Project* shed = addProject(u"Kiln Shed"_s);
    auto* remote = context->insert(ModelObject::make<RemoteSource>(u"acme"_s, u"kiln"_s, QString(), Provider::github));
    remote->setNodeID(GitHubStandIn::repositoryID(u"acme"_s, u"kiln"_s));
    shed->setRemote(remote);
    ASSERT_TRUE(saveBench(*context));

    ModalShell* shell = newTask(*shed);
    ASSERT_NE(shell, nullptr);
    auto* modal = shell->findChild<TaskModal*>();
    ASSERT_NE(modal, nullptr);
    QWidget* box = modal->form()->makesBranchBox();
    // A check box answers clicks on its mark and label only. The default click is at the widget's
    // centre, which may lie beyond the label, so this one aims near the left edge.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTest::keyClicks(modal->form()->titleField(), u"Glaze the lid"_s);
    // The name is derived from the title, and "Glaze the lid" ends as "glaze-the-lid". Only the
    // ending is fixed here; the whole name is kept to compare with the task and the forge.
    const QString name = modal->form()->branchField()->text();
    ASSERT_TRUE(name.endsWith(u"glaze-the-lid"_s));
    QTest::mouseClick(modal->saveButton(), Qt::LeftButton);
    // Making the branch involves the forge, so unlike a plain save the modal closes some time
    // after the click.
    ASSERT_TRUE(waitUntil([&] { return !state().modals().creating(); }));
    ASSERT_EQ(shed->liveTasks().size(), 1);
    EXPECT_EQ(shed->liveTasks().front()->branchName(), name);
    const QList<GitHubStandIn::Repository::Branch> branches = forges.github.branches(u"acme"_s, u"kiln"_s);
    // The repository began with main alone, so the second entry is the new branch. It is expected
    // first in the list and at m1, the commit main points to.
    ASSERT_EQ(branches.size(), 2);
    EXPECT_EQ(branches.front().name, name);
    EXPECT_EQ(branches.front().oid, u"m1"_s);
    wide.setForges(nullptr);
}

// The connect and open-a-change modals reach the forges through the app's
// services; another local branch for the same project starts the
// open-a-change modal afresh rather than keep the first branch.
TEST_F(ModalLayerTest, TheForgeModalsUseTheAppsForgesAndANewLocalBranchMakesANewChangeModal)
{
    requireSecretService();
    if (IsSkipped() || HasFatalFailure())
        return;
    StandInForges forges(defaults);
    wide.setForges(forges.services.get());
    Project* shed = addProject(u"Kiln Shed"_s);
    ASSERT_TRUE(saveBench(*context));

    state().modals().setRepoPickerProjectID(shed->id());
    // The picker is itself the frame, so the shell is cast to it, where the task and project
    // modals are looked up as children of theirs.
    auto* picker = qobject_cast<RepoPickerModal*>(shown(ModalSlots::Slot::repoPicker));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->listText(), u"Connect GitHub first — Settings, then Connections."_s);
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_EQ(shown(ModalSlots::Slot::repoPicker), nullptr);

    // Project and checkout folder stay the same between the two calls and only the branch name
    // differs, so the name alone must bring the new modal.
    const auto branch = [](const QString& name) {
        return BranchModals::LocalBranch{name, QUrl::fromLocalFile(u"/srv/kiln"_s), 0};
    };
    state().branchModals().openNewChange(*shed, branch(u"fix-lid"_s));
    // A QPointer turns null when its object is destroyed, which shows that the first modal is
    // really gone. Comparing addresses would not do, as a new modal could reuse the old one's.
    QPointer<NewChangeModal> first = qobject_cast<NewChangeModal*>(shown(ModalSlots::Slot::newChange));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->state().local()->name, u"fix-lid"_s);
    state().branchModals().openNewChange(*shed, branch(u"fix-glaze"_s));
    auto* second = qobject_cast<NewChangeModal*>(shown(ModalSlots::Slot::newChange));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second->state().local()->name, u"fix-glaze"_s);
    wide.setForges(nullptr);
}

} // namespace

// A task's read view is gone round with Tab in the order it reads, from the
// frame's close button through the body to the footer's Edit, with no stop
// the eye cannot see (the frame itself), and back round with Shift+Tab.
TEST_F(ModalLayerTest, TabGoesRoundATasksViewInTheOrderItReads)
{
    ProjectTask* task = savedTaskWithTheKeyboard();
    state().modals().setTaskModalID(task->id());
    ModalShell* shell = shown(ModalSlots::Slot::taskModal);
    ASSERT_NE(shell, nullptr);
    const QStringList round{u"modalClose"_s, u"attachFiles"_s, u"editTask"_s};
    // Shift+Tab is checked against the same list reversed, so a new stop needs adding in one place
    // only.
    for (const auto& [modifiers, order] :
         {std::pair{Qt::NoModifier, round}, {Qt::ShiftModifier, QStringList(round.rbegin(), round.rend())}}) {
        QStringList stops;
        // Two full rounds, so that the step from the last stop back to the first is covered as
        // well.
        for (int tab = 0; tab < 2 * round.size(); ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            stops.append(QApplication::focusWidget()->objectName());
        }
        // A round from wherever the keyboard was, then the same round again.
        const qsizetype start = order.indexOf(stops.first());
        // indexOf() gives -1 when the first stop is not in the list, for example when the frame
        // itself took the focus.
        ASSERT_GE(start, 0) << stops.join(u' ').toStdString();
        QStringList wanted;
        // With a start of 1 in the forward order, the stops wanted are attachFiles, editTask,
        // modalClose and then the same three again.
        for (int tab = 0; tab < 2 * round.size(); ++tab)
            wanted.append(order[(start + tab) % order.size()]);
        EXPECT_EQ(stops.join(u' ').toStdString(), wanted.join(u' ').toStdString());
    }
}

// The stack quick look of the project the code section shows: its card opens
// in the stack's Projects tab, and the look closes on the way.
TEST_F(ModalLayerTest, TheStackPeeksCardOpensInTheStacksProjectsTab)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ModelObject::make<RemoteSource>(u"acme"_s, u"shed"_s, u"R_9"_s, Provider::github)->setProject(shed);
    // The project is called "Kiln Shed" on the bench and "shed" here; what the two have in common
    // is the repository acme/shed.
    context->insert(ModelObject::make<TavrinProjectRef>(QUuid::createUuid(), u"shed"_s, u"github:acme/shed"_s));
    // The package lists "shed" among its projects and is installed at 5.0.0 with 6.0.0 available,
    // which gives the look something to show.
    auto package = ModelObject::make<TavrinPackage>(QUuid::createUuid(), u"vite"_s);
    package->setRegistry(u"npm"_s);
    package->setInstalledVersion(u"5.0.0"_s);
    package->setLatestVersion(u"6.0.0"_s);
    package->setProjects({u"shed"_s});
    context->insert(package);
    ASSERT_TRUE(saveBench(*context));

    state().looks().setStackPeekProjectID(shed->id());
    view->refresh();
    QCoreApplication::processEvents();
    // Reads the slot directly, because shown() would return null for a modal that is not a
    // ModalShell.
    auto* peek = qobject_cast<StackPeek*>(view->modalLayer()->modal(ModalSlots::Slot::stackPeek));
    ASSERT_NE(peek, nullptr);
    ASSERT_NE(peek->cardView(), nullptr);
    QTest::mouseClick(peek->cardView(), Qt::LeftButton);
    EXPECT_EQ(state().place().benchSection(), BenchSection::dashboard);
    EXPECT_EQ(state().place().tavrinTab(), TavrinTab::projects);
    // The request carries the name "shed" from the stack's side, not the bench project's title.
    EXPECT_EQ(state().dashboardRequests().projectCardRequest(), u"shed"_s);
    EXPECT_EQ(state().looks().stackPeekProjectID(), std::nullopt);
    view->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->modalLayer()->modal(ModalSlots::Slot::stackPeek), nullptr);
}
