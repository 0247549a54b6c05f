/*
 * Builds bench data, puts the task board or a task modal on a shared host window, and hands the
 * widget to the fixture's renderer under a fixed picture name. The assertions cover only the
 * setup, that saves succeed and that a refused start finishes; none here compares a picture. Model
 * objects and the shared modal state are prepared before the rendering call, since the picture
 * shows whatever they hold by then. Board tests also pass a rebuild callback, while modal tests
 * wrap their modal in a shell and pass none.
 */
#include "project/demo_screens_fixture.h"

#include "app/window_undo.h"
#include "model/bench_save.h"
#include "model/demo_bench.h"
#include "model/remote_source.h"
#include "model/task_file.h"
#include "support/github_on_stand_in.h"
#include "support/wait_until.h"
#include "tasks/task_board.h"
#include "tasks/task_branch_start.h"
#include "tasks/task_form.h"
#include "tasks/task_modal.h"
#include "tasks/task_modal_state.h"
#include "time/time_keeper.h"
#include "ui/modal_shell.h"
#include "ui/tint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// Renders the task board of the demo bench's busiest project, a board of
// cards at their extremes with the inline editor open, and the task modal in
// each of its modes, in both themes and at both ends of the text scale, under
// screens/boards beside the test executable, for a person to look at.
class TaskScreensTest : public DemoScreensTest {
protected:
    TaskScreensTest() : DemoScreensTest(QStringLiteral("boards")) {}

    void SetUp() override
    {
        // The base setup runs first; the host is then sized and shown, because a child widget
        // stays invisible while its parent is hidden.
        DemoScreensTest::SetUp();
        host.resize(1280, 780);
        host.show();
    }

    Project* busiest()
    {
        // Needs at least one project: on an empty list max_element returns the end iterator, which
        // must not be dereferenced. On a tie the first project fetched wins.
        QList<Project*> projects = context->fetch<Project>().value();
        return *std::ranges::max_element(projects, {}, [](const Project* p) { return p->liveTasks().size(); });
    }

    void render(QWidget& widget, const QString& name, const std::function<void()>& redraw = {})
    {
        // The theme argument is ignored, as the callback only repeats the caller's redraw. An
        // empty function is the default and has to be tested, because calling one throws
        // std::bad_function_call.
        renderEveryLook(widget, name, [&redraw](Theme) {
            if (redraw)
                redraw();
        });
    }

    // The modal in the window's frame, as the modal layer shows it.
    void renderModal(TaskModal* modal, const QString& name)
    {
        // Lives on the stack with the host as its parent, so it is destroyed on return, before the
        // host, and removes itself from the host's children.
        ModalShell shell(
            modal->title(), TaskModal::modalWidth, [] {}, &host);
        shell.setContent(modal);
        shell.footer()->addWidget(modal->footerBar());
        // The shell was given the title once, at construction; this connection carries over later
        // changes, such as one made while a title is edited.
        QObject::connect(modal, &TaskModal::titleChanged, &shell, &ModalShell::setTitle);
        shell.show();
        render(shell, name);
    }

    // Dereferences the context while the fixture is being constructed, ahead of SetUp, so the base
    // class constructor must already have provided it.
    TimeKeeper clock{*context, defaults};
    // A forge that lists no branches of the project's repository, so a start
    // is refused.
    GitHubOnStandIn forge;
    // Must stay declared after the forge: members are initialized in declaration order and this
    // one calls forge.factory(). The lambda gives no value for any project.
    TaskBranchStart branchStart{[](const Project&) { return std::optional<QString>(); }, forge.factory()};
};

TEST_F(TaskScreensTest, RendersTheTaskBoard)
{
    TaskBoard board(state, *context, clock, *busiest(), &host);
    board.resize(host.size());
    board.show();
    // The board is rebuilt through the callback, so its cards are made anew for a look instead of
    // being kept from the one before.
    render(board, QStringLiteral("task-board"), [&board] { board.rebuild(); });
}

TEST_F(TaskScreensTest, RendersCardsAtTheirExtremesAndTheInlineEditor)
{
    Project* project = makeProject(QStringLiteral("Workshop with a name long enough to wrap"));
    // One base time serves all the rows, so their due dates lie whole days apart: -3 is three days
    // ago, 0 is this moment and 40 is well into the future.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const struct {
        const char* title;
        TaskColumn column;
        Priority priority;
        std::optional<int> dueInDays;
    } rows[] = {
        {"Measure the workbench top and order a replacement sheet of birch plywood cut to size with the edges banded",
         TaskColumn::todo, Priority::high, -3},
        {"Due today", TaskColumn::todo, Priority::medium, 0},
        {"Due tomorrow", TaskColumn::todo, Priority::low, 1},
        {"Due next month", TaskColumn::doing, Priority::high, 40},
        {"Edited in place", TaskColumn::doing, Priority::medium, 2},
        {"Finished long ago with a title that also runs on for quite a while", TaskColumn::done, Priority::low, -20},
    };
    // Found by title in the loop below. Renaming the "Edited in place" row in the table alone
    // would leave this null, and it is dereferenced after the save.
    ProjectTask* edited = nullptr;
    double key = 1;
    for (const auto& row : rows) {
        ProjectTask* task = makeTask(project, QString::fromUtf8(row.title), row.column);
        task->setPriority(row.priority);
        // Keys run from 1 to 6 in table order, giving the cards a fixed order that does not depend
        // on when they were made.
        task->setSortIndex(key++);
        // Tests for presence, not for a nonzero value, so the 0 of "Due today" still sets a due
        // date.
        if (row.dueInDays)
            task->setDue(now.addDays(*row.dueInDays));
        if (task->title() == QStringLiteral("Edited in place"))
            edited = task;
    }
    ASSERT_TRUE(saveBench(*context));
    // Names the edited card before the board is constructed, so its first build can already see
    // it.
    state.modals().setEditingTaskID(edited->id());
    TaskBoard board(state, *context, clock, *project, &host);
    board.resize(host.size());
    board.show();
    render(board, QStringLiteral("task-cards"), [&board] { board.rebuild(); });
}

TEST_F(TaskScreensTest, RendersTheTaskModalInEachMode)
{
    Project* project = busiest();
    auto* remote = context->insert(
        ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("lathe"), QString(), Provider::github));
    remote->setCachedDefaultBranch(QStringLiteral("main"));
    project->setRemote(remote);
    // Relies on the busiest project having a live task, since front() on an empty list is
    // undefined.
    ProjectTask* task = project->liveTasks().front();
    // The first address ends at a space and the second runs straight into a full stop and a line
    // break, two different places for a link to end.
    task->setNote(QStringLiteral("Check the runout first: https://example.com/runout and the manual at "
                                 "https://docs.example.org/lathe.\nThen true the chuck."));
    task->setPriority(Priority::high);
    task->setRepeatsEvery(14);
    task->setBranchName(QStringLiteral("feature/true-the-chuck-before-the-next-long-job"));
    // Seven files with growing sizes: i = 0 gives part 0 at 900,000 and i = 6 gives part 6 at
    // 6,300,000. The LL suffix makes the product 64-bit.
    for (int i = 0; i < 7; ++i)
        context->insert(ModelObject::make<TaskFile>(task->id(),
                                                    QStringLiteral("drawing-of-the-tailstock-part-%1.pdf").arg(i),
                                                    (i + 1) * 900'000LL, QString(), QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(saveBench(*context));

    {
        // These blocks share one modal state and nothing resets it between them, so a new block
        // has to set what its own mode needs.
        state.modals().setTaskModalID(task->id());
        renderModal(new TaskModal(state, *context, &windowUndo(state), branchStart, *task, *project),
                    QStringLiteral("task-modal-view"));
    }
    {
        // A branch that cannot be started leaves the form open with the reason.
        ProjectTask* other = project->liveTasks().back();
        // Takes the last live task, which is the one shown above if the project has only one.
        state.modals().setTaskModalID(other->id());
        auto* modal = new TaskModal(state, *context, &windowUndo(state), branchStart, *other, *project);
        // Editing starts first, then the branch is requested, and only then does the save run, so
        // that it includes the request.
        modal->state().startEditing();
        modal->state().setMakesBranch(true);
        modal->state().save();
        // The save may still be running when the call returns. Rendering before it ends would
        // picture the form in the middle of saving, without the reason.
        ASSERT_TRUE(waitUntil([modal] { return !modal->state().isSaving(); }));
        renderModal(modal, QStringLiteral("task-modal-edit"));
    }
    {
        state.modals().setCreating(BenchModals::Creating::task);
        // This constructor takes a project instead of a task, as there is no task yet. The title
        // and due date are filled in through the modal's state.
        auto* modal = new TaskModal(state, *context, &windowUndo(state), branchStart, project);
        modal->state().setMakesBranch(true);
        modal->state().setTitle(QStringLiteral("Oil the ways"));
        modal->state().setDue(QDateTime::currentDateTimeUtc());
        renderModal(modal, QStringLiteral("task-modal-new"));
    }
    {
        // A null project means the modal opens without one chosen.
        auto* modal = new TaskModal(state, *context, &windowUndo(state), branchStart, nullptr);
        state.modals().setCreatingForDay(QDateTime::currentDateTime());
        renderModal(modal, QStringLiteral("task-modal-new-pick"));
    }
    {
        // Has to stay the last block, because it moves every project to done, and the earlier ones
        // need projects in their original stage. The modal gets the same arguments as in the block
        // before. The stages are changed in memory and not saved here.
        const QList<Project*> all = context->fetch<Project>().value();
        for (Project* each : all)
            each->setStage(Stage::done);
        auto* modal = new TaskModal(state, *context, &windowUndo(state), branchStart, nullptr);
        renderModal(modal, QStringLiteral("task-modal-new-none"));
    }
}

} // namespace
