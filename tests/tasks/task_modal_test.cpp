#include "tasks/task_modal_fixture.h"

#include "app/window_undo.h"
#include "model/bench_actions.h"
#include "model/planned_day.h"
#include "model/task_file.h"
#include "platform/calendar.h"
#include "screenkit/board_text.h"
#include "support/github_on_stand_in.h"
#include "support/odd_files.h"
#include "support/render_screens.h"
#include "support/wait_until.h"
#include "tasks/attachment_chips.h"
#include "tasks/choice_chips.h"
#include "tasks/due_control.h"
#include "tasks/task_form.h"
#include "tasks/task_modal.h"
#include "tasks/task_view.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/modal_shell.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/select_chip.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

using namespace std::chrono_literals;

namespace {

class TaskModalTest : public TaskModalFixture {
protected:
    void TearDown() override
    {
        modal.reset();
        TaskModalFixture::TearDown();
    }

    TaskModal& create(Project* into)
    {
        state.modals().setCreating(BenchModals::Creating::task);
        modal = std::make_unique<TaskModal>(state, *context, &windowUndo(state), branchStart, into, &host);
        return shown();
    }

    TaskModal& edit(ProjectTask& task)
    {
        state.modals().setTaskModalID(task.id());
        modal =
            std::make_unique<TaskModal>(state, *context, &windowUndo(state), branchStart, task, *task.project(), &host);
        return shown();
    }

    TaskModal& shown()
    {
        modal->resize(600, 900);
        modal->footerBar()->setParent(&host);
        host.show();
        modal->show();
        modal->footerBar()->show();
        QCoreApplication::processEvents();
        return *modal;
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // On the box itself, at the start of the row.
    static void check(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    void drop(const QStringList& paths)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        mime->setUrls(urls);
        const QPoint at = modal->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(modal.get(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(modal.get(), &dropped);
    }

    qsizetype storedFiles() { return context->count<TaskFile>().value_or(-1); }

    std::unique_ptr<TaskModal> modal;
};

TEST_F(TaskModalTest, TheFormAddsOneTrimmedTaskWithWhatWasPickedAndCloses)
{
    TaskModal& shown = create(project);
    TaskForm* form = shown.form();
    EXPECT_FALSE(form->projectRow()->isVisible());
    EXPECT_EQ(form->titleField()->placeholderText(), QStringLiteral("What needs doing?"));
    EXPECT_EQ(shown.saveButton()->title(), QStringLiteral("Add"));
    EXPECT_FALSE(shown.deleteButton()->isVisible());
    EXPECT_EQ(shown.title(), QStringLiteral("Lathe"));

    // Blanks alone are no title: Add stays off and Return does nothing.
    QTest::keyClicks(form->titleField(), QStringLiteral("   "));
    EXPECT_FALSE(shown.saveButton()->isEnabled());
    QTest::keyClick(form->titleField(), Qt::Key_Return);
    EXPECT_EQ(storedTasks(), 0);

    QTest::keyClicks(form->titleField(), QStringLiteral("Oil the bed  "));
    EXPECT_TRUE(shown.saveButton()->isEnabled());
    click(form->columnChips()->chip(1));
    click(form->priorityChips()->chip(2));
    click(form->kindChips()->chip(2));
    click(form->repeatChips()->chip(2));
    click(form->dueControl()->addChip());
    EXPECT_TRUE(form->dueControl()->dateField()->isVisible());
    EXPECT_TRUE(form->columnChips()->chip(1)->isSelected());
    click(shown.saveButton());

    EXPECT_TRUE(closed());
    ASSERT_EQ(project->liveTasks().size(), 1);
    const ProjectTask* task = project->liveTasks().front();
    EXPECT_EQ(task->title(), QStringLiteral("Oil the bed"));
    EXPECT_EQ(task->column(), TaskColumn::doing);
    EXPECT_EQ(task->priority(), Priority::low);
    EXPECT_EQ(task->nextKind(), NextKind::dated);
    EXPECT_EQ(task->repeatsEvery(), 7);
    EXPECT_EQ(task->due(), Calendar::current().startOfDay(QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(context->hasChanges());
}

// Tab walks the form in the order it shows, each row of chips one stop on
// its chosen chip, whose arrows move along the row; a new look keeps it so.
TEST_F(TaskModalTest, TabWalksTheFormAsItShowsWithEachChipRowOneStop)
{
    TaskModal& shown = create(project);
    TaskForm* form = shown.form();
    LookScope::set(&host, galleryLook(Theme::light, 1.0));
    QCoreApplication::processEvents();
    const QList<std::pair<QString, QWidget*>> rows{{QStringLiteral("column"), form->columnChips()},
                                                   {QStringLiteral("priority"), form->priorityChips()},
                                                   {QStringLiteral("due"), form->dueControl()},
                                                   {QStringLiteral("kind"), form->kindChips()},
                                                   {QStringLiteral("repeats"), form->repeatChips()}};
    const auto nameOf = [&](QWidget* widget) {
        if (widget == form->titleField())
            return QStringLiteral("title");
        for (const auto& [name, row] : rows)
            if (row->isAncestorOf(widget))
                return name;
        return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->objectName();
    };
    form->titleField()->setFocus(Qt::TabFocusReason);
    QStringList walked{nameOf(QApplication::focusWidget())};
    for (int step = 0; step < 7; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.append(nameOf(QApplication::focusWidget()));
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("title"), QStringLiteral("column"), QStringLiteral("priority"),
                                   QStringLiteral("due"), QStringLiteral("kind"), QStringLiteral("repeats"),
                                   QStringLiteral("makesBranch"), QStringLiteral("noteEditor")}));

    // Within a row the arrows move; Tab leaves from any chip of it.
    ChoiceChips* priorities = form->priorityChips();
    const qsizetype chosen = *priorities->selected();
    priorities->chip(chosen)->setFocus(Qt::TabFocusReason);
    const qsizetype other = chosen == 0 ? 1 : chosen - 1;
    QTest::keyClick(QApplication::focusWidget(), other > chosen ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), priorities->chip(other));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("due"));
}

TEST_F(TaskModalTest, WithoutAProjectTheFormAsksForOneOrSaysThereIsNone)
{
    TaskModal& shown = create(nullptr);
    TaskForm* form = shown.form();
    EXPECT_TRUE(form->projectRow()->isVisible());
    EXPECT_EQ(shown.title(), QStringLiteral("New task"));
    QTest::keyClicks(form->titleField(), QStringLiteral("Loose"));
    EXPECT_FALSE(shown.saveButton()->isEnabled());
    // The picker lists the unfinished projects by name, numbers by value.
    makeProject(QStringLiteral("Site 10"));
    makeProject(QStringLiteral("Site 9"));
    makeProject(QStringLiteral("Shipped"), Stage::done);
    std::unique_ptr<QMenu> menu(form->makePickerMenu(nullptr));
    QStringList names;
    for (const QAction* action : menu->actions())
        names.append(action->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Lathe"), QStringLiteral("Site 9"), QStringLiteral("Site 10"),
                                  QStringLiteral("Sketches")}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(shown.title(), QStringLiteral("Site 9"));
    EXPECT_TRUE(shown.saveButton()->isEnabled());
    menu.reset();

    const QList<Project*> all = context->fetch<Project>().value();
    for (Project* each : all)
        each->setStage(Stage::done);
    modal->state().setChosen(nullptr);
    EXPECT_TRUE(form->noProjectText()->isVisible());
    EXPECT_FALSE(form->projectPicker()->isVisible());
}

TEST_F(TaskModalTest, TheBranchNameFollowsTheTitleUntilTheUserTypesIt)
{
    TaskModal& shown = create(project);
    TaskForm* form = shown.form();
    EXPECT_TRUE(form->branchEditor()->isVisible());
    EXPECT_FALSE(form->branchField()->isVisible());
    check(form->makesBranchBox());
    ASSERT_TRUE(form->branchField()->isVisible());
    EXPECT_EQ(form->baseLine()->text(),
              QStringLiteral("Starts from main. Tavrin cannot check it out; that is still yours to do."));
    QTest::keyClicks(form->titleField(), QStringLiteral("Oil"));
    EXPECT_EQ(form->branchField()->text(), QStringLiteral("feature/oil"));
    QTest::keyClicks(form->titleField(), QStringLiteral(" the bed"));
    EXPECT_EQ(form->branchField()->text(), QStringLiteral("feature/oil-the-bed"));
    EXPECT_TRUE(form->prefixChips()->chip(1)->isSelected());

    QTest::keyClicks(form->branchField(), QStringLiteral("-now"));
    QTest::keyClicks(form->titleField(), QStringLiteral(" twice"));
    EXPECT_EQ(form->branchField()->text(), QStringLiteral("feature/oil-the-bed-now"));

    // A project without a repository hides the row but keeps what it held.
    modal->state().setChosen(bare);
    EXPECT_FALSE(form->branchEditor()->isVisible());
    EXPECT_TRUE(modal->state().makesBranch());
}

TEST_F(TaskModalTest, AFailedBranchStartShowsWhyAndAddingAgainMakesNoSecondTask)
{
    ASSERT_EQ(checkout.git({QStringLiteral("branch"), QStringLiteral("feature/oil-the-bed")}), 0);
    TaskModal& shown = create(project);
    TaskForm* form = shown.form();
    check(form->makesBranchBox());
    QTest::keyClicks(form->titleField(), QStringLiteral("Oil the bed"));
    click(shown.saveButton());
    EXPECT_EQ(shown.saveButton()->title(), QStringLiteral("Starting the branch…"));
    EXPECT_FALSE(shown.saveButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return shown.problemLine()->isVisible(); }, 20s));
    EXPECT_EQ(shown.problemLine()->text(), QStringLiteral("A branch called feature/oil-the-bed already exists."));
    EXPECT_FALSE(closed());
    EXPECT_EQ(storedTasks(), 1);
    // The modal now edits the task it saved.
    EXPECT_EQ(shown.saveButton()->title(), QStringLiteral("Save"));
    EXPECT_TRUE(shown.saveButton()->isEnabled());
    EXPECT_TRUE(shown.deleteButton()->isVisible());
    EXPECT_TRUE(form->branchField()->isVisible());

    QTest::keyClicks(form->branchField(), QStringLiteral("-again"));
    click(shown.saveButton());
    ASSERT_TRUE(waitUntil([&] { return closed(); }, 20s));
    EXPECT_EQ(storedTasks(), 1);
    EXPECT_TRUE(checkout.hasBranch(QStringLiteral("feature/oil-the-bed-again")));
    EXPECT_EQ(project->liveTasks().front()->branchName(), QStringLiteral("feature/oil-the-bed-again"));
}

// Without a checkout here the branch starts on the project's forge: the task
// is named after it once the forge made it, or keeps no branch and the modal
// says why.
TEST_F(TaskModalTest, WithoutACheckoutTheForgeStartsTheBranchOrTheModalSaysWhy)
{
    GitHubOnStandIn forge;
    GitHubStandIn::Repository lathe{QStringLiteral("acme"), QStringLiteral("lathe"), {QStringLiteral("octo")}};
    lathe.branches = {{QStringLiteral("main"), QStringLiteral("m1")},
                      {QStringLiteral("feature/taken"), QStringLiteral("t1")}};
    forge.github.addRepository(lathe);
    project->remote()->setNodeID(GitHubStandIn::repositoryID(QStringLiteral("acme"), QStringLiteral("lathe")));
    branchStart = TaskBranchStart([](const Project&) { return std::optional<QString>(); }, forge.factory());

    struct Case {
        const char* title;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"Oil the bed", std::nullopt},
        {"Taken", QStringLiteral("A branch called feature/taken already exists.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TaskModal& shown = create(project);
        TaskForm* form = shown.form();
        check(form->makesBranchBox());
        QTest::keyClicks(form->titleField(), QString::fromLatin1(c.title));
        const QString name = form->branchField()->text();
        click(shown.saveButton());
        EXPECT_EQ(shown.saveButton()->title(), QStringLiteral("Starting the branch…"));
        const QList<ProjectTask*> tasks = project->liveTasks();
        const auto task = std::ranges::find(tasks, QString::fromLatin1(c.title), &ProjectTask::title);
        ASSERT_NE(task, tasks.end());
        // Saved, and named after no branch while the forge has made none.
        EXPECT_FALSE(context->hasChanges());
        EXPECT_EQ((*task)->branchName(), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return closed() || shown.problemLine()->isVisible(); }, 20s));
        EXPECT_FALSE(context->hasChanges());
        if (!c.problem) {
            EXPECT_TRUE(closed());
            EXPECT_EQ((*task)->branchName(), name);
            EXPECT_EQ(wide.readStatus(), QStringLiteral("Branch %1 started.").arg(name));
            EXPECT_EQ(forge.github.branches(QStringLiteral("acme"), QStringLiteral("lathe")).front().oid,
                      QStringLiteral("m1"));
            continue;
        }
        EXPECT_FALSE(closed());
        EXPECT_EQ(shown.problemLine()->text(), *c.problem);
        EXPECT_EQ((*task)->branchName(), std::nullopt);
        EXPECT_TRUE(shown.saveButton()->isEnabled());
        EXPECT_EQ(forge.github.branches(QStringLiteral("acme"), QStringLiteral("lathe")).size(), 3);
        // The checkout was never asked.
        EXPECT_EQ(locates, 0);
    }
}

TEST_F(TaskModalTest, AFileThatVanishedBeforeTheCopyKeepsTheModalOnTheSavedTaskWithTheReason)
{
    QTemporaryDir files;
    const QString kept = writeFile(files, QStringLiteral("plan.txt"), "plan");
    const QString gone = writeFile(files, QStringLiteral("gone.txt"), "gone");
    TaskModal& shown = create(project);
    QTest::keyClicks(shown.form()->titleField(), QStringLiteral("With files"));
    drop({kept, gone, kept});
    EXPECT_FALSE(shown.isDropping());
    ASSERT_EQ(shown.form()->attachmentChips()->files().size(), 2);
    ASSERT_TRUE(QFile::remove(gone));

    click(shown.saveButton());
    EXPECT_FALSE(closed());
    ASSERT_TRUE(shown.problemLine()->isVisible());
    EXPECT_EQ(shown.problemLine()->text(), QStringLiteral("“gone.txt” couldn't be attached: it is no longer there."));
    EXPECT_EQ(storedTasks(), 1);
    EXPECT_FALSE(context->hasChanges());
    // The file that was there is attached; of the other nothing was written.
    const QList<TaskAttachments::File> attached = shown.form()->attachmentChips()->files();
    ASSERT_EQ(attached.size(), 1);
    EXPECT_TRUE(attached.front().path.endsWith(QStringLiteral("/plan.txt")));
    EXPECT_EQ(storedFiles(), 1);
    EXPECT_FALSE(
        QDirIterator(TaskAttachments::root(), {QStringLiteral("gone.txt")}, QDir::Files, QDirIterator::Subdirectories)
            .hasNext());

    click(shown.saveButton());
    EXPECT_TRUE(closed());
    EXPECT_EQ(storedTasks(), 1);
}

TEST_F(TaskModalTest, AFileThatBecameAPipeBeforeTheCopyIsNamedWithTheReasonAndNothingWaitsOnIt)
{
    QTemporaryDir files;
    const QString pipe = writeFile(files, QStringLiteral("log.txt"), "log");
    TaskModal& shown = create(project);
    QTest::keyClicks(shown.form()->titleField(), QStringLiteral("With a pipe"));
    drop({pipe});
    ASSERT_EQ(shown.form()->attachmentChips()->files().size(), 1);
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_TRUE(OddFiles::fifo(pipe));

    click(shown.saveButton());
    EXPECT_FALSE(closed());
    ASSERT_TRUE(shown.problemLine()->isVisible());
    EXPECT_EQ(shown.problemLine()->text(), QStringLiteral("“log.txt” is not a regular file."));
    EXPECT_EQ(storedFiles(), 0);
}

TEST_F(TaskModalTest, ATaskShowsReadOnlyUntilEditAndCancelGoesBack)
{
    ProjectTask* task = makeTask(project, QStringLiteral("Square the fence"), TaskColumn::backlog);
    task->setPriority(Priority::low);
    task->setNextKind(NextKind::dated);
    task->setRepeatsEvery(3);
    task->setIssueRef(QStringLiteral("#12"));
    task->setNote(QStringLiteral("See https://example.com/fence"));
    ASSERT_TRUE(saveBench(*context));
    TaskModal& shown = edit(*task);
    ASSERT_NE(shown.view(), nullptr);
    EXPECT_TRUE(shown.view()->isVisible());
    EXPECT_FALSE(shown.form()->isVisible());
    EXPECT_EQ(shown.view()->chipTexts(),
              (QStringList{QStringLiteral("TO DO"), QStringLiteral("LOW"), QStringLiteral("! DATED"),
                           QStringLiteral("\u21BB EVERY 3 DAYS"), QStringLiteral("ISSUE #12")}));
    EXPECT_TRUE(shown.view()->noteLabel()->isVisible());
    EXPECT_FALSE(shown.view()->checkoutLine()->isVisible());
    EXPECT_TRUE(shown.handButton()->isVisible());
    EXPECT_TRUE(shown.editButton()->isVisible());
    EXPECT_FALSE(shown.saveButton()->isVisible());

    QTest::keyClick(&host, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(shown.form()->isVisible());
    EXPECT_TRUE(shown.form()->titleField()->hasFocus());
    EXPECT_EQ(shown.form()->titleField()->placeholderText(), QStringLiteral("Task"));
    EXPECT_TRUE(shown.deleteButton()->isVisible());
    // No column chip is picked for the backlog.
    EXPECT_FALSE(shown.form()->columnChips()->selected());
    QTest::keyClicks(shown.form()->titleField(), QStringLiteral(" now"));
    click(shown.cancelButton());
    EXPECT_TRUE(shown.view()->isVisible());
    EXPECT_FALSE(closed());
    EXPECT_EQ(task->title(), QStringLiteral("Square the fence"));
    EXPECT_EQ(shown.view()->titleText(), QStringLiteral("Square the fence"));
}

TEST_F(TaskModalTest, DeletingFromTheFormIsUndoneWithItsPlannedDaysAndFiles)
{
    ProjectTask* task = makeTask(project, QStringLiteral("Doomed"), TaskColumn::todo);
    ASSERT_TRUE(saveBench(*context));
    ASSERT_TRUE(BenchActions::planTask(*task, QDateTime::currentDateTime(), TaskPlacement::end(), {},
                                       BenchActions::Leaving::nothing(), *context, Calendar::current()));
    ASSERT_TRUE(saveBench(*context));
    QTemporaryDir files;
    TaskModal& shown = edit(*task);
    drop({writeFile(files, QStringLiteral("plan.txt"), "plan")});
    ASSERT_EQ(shown.view()->attachmentChips()->files().size(), 1);
    const QString copy = shown.view()->attachmentChips()->files().front().path;
    EXPECT_TRUE(shown.view()->chipTexts().last().startsWith(QStringLiteral("PLANNED ")));
    click(shown.editButton());
    click(shown.deleteButton());

    EXPECT_TRUE(closed());
    EXPECT_TRUE(project->liveTasks().isEmpty());
    QUndoStack& undo = windowUndo(state);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Task"));
    undo.undo();
    ASSERT_EQ(project->liveTasks().size(), 1);
    ProjectTask* back = project->liveTasks().front();
    EXPECT_EQ(back->livePlannedDays().size(), 1);
    const QList<TaskFile*> rows = TaskAttachments::files(back->id(), *context);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(TaskAttachments::path(*rows.front()), copy);
    EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(TaskModalTest, AFileStillComingTurnsPresentWhenItLandsOnDisk)
{
    ProjectTask* task = makeTask(project, QStringLiteral("Drawings"), TaskColumn::todo);
    TaskFile* row = context->insert(ModelObject::make<TaskFile>(task->id(), QStringLiteral("sheet.pdf"), 4, QString(),
                                                                QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(saveBench(*context));
    const QString path = TaskAttachments::path(*row);
    TaskModal& shown = edit(*task);
    AttachmentChips* chips = shown.view()->attachmentChips();
    ASSERT_EQ(chips->files().size(), 1);
    EXPECT_FALSE(chips->files().front().isHere);
    EXPECT_TRUE(shown.watchesArrivals());

    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    ASSERT_TRUE(waitUntil([&] { return chips->files().size() == 1 && chips->files().front().isHere; }, 10s));
    EXPECT_FALSE(shown.watchesArrivals());
}

// A task whose view fits the window shows it whole, with no scroll thumb:
// the card is as tall as the view at the card's width, wrapped note and
// attachment rows included.
TEST_F(TaskModalTest, AViewThatFitsTheWindowDoesNotScroll)
{
    const struct {
        const char* title;
        const char* note;
        int files;
    } rows[] = {
        {"Oil the ways", "", 0},
        {"Write the content model",
         "Check the runout first: https://example.com/runout and the manual at https://docs.example.org/lathe.\n"
         "Then true the chuck.",
         7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        ProjectTask* task = makeTask(project, QString::fromUtf8(row.title), TaskColumn::doing);
        task->setNote(QString::fromUtf8(row.note));
        task->setBranchName(QStringLiteral("feature/true-the-chuck-before-the-next-long-job"));
        for (int i = 0; i < row.files; ++i)
            context->insert(ModelObject::make<TaskFile>(task->id(), QStringLiteral("drawing-%1.pdf").arg(i), 900'000,
                                                        QString(), QDateTime::currentDateTimeUtc()));
        ASSERT_TRUE(saveBench(*context));
        state.modals().setTaskModalID(task->id());
        host.resize(1280, 780);
        host.show();
        ModalShell shell(QStringLiteral("Lathe"), TaskModal::modalWidth, [] {}, &host);
        auto* content = new TaskModal(state, *context, &windowUndo(state), branchStart, *task, *project);
        shell.setContent(content);
        shell.footer()->addWidget(content->footerBar());
        shell.show();
        auto* body = shell.findChild<QuietScroll*>(QStringLiteral("modalBody"));
        ASSERT_NE(body, nullptr);
        ASSERT_TRUE(waitUntil([&] { return content->isVisible() && content->view() && content->view()->isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_LT(body->height(), host.height() - 200);
        EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(content->height(), body->viewport()->height());
    }
}

} // namespace
