#include "tasks/task_modal_fixture.h"

#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/planned_day.h"
#include "model/remote_source.h"
#include "model/task_deletion.h"
#include "model/task_file.h"
#include "platform/calendar.h"
#include "support/wait_until.h"
#include "tasks/task_branch_start.h"
#include "tasks/task_modal_state.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUndoStack>

using namespace std::chrono_literals;

namespace {

using TaskModalStateTest = TaskModalFixture;

TEST_F(TaskModalStateTest, CreatingSavesOneTrimmedTaskLastInItsColumnAndCloses)
{
    ProjectTask* first = makeTask(project, QStringLiteral("First"), TaskColumn::doing);
    first->setSortIndex(4);
    ASSERT_TRUE(saveBench(*context));
    auto modal = creating(project);
    modal->setTitle(QStringLiteral("   "));
    EXPECT_FALSE(modal->canSave());
    modal->save();
    EXPECT_EQ(storedTasks(), 1);
    EXPECT_FALSE(closed());

    modal->setTitle(QStringLiteral("  Oil the bed \n"));
    modal->setColumn(TaskColumn::doing);
    modal->setPriority(Priority::high);
    modal->save();
    EXPECT_TRUE(closed());
    EXPECT_FALSE(context->hasChanges());
    const QList<ProjectTask*> doing = project->tasksInColumn(TaskColumn::doing);
    ASSERT_EQ(doing.size(), 2);
    EXPECT_EQ(doing.last()->title(), QStringLiteral("Oil the bed"));
    EXPECT_EQ(doing.last()->sortIndex(), 5);
    EXPECT_EQ(doing.last()->priority(), Priority::high);
    EXPECT_TRUE(doing.last()->livePlannedDays().isEmpty());
}

TEST_F(TaskModalStateTest, ATaskMadeFromADayIsPlannedOnIt)
{
    const QDateTime day = QDateTime::currentDateTime();
    auto modal = creating(project);
    state.modals().setCreatingForDay(day);
    modal->setTitle(QStringLiteral("Planned"));
    modal->save();
    ASSERT_EQ(project->liveTasks().size(), 1);
    EXPECT_EQ(project->liveTasks().front()->livePlannedDays().size(), 1);
    EXPECT_FALSE(state.modals().creatingForDay());
}

TEST_F(TaskModalStateTest, EditingKeepsTheSortIndexUnlessTheColumnChanges)
{
    ProjectTask* task = makeTask(project, QStringLiteral("Task"), TaskColumn::todo);
    task->setSortIndex(3);
    makeTask(project, QStringLiteral("Other"), TaskColumn::review)->setSortIndex(8);
    ASSERT_TRUE(saveBench(*context));
    auto modal = editing(*task);
    EXPECT_EQ(modal->title(), QStringLiteral("Task"));
    modal->setNote(QStringLiteral("note"));
    modal->save();
    EXPECT_TRUE(closed());
    EXPECT_EQ(task->sortIndex(), 3);
    EXPECT_EQ(task->note(), QStringLiteral("note"));

    modal = editing(*task);
    modal->setColumn(TaskColumn::review);
    modal->save();
    EXPECT_EQ(task->column(), TaskColumn::review);
    EXPECT_EQ(task->sortIndex(), 9);
    EXPECT_EQ(storedTasks(), 2);
}

TEST_F(TaskModalStateTest, OnlyTheUsersOwnEditsStopTheTitleFromNamingTheBranch)
{
    auto modal = creating(project);
    modal->setMakesBranch(true);
    modal->setTitle(QStringLiteral("Oil"));
    EXPECT_EQ(modal->branch(), QStringLiteral("feature/oil"));
    modal->setTitle(QStringLiteral("Oil the bed"));
    modal->setTitle(QStringLiteral("Oil the bed twice"));
    EXPECT_FALSE(modal->branchEdited());
    EXPECT_EQ(modal->branch(), QStringLiteral("feature/oil-the-bed-twice"));
    modal->setTitle(QStringLiteral("?!"));
    EXPECT_EQ(modal->branch(), QString());

    modal->setBranch(QStringLiteral("feature/mine"));
    modal->setTitle(QStringLiteral("Something else"));
    EXPECT_TRUE(modal->branchEdited());
    EXPECT_EQ(modal->branch(), QStringLiteral("feature/mine"));
}

TEST_F(TaskModalStateTest, PickingAPrefixReplacesTheOneFoundAndBecomesTheDefault)
{
    struct Row {
        const char* branch;
        BranchPrefix picked;
        const char* after;
    };
    const QList<Row> rows = {
        {"feature/login", BranchPrefix::fix, "fix/login"},
        {"feature/login", BranchPrefix::none, "login"},
        {"hotfix/x", BranchPrefix::chore, "chore/x"},
        {"feature", BranchPrefix::fix, "fix/feature"},
        {"", BranchPrefix::hotfix, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.branch);
        auto modal = creating(project);
        modal->setBranch(QString::fromLatin1(row.branch));
        modal->choosePrefix(row.picked);
        EXPECT_EQ(modal->branch(), QString::fromLatin1(row.after));
        EXPECT_EQ(wide.branchPrefix(), row.picked);
        modal->setTitle(QStringLiteral("Later title"));
        EXPECT_EQ(modal->branch(), QString::fromLatin1(row.after));
    }
    EXPECT_EQ(TaskModalState::foundPrefix(QStringLiteral("hotfix/x")), BranchPrefix::hotfix);
}

TEST_F(TaskModalStateTest, AStartedBranchIsNamedOnTheTaskAndTheModalCloses)
{
    auto modal = creating(project);
    modal->setMakesBranch(true);
    modal->setTitle(QStringLiteral("Oil the bed"));
    modal->save();
    EXPECT_TRUE(modal->isSaving());
    EXPECT_FALSE(modal->canSave());
    ASSERT_TRUE(waitUntil([&] { return closed(); }, 20s));
    EXPECT_TRUE(checkout.hasBranch(QStringLiteral("feature/oil-the-bed")));
    ASSERT_EQ(project->liveTasks().size(), 1);
    EXPECT_EQ(project->liveTasks().front()->branchName(), QStringLiteral("feature/oil-the-bed"));
    EXPECT_EQ(wide.readStatus(), QStringLiteral("Branch feature/oil-the-bed started."));
}

TEST_F(TaskModalStateTest, AFailedBranchStartKeepsTheSavedTaskAndAddingAgainMakesNoSecondOne)
{
    ASSERT_EQ(checkout.git({QStringLiteral("branch"), QStringLiteral("feature/oil-the-bed")}), 0);
    auto modal = creating(project);
    modal->setMakesBranch(true);
    modal->setTitle(QStringLiteral("Oil the bed"));
    modal->save();
    ASSERT_TRUE(waitUntil([&] { return !modal->isSaving(); }, 20s));
    EXPECT_EQ(modal->problem(), QStringLiteral("A branch called feature/oil-the-bed already exists."));
    EXPECT_FALSE(closed());
    EXPECT_EQ(storedTasks(), 1);
    EXPECT_FALSE(context->hasChanges());
    ASSERT_NE(modal->task(), nullptr);
    EXPECT_FALSE(modal->task()->branchName());
    EXPECT_EQ(modal->mode(), TaskModalState::Mode::edit);

    modal->setBranch(QStringLiteral("feature/oil-the-bed-again"));
    modal->save();
    ASSERT_TRUE(waitUntil([&] { return closed(); }, 20s));
    EXPECT_EQ(storedTasks(), 1);
    EXPECT_TRUE(checkout.hasBranch(QStringLiteral("feature/oil-the-bed-again")));
    EXPECT_EQ(project->liveTasks().front()->branchName(), QStringLiteral("feature/oil-the-bed-again"));
}

TEST_F(TaskModalStateTest, AProjectWithoutARepositoryNeverTriesABranch)
{
    auto modal = creating(project);
    modal->setMakesBranch(true);
    modal->setTitle(QStringLiteral("Sand"));
    ASSERT_FALSE(modal->branch().isEmpty());
    // The branch row goes with the repository; the choice stays but is not acted on.
    modal->setChosen(bare);
    EXPECT_FALSE(modal->showsBranchRow());
    modal->save();
    EXPECT_FALSE(modal->isSaving());
    EXPECT_TRUE(closed());
    EXPECT_EQ(locates, 0);
    ASSERT_EQ(bare->liveTasks().size(), 1);
    EXPECT_FALSE(bare->liveTasks().front()->branchName());
}

// Puts a plain file where the attachments folder is while it lives, so no
// file's folder can be made in it.
class BlockedAttachments {
public:
    BlockedAttachments()
    {
        QDir().rename(m_root, m_aside);
        QFile block(m_root);
        (void)block.open(QIODevice::WriteOnly);
    }
    ~BlockedAttachments()
    {
        QFile::remove(m_root);
        QDir().rename(m_aside, m_root);
    }

private:
    QString m_root = TaskAttachments::root();
    QString m_aside = m_root + QStringLiteral(".aside");
};

TEST_F(TaskModalStateTest, AFileThatCannotBeCopiedKeepsTheModalOpenOnTheSavedTask)
{
    QTemporaryDir files;
    const QString good = files.filePath(QStringLiteral("notes.txt"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();

    auto modal = creating(project);
    modal->setTitle(QStringLiteral("With files"));
    modal->addFiles({good, good});
    EXPECT_EQ(modal->files().size(), 1);
    {
        BlockedAttachments blocked;
        modal->save();
    }
    ASSERT_TRUE(modal->problem());
    EXPECT_TRUE(modal->problem()->contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(closed());
    EXPECT_EQ(storedTasks(), 1);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(modal->mode(), TaskModalState::Mode::edit);
    EXPECT_TRUE(modal->files().isEmpty());

    // Attaching again works on the saved task; Add saves it and closes.
    modal->addFiles({good});
    ASSERT_EQ(modal->files().size(), 1);
    EXPECT_TRUE(modal->files().front().isHere);
    modal->save();
    EXPECT_TRUE(closed());
    EXPECT_EQ(storedTasks(), 1);
}

TEST_F(TaskModalStateTest, DeletingTakesOneUndoStepThatBringsBackDaysAndFiles)
{
    ProjectTask* task = makeTask(project, QStringLiteral("Doomed"), TaskColumn::todo);
    ASSERT_TRUE(saveBench(*context));
    const QUuid id = task->id();
    QTemporaryDir files;
    const QString source = files.filePath(QStringLiteral("plan.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plan");
    file.close();
    const QDateTime day = QDateTime::currentDateTime();
    auto modal = editing(*task);
    modal->addFiles({source});
    ASSERT_EQ(modal->files().size(), 1);
    const QString copy = modal->files().front().path;
    const Calendar calendar = Calendar::current();
    ASSERT_TRUE(BenchActions::planTask(*task, day, TaskPlacement::end(), {}, BenchActions::Leaving::nothing(), *context,
                                       calendar));
    ASSERT_TRUE(saveBench(*context));

    modal->deleteTask();
    EXPECT_TRUE(closed());
    EXPECT_TRUE(project->liveTasks().isEmpty());
    EXPECT_FALSE(context->hasChanges());
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Task"));
    // The bytes stay on disk for the undo.
    EXPECT_TRUE(QFile::exists(copy));

    undo.undo();
    ASSERT_EQ(project->liveTasks().size(), 1);
    ProjectTask* back = project->liveTasks().front();
    EXPECT_EQ(back->title(), QStringLiteral("Doomed"));
    EXPECT_EQ(back->livePlannedDays().size(), 1);
    const QList<TaskFile*> rows = TaskAttachments::files(back->id(), *context);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(QFile::exists(TaskAttachments::path(*rows.front())));
    EXPECT_EQ(back->id(), id);
}

} // namespace
