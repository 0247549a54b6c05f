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
