#include "model/bench_fixture.h"

#include "cloud/pulled_apply.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "model/task_deletion.h"
#include "model/tombstone.h"

using namespace Qt::StringLiterals;

namespace {

class ApplyPulledRows : public testing::Test {
protected:
    void SetUp() override
    {
        context = openBench();
        ASSERT_TRUE(context);
        project = context->insert(ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage{}, QString(), at(1),
                                                             std::nullopt, QString()));
        task = context->insert(ModelObject::make<ProjectTask>(u"Glaze"_s, QString(), TaskColumn::todo, Priority{},
                                                              NextKind{}, std::nullopt, at(1), 1.0));
        task->setProject(project);
        ASSERT_TRUE(saveBench(*context, at(2)));
    }

    CloudRows::TaskRow taskRow(const QDateTime& updated, const QString& title) const
    {
        CloudRows::TaskRow row = CloudRows::TaskRow::of(*task, std::nullopt);
        row.title = title;
        row.updated_at = updated;
        return row;
    }
    static CloudRows::TombstoneRow tombstone(const QUuid& id, const QDateTime& deleted)
    {
        return CloudRows::TombstoneRow{.user_id = {}, .table_name = u"tasks"_s, .record_id = id, .deleted_at = deleted};
    }
    qsizetype liveTasks() const { return context->fetch<ProjectTask>().value_or(QList<ProjectTask*>{}).size(); }

    std::unique_ptr<ModelContext> context;
    Project* project = nullptr;
    ProjectTask* task = nullptr;
    QDateTime now = at(20);
};

// A row older to the millisecond changes nothing; one of the same time is
// the same version, and the account's copy of it wins, so that two copies a
// computer sent with different text end alike everywhere.
TEST_F(ApplyPulledRows, AnOlderRowChangesNothingAndOneOfTheSameTimeMakesEveryCopyTheAccounts)
{
    CloudRows::Batch batch;
    batch.tasks = {taskRow(at(2).addMSecs(-1), u"Older"_s)};
    EXPECT_EQ(CloudStore::apply(batch, *context, now).applied, 0);
    EXPECT_EQ(task->title(), u"Glaze"_s);
    batch.tasks = {taskRow(at(2), u"Same time"_s)};
    EXPECT_EQ(CloudStore::apply(batch, *context, now).applied, 1);
    EXPECT_EQ(task->title(), u"Same time"_s);
    EXPECT_EQ(CloudStore::apply(batch, *context, now).applied, 0) << "read again, it changes nothing";
    batch.tasks = {taskRow(at(2).addMSecs(1), u"Later"_s)};
    EXPECT_EQ(CloudStore::apply(batch, *context, now).applied, 1);
    EXPECT_EQ(task->title(), u"Later"_s);
}

// A large batch lands a slice at a time, saved after each, and the user goes
// on working between slices: a task edited or deleted there keeps that
// change when its older row lands afterwards, and is not made again; a row
// newer than the deletion makes the task again, as it would have whole.
TEST_F(ApplyPulledRows, AnEditOrDeletionMadeBetweenSlicesOutlivesTheOlderRowsLandingAfterIt)
{
    QList<ProjectTask*> tasks{task};
    while (tasks.size() < 3 * CloudStore::rowsPerSlice) {
        tasks.append(context->insert(ModelObject::make<ProjectTask>(u"Glaze"_s, QString(), TaskColumn::todo, Priority{},
                                                                    NextKind{}, std::nullopt, at(1), 1.0)));
        tasks.last()->setProject(project);
    }
    ASSERT_TRUE(saveBench(*context, at(2)));
    CloudRows::Batch batch;
    for (const ProjectTask* each : tasks) {
        CloudRows::TaskRow row = CloudRows::TaskRow::of(*each, std::nullopt);
        row.title = u"Pulled"_s;
        row.updated_at = at(5);
        batch.tasks.append(row);
    }
    batch.tasks[tasks.size() - 3].updated_at = at(9);

    CloudStore::PulledApply applying(batch, *context, now);
    while (tasks.first()->title() != u"Pulled"_s)
        ASSERT_EQ(applying.next(), CloudStore::More::yes);
    ASSERT_TRUE(context->save());
    ProjectTask* edited = tasks.last();
    ProjectTask* deleted = tasks.at(tasks.size() - 2);
    ProjectTask* deletedBeforeANewerRow = tasks.at(tasks.size() - 3);
    ASSERT_EQ(edited->title(), u"Glaze"_s) << "the last rows are still to land";
    edited->setTitle(u"Mine"_s);
    context->remove(deleted);
    context->remove(deletedBeforeANewerRow);
    ASSERT_TRUE(saveBench(*context, at(7)));
    while (applying.next() == CloudStore::More::yes)
        ASSERT_TRUE(context->save());

    EXPECT_EQ(edited->title(), u"Mine"_s);
    EXPECT_TRUE(applying.result().behind.contains(edited->id()));
    EXPECT_EQ(tasks.at(1)->title(), u"Pulled"_s);
    const QList<ProjectTask*> live = *context->fetch<ProjectTask>();
    const QList<Tombstone*> log = *context->fetch<Tombstone>();
    const auto isLive = [&](const ProjectTask* gone) {
        return std::ranges::any_of(live, [&](const ProjectTask* t) { return t->id() == gone->id(); });
    };
    const auto isLogged = [&](const ProjectTask* gone) {
        return std::ranges::any_of(log, [&](const Tombstone* t) { return t->recordID() == gone->id(); });
    };
    EXPECT_EQ(live.size(), tasks.size() - 1);
    EXPECT_FALSE(isLive(deleted));
    EXPECT_TRUE(isLogged(deleted));
    EXPECT_TRUE(isLive(deletedBeforeANewerRow));
    EXPECT_FALSE(isLogged(deletedBeforeANewerRow));
}

TEST_F(ApplyPulledRows, AChildThatArrivesBeforeItsParentIsLinkedWhenTheParentComes)
{
    const QUuid later = QUuid::createUuid();
    CloudRows::TaskRow orphan = taskRow(at(3), u"Early"_s);
    orphan.id = QUuid::createUuid();
    orphan.project_id = later;
    CloudRows::Batch first;
    first.tasks = {orphan};
    ASSERT_EQ(CloudStore::apply(first, *context, now).applied, 1);
    ProjectTask* early = context->fetch<ProjectTask>([&](const ProjectTask& t) { return t.id() == orphan.id; })->first();
    EXPECT_EQ(early->awaitedParentID(), later);

    CloudRows::ProjectRow parent = CloudRows::ProjectRow::of(*project, std::nullopt);
    parent.id = later;
    parent.name = u"Arrives later"_s;
    CloudRows::Batch second;
    second.projects = {parent};
    CloudStore::apply(second, *context, now);
    ASSERT_TRUE(early->project());
    EXPECT_EQ(early->project()->id(), later);
    EXPECT_EQ(early->awaitedParentID(), std::nullopt);
}

TEST_F(ApplyPulledRows, ADeletionDeletesOnlyWhatWasNotChangedAfterIt)
{
    CloudRows::Batch batch;
    batch.tombstones = {tombstone(task->id(), at(2).addSecs(-1))};
    const CloudStore::Applied kept = CloudStore::apply(batch, *context, now);
    EXPECT_EQ(kept.removed, 0);
    EXPECT_EQ(liveTasks(), 1);
    // Kept, it goes out again with the push, and its deletion leaves the account.
    EXPECT_EQ(kept.revived, QList{task->id()});
    EXPECT_EQ(task->updatedAt(), now);

    batch.tombstones = {tombstone(task->id(), now.addSecs(1))};
    EXPECT_EQ(CloudStore::apply(batch, *context, now).removed, 1);
    EXPECT_EQ(liveTasks(), 0);
}

TEST_F(ApplyPulledRows, AnUndoneDeletionIsNotRevertedByTheNextPull)
{
    const QUuid id = task->id();
    const TaskDeletion::Snapshot snapshot(*task);
    TaskDeletion::remove(*task, *context, nullptr);
    const QDateTime deletedAt = context->fetch<Tombstone>()->first()->deletedAt();
    ProjectTask* restored = TaskDeletion::restore(snapshot, *context);
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->id(), id);

    // The deletion reached the account before the undo did.
    CloudRows::Batch batch;
    batch.tombstones = {tombstone(id, deletedAt)};
    const CloudStore::Applied applied = CloudStore::apply(batch, *context, deletedAt.addSecs(5));
    EXPECT_EQ(applied.removed, 0);
    EXPECT_EQ(liveTasks(), 1);
    EXPECT_EQ(applied.revived, QList{id});
}

TEST_F(ApplyPulledRows, RemotesKeepEveryImportedIssueOfBothSides)
{
    auto* remote = context->insert(ModelObject::make<RemoteSource>(u"octo"_s, u"kiln"_s, u"R_1"_s, Provider{}));
    remote->setProject(project);
    remote->setImportedIssueIDs({u"a"_s, u"b"_s});
    remote->setUpdatedAt(at(2));
    CloudRows::RemoteRow row = CloudRows::RemoteRow::of(*remote, std::nullopt);
    row.imported_issue_ids = {u"b"_s, u"c"_s};
    row.updated_at = at(3);
    CloudRows::Batch batch;
    batch.remotes = {row};
    EXPECT_EQ(CloudStore::apply(batch, *context, now).applied, 1);
    EXPECT_EQ(remote->importedIssueIDs(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    // The merged copy holds what the account lacks, so it is pushed back.
    EXPECT_EQ(remote->updatedAt(), now);
}

} // namespace
