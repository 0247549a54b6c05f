/*
 * Deletes a fully filled task through TaskDeletion::remove and drives the undo stack back and
 * forth, comparing snapshots taken before and after. The checks look at four places that have to
 * agree: the live objects in the context, the deletion records kept for the sync, the store file
 * as read by a second context, and the attachment's bytes on disk. Further tests undo after the
 * deletion records or the project have gone, delete one of two tasks with the same id, and make
 * the save fail by locking the database.
 */
#include "bench_fixture.h"

#include "model/bench_save.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_deletion.h"
#include "model/task_file.h"
#include "model/tombstone.h"
#include "platform/calendar.h"
#include "platform/store/sqlite_database.h"
#include "platform/store/store_health.h"
#include "platform/uuid_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

using namespace Qt::StringLiterals;

// A project with one task that uses every attribute, two planned days and one
// attached file, saved in a store file that the tests can open again.
class TaskDeletionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // StoreHealth is shared by the whole process, so a failure left by an earlier test would
        // show up in this one.
        StoreHealth::shared().clear();
        ASSERT_TRUE(context);
        project = context->insert(ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(), at(1, 9),
                                                             std::nullopt, QString()));
        task =
            context->insert(ModelObject::make<ProjectTask>(u"Glaze the bowls"_s, u"Celadon first"_s, TaskColumn::doing,
                                                           Priority::high, NextKind::doIt, at(20, 17), at(2, 9), 3.5));
        task->setProject(project);
        // A text that names no known kind must come back unchanged, so the snapshot has to carry
        // the raw value.
        task->setNextKindRaw(u"no such kind"_s);
        task->setIsUnseen(true);
        task->setSource(u"agent"_s);
        task->setRepeatsEvery(14);
        task->setIssueRef(u"#12"_s);
        task->setUpgradeKey(u"npm:vite"_s);
        task->setBranchName(u"tavrin/glaze"_s);
        task->setPlannedFor(at(9, 9));
        task->setPlannedIndex(2.5);
        const Calendar calendar = Calendar::current();
        // The two days get different indexes, 4.5 and 5, so a restore that mixes them up does not
        // compare equal.
        for (int day : {9, 10})
            context->insert(ModelObject::make<PlannedDay>(at(day, 9), calendar, day * 0.5))->setTask(task);
        QFile picked(sources.filePath(u"recipe.txt"_s));
        ASSERT_TRUE(picked.open(QIODevice::WriteOnly));
        picked.write("ash 40, feldspar 40, clay 20");
        // Closing flushes the bytes, so add copies the whole file.
        picked.close();
        ASSERT_TRUE(TaskAttachments::add({picked.fileName()}, task->id(), *context).has_value());
        ASSERT_TRUE(saveBench(*context).has_value());
        // Taken once everything is set and saved, as this is the state that each undo is measured
        // against.
        before.emplace(*task);
        // Without these counts, a snapshot that missed the days or the file could still compare
        // equal later, and the helpers read files[0].
        ASSERT_EQ(before->days.size(), 2);
        ASSERT_EQ(before->files.size(), 1);
    }

    // Built from an id instead of a row, since the row is gone after a deletion. The name stays
    // the same even when the undo gives the file a new id.
    QString copyPath(const QUuid& fileID) const
    {
        return TaskAttachments::root() + u'/' + uuidText(fileID) + u'/' + before->files[0].name;
    }

    // Every id that the deletion takes away: the task's, its days' and its file's.
    QSet<QUuid> idsOf(const TaskDeletion::Snapshot& snapshot) const
    {
        QSet<QUuid> ids{snapshot.id};
        for (const auto& day : snapshot.days)
            ids.insert(day.id);
        for (const auto& file : snapshot.files)
            ids.insert(file.id);
        return ids;
    }

    static QSet<QUuid> liveIDs(ModelContext& store)
    {
        QSet<QUuid> ids;
        for (const ProjectTask* t : all<ProjectTask>(store))
            ids.insert(t->id());
        for (const PlannedDay* d : all<PlannedDay>(store))
            ids.insert(d->id());
        for (const TaskFile* f : all<TaskFile>(store))
            ids.insert(f->id());
        return ids;
    }

    static QSet<QUuid> tombstoneIDs(ModelContext& store)
    {
        QSet<QUuid> ids;
        for (const Tombstone* t : all<Tombstone>(store))
            ids.insert(t->recordID());
        return ids;
    }

    ProjectTask* liveTask(ModelContext& store, const QUuid& id) const
    {
        // Looks the task up afresh, so the tests need not rely on a pointer from before the
        // deletion. Where several tasks share the id, the first one found is returned.
        const auto found = store.fetch<ProjectTask>([&id](const ProjectTask& t) { return t.id() == id; }).value();
        return found.isEmpty() ? nullptr : found.first();
    }

    // What the store file holds, read by a context of its own.
    std::unique_ptr<ModelContext> reopened() const { return openBench(storePath); }

    void expectDeleted(const TaskDeletion::Snapshot& snapshot)
    {
        const QSet<QUuid> ids = idsOf(snapshot);
        EXPECT_FALSE(liveIDs(*context).intersects(ids));
        EXPECT_TRUE(tombstoneIDs(*context).contains(ids)) << "every deletion is recorded for the sync";
        for (const ProjectTask* t : project->tasks())
            EXPECT_NE(t->id(), snapshot.id);
        // A second context sees only what reached the file, so a deletion left unsaved in the
        // first one fails here.
        EXPECT_FALSE(liveIDs(*reopened()).intersects(ids)) << "the deletion was saved";
        EXPECT_EQ(readAll(copyPath(snapshot.files[0].id)), "ash 40, feldspar 40, clay 20")
            << "the bytes stay on disk for the undo";
    }

    void expectRestored(const QUuid& id, const TaskDeletion::Snapshot& expected)
    {
        ProjectTask* restored = liveTask(*context, id);
        ASSERT_TRUE(restored);
        EXPECT_EQ(TaskDeletion::Snapshot(*restored), expected);
        // The restored task goes to the end of the project's list.
        EXPECT_EQ(project->tasks().last(), restored);
        // Kept in a variable because `saved` points into this context and must not outlive it.
        auto store = reopened();
        ProjectTask* saved = liveTask(*store, id);
        ASSERT_TRUE(saved) << "the restore was saved";
        EXPECT_EQ(TaskDeletion::Snapshot(*saved), expected);
        EXPECT_EQ(readAll(copyPath(expected.files[0].id)), "ash 40, feldspar 40, clay 20");
    }

    // A stored deletion record of a restored object would delete it again at
    // the next sync.
    void expectNoDeletionRecordOf(const TaskDeletion::Snapshot& restored)
    {
        EXPECT_FALSE(tombstoneIDs(*context).intersects(idsOf(restored)));
        EXPECT_FALSE(tombstoneIDs(*reopened()).intersects(idsOf(restored)));
    }

    QTemporaryDir folder;
    QTemporaryDir sources;
    // Members are built in the order they are declared: the folder, then the path inside it, then
    // the context that opens it.
    const QString storePath = folder.filePath(u"bench.store"_s);
    std::unique_ptr<ModelContext> context = openBench(storePath);
    // Declared after the context, so the stack and its commands are destroyed first.
    QUndoStack undoStack;
    Project* project = nullptr;
    ProjectTask* task = nullptr;
    std::optional<TaskDeletion::Snapshot> before;
};

TEST_F(TaskDeletionTest, DeleteUndoRedoUndoBringsTheSameTaskBackEachTime)
{
    TaskDeletion::remove(*task, *context, &undoStack);

    expectDeleted(*before);
    EXPECT_EQ(undoStack.count(), 1);
    EXPECT_EQ(undoStack.undoText(), u"Delete Task"_s);
    // The deletion has already been carried out at this point, so there is nothing to redo until
    // the first undo.
    EXPECT_FALSE(undoStack.canRedo());

    // The deletion records are still in the store, so the undo takes them back and the task
    // returns under its old id, as do its days and its file.
    undoStack.undo();
    expectRestored(before->id, *before);
    expectNoDeletionRecordOf(*before);
    EXPECT_TRUE(undoStack.canRedo());
    EXPECT_EQ(undoStack.redoText(), u"Delete Task"_s);

    undoStack.redo();
    expectDeleted(*before);
    EXPECT_TRUE(undoStack.canUndo());
    EXPECT_EQ(undoStack.undoText(), u"Delete Task"_s);

    undoStack.undo();
    expectRestored(before->id, *before);
    expectNoDeletionRecordOf(*before);
}

TEST_F(TaskDeletionTest, UndoAfterTheDeletionRecordsLeftTheStoreMakesNewObjectsAndMovesTheFolders)
{
    TaskDeletion::remove(*task, *context, &undoStack);
    // As the sync does once it has pushed them.
    for (Tombstone* tombstone : all<Tombstone>(*context))
        context->remove(tombstone);
    ASSERT_TRUE(saveBench(*context).has_value());

    undoStack.undo();

    const QList<ProjectTask*> tasks = project->liveTasks();
    ASSERT_EQ(tasks.size(), 1);
    const TaskDeletion::Snapshot after(*tasks.first());
    // With the records gone, none of the old ids may be used again: the task, its days and its
    // file all get new ones.
    EXPECT_FALSE(idsOf(after).intersects(idsOf(*before)));
    // Everything but the ids must match the state before the deletion, so only the ids are
    // replaced.
    TaskDeletion::Snapshot expected = *before;
    expected.id = after.id;
    // Bounded by both lists, so a missing day shows up as a failed comparison and not as an access
    // out of range.
    for (qsizetype i = 0; i < expected.days.size() && i < after.days.size(); ++i)
        expected.days[i].id = after.days[i].id;
    expected.files[0].id = after.files[0].id;
    expectRestored(after.id, expected);
    expectNoDeletionRecordOf(expected);
    // The folder was moved, not copied: the bytes are now under the new id and nothing is left
    // under the old one.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copyPath(before->files[0].id)).path()));
}

TEST_F(TaskDeletionTest, UndoChangesNothingAndLeavesNoRedoOnceTheProjectIsGone)
{
    TaskDeletion::remove(*task, *context, &undoStack);
    context->remove(project);
    ASSERT_TRUE(saveBench(*context).has_value());
    // Read after the project's own deletion was saved, so any difference below comes from the
    // undo.
    const QSet<QUuid> tombstones = tombstoneIDs(*context);

    undoStack.undo();

    EXPECT_EQ(liveTask(*context, before->id), nullptr);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(tombstoneIDs(*context), tombstones);
    // With no project to return to, the command leaves the stack altogether and can be neither
    // redone nor undone.
    EXPECT_FALSE(undoStack.canRedo());
    EXPECT_FALSE(undoStack.canUndo());
}

TEST_F(TaskDeletionTest, UndoOfATaskWithoutAProjectRestoresNothing)
{
    ProjectTask* loose = context->insert(ModelObject::make<ProjectTask>(
        u"Loose"_s, QString(), TaskColumn::todo, Priority::low, NextKind::doIt, std::nullopt, at(3, 9), 1.0));
    ASSERT_TRUE(saveBench(*context).has_value());
    EXPECT_FALSE(TaskDeletion::Snapshot(*loose).projectID.has_value());
    // Read before the deletion, as the object should not be used afterwards.
    const QUuid id = loose->id();

    TaskDeletion::remove(*loose, *context, &undoStack);
    undoStack.undo();

    EXPECT_EQ(liveTask(*context, id), nullptr);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(undoStack.canRedo());
}

TEST_F(TaskDeletionTest, DeleteTakesEveryListEntryWithTheIdButDeletesOnlyTheGivenTask)
{
    ProjectTask* duplicate =
        context->insert(ModelObject::make<ProjectTask>(u"Glaze the bowls"_s, QString(), TaskColumn::todo,
                                                       Priority::medium, NextKind::doIt, std::nullopt, at(2, 9), 1.0));
    // Two live tasks now share one id, and both are in the project's list.
    duplicate->setId(task->id());
    duplicate->setProject(project);
    ASSERT_TRUE(saveBench(*context).has_value());

    TaskDeletion::remove(*task, *context, nullptr);

    EXPECT_TRUE(project->tasks().isEmpty());
    EXPECT_EQ(liveTask(*context, before->id), duplicate);
    // The duplicate loses its place in the project but stays a live task.
    EXPECT_EQ(duplicate->project(), nullptr);
    EXPECT_FALSE(context->hasChanges()) << "saved without an undo stack too";
}

TEST_F(TaskDeletionTest, AFailedSaveStillRegistersTheUndo)
{
    // Another connection holding the write lock makes the save fail.
    auto other = SqliteDatabase::open(storePath, SqliteDatabase::OpenMode::existingOnly);
    ASSERT_TRUE(other.has_value());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, and
    // holds it until the rollback.
    ASSERT_TRUE((*other)->exec(u"BEGIN IMMEDIATE"_s).has_value());

    TaskDeletion::remove(*task, *context, &undoStack);

    EXPECT_TRUE(StoreHealth::shared().failure().has_value());
    // The task is gone from memory while the file still has it, so the undo has to be on offer
    // despite the failure.
    EXPECT_EQ(liveTask(*context, before->id), nullptr);
    EXPECT_TRUE(liveTask(*reopened(), before->id)) << "nothing was written";
    ASSERT_TRUE(undoStack.canUndo());

    // The lock must be released first, or the save made by the undo would fail as well.
    ASSERT_TRUE((*other)->exec(u"ROLLBACK"_s).has_value());
    undoStack.undo();

    EXPECT_FALSE(StoreHealth::shared().failure().has_value());
    expectRestored(before->id, *before);
}

TEST_F(TaskDeletionTest, UndoAfterAFailedSaveLeavesNoDeletionRecordOfTheRestoredTask)
{
    auto other = SqliteDatabase::open(storePath, SqliteDatabase::OpenMode::existingOnly);
    ASSERT_TRUE(other.has_value());
    ASSERT_TRUE((*other)->exec(u"BEGIN IMMEDIATE"_s).has_value());
    TaskDeletion::remove(*task, *context, &undoStack);
    ASSERT_TRUE((*other)->exec(u"ROLLBACK"_s).has_value());

    // The records of the failed save may still be waiting in the context, and this save must not
    // write them along with the restored task.
    undoStack.undo();

    expectNoDeletionRecordOf(*before);
}

} // namespace
