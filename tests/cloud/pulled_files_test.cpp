#include "model/bench_fixture.h"

#include "cloud/pulled_files.h"
#include "model/bench_save.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "model/tombstone.h"
#include "platform/test_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PulledFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHost::isRunning()) << "attachments must go to a folder of the test's own";
        file = context->insert(ModelObject::make<TaskFile>(taskId, u"plan.txt"_s, 4, QString(), at(1)));
        file->setUpdatedAt(at(2));
        ASSERT_TRUE(context->save());
    }
    CloudRows::TaskFileRow rowOf(const TaskFile& model, const QDateTime& changed)
    {
        auto row = CloudRows::TaskFileRow::of(model, std::nullopt);
        row.updated_at = changed;
        return row;
    }
    static void writeCopy(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("plan");
    }
    CloudRows::TombstoneRow deletion(const QString& table, const QUuid& id, const QDateTime& deleted = at(9))
    {
        return {.table_name = table, .record_id = id, .deleted_at = deleted};
    }

    std::unique_ptr<ModelContext> context = openBench();
    const QDateTime now = at(20);
    const QUuid taskId = QUuid::createUuid();
    TaskFile* file = nullptr;
};

TEST_F(PulledFiles, OnlyAStrictlyNewerRowRewritesTheRecord)
{
    struct Case {
        const char* name;
        QDateTime changed;
        qint64 applied;
    };
    const Case cases[] = {
        {"same millisecond", at(2), 0},
        {"a millisecond older", at(2).addMSecs(-1), 0},
        {"a millisecond newer", at(2).addMSecs(1), 1},
    };
    for (const Case& c : cases) {
        auto row = rowOf(*file, c.changed);
        row.bytes = 99;
        const CloudStore::Applied counts = CloudStore::applyPulledFiles({row}, {}, *context, now);
        EXPECT_EQ(counts.applied, c.applied) << c.name;
        EXPECT_EQ(counts.removed, 0) << c.name;
        EXPECT_EQ(file->bytes(), c.applied ? 99 : 4) << c.name;
    }
}

TEST_F(PulledFiles, ANewerNameMovesTheCopyInsideItsFolder)
{
    const QString before = TaskAttachments::location(*file).value();
    writeCopy(before);
    auto row = rowOf(*file, at(3));
    row.name = u"plan v2.txt"_s;

    CloudStore::applyPulledFiles({row}, {}, *context, now);

    EXPECT_FALSE(QFileInfo::exists(before));
    EXPECT_EQ(readAll(TaskAttachments::location(*file).value()), "plan");
}

// A name is one path component or nothing: a pulled name that climbs out of
// the record's folder never moves a copy, there or anywhere.
TEST_F(PulledFiles, ANameThatIsNoSingleComponentMovesNothing)
{
    const QString before = TaskAttachments::location(*file).value();
    writeCopy(before);
    auto row = rowOf(*file, at(3));
    row.name = u"../../escaped.txt"_s;

    EXPECT_EQ(CloudStore::applyPulledFiles({row}, {}, *context, now).applied, 1);

    EXPECT_EQ(file->name(), row.name);
    EXPECT_EQ(readAll(before), "plan");
    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::root() + u"/escaped.txt"_s));
    EXPECT_FALSE(TaskAttachments::location(*file).has_value());
}

TEST_F(PulledFiles, UnknownRowsMakeRecordsAndDeletionsTakeRecordAndFolder)
{
    const QString folder = QFileInfo(TaskAttachments::location(*file).value()).absolutePath();
    writeCopy(TaskAttachments::location(*file).value());
    const QUuid fileId = file->id();
    CloudRows::TaskFileRow fresh{.id = QUuid::createUuid(),
                                 .task_id = taskId,
                                 .name = u"new.txt"_s,
                                 .bytes = 3,
                                 .sha256 = QString(),
                                 .created_at = at(4),
                                 .updated_at = at(4)};
    auto newer = fresh;
    newer.updated_at = at(5);
    newer.bytes = 5;
    const QList<CloudRows::TombstoneRow> deletions{deletion(u"task_files"_s, fileId), deletion(u"task_files"_s, fileId),
                                                   deletion(u"tasks"_s, fresh.id),
                                                   deletion(u"task_files"_s, QUuid::createUuid())};

    const CloudStore::Applied counts = CloudStore::applyPulledFiles({fresh, newer}, deletions, *context, now);

    EXPECT_EQ(counts.applied, 2);
    EXPECT_EQ(counts.removed, 1) << "two deletions of one record count once";
    EXPECT_TRUE(file->isDeleted());
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QList<TaskFile*> left = all<TaskFile>(*context);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->id(), fresh.id);
    EXPECT_EQ(left.first()->bytes(), 5);
    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::path(*left.first()))) << "no copy is made here";
}

// The account's deletion of a record loses to a change made here after it,
// as the tables' do: the record stays and goes out again.
TEST_F(PulledFiles, ADeletionTakesOnlyAnAttachmentNotChangedAfterIt)
{
    const QString place = TaskAttachments::location(*file).value();
    writeCopy(place);
    const QUuid id = file->id();

    const CloudStore::Applied kept =
        CloudStore::applyPulledFiles({}, {deletion(u"task_files"_s, id, at(2).addSecs(-1))}, *context, now);
    EXPECT_EQ(kept.removed, 0);
    EXPECT_EQ(kept.revived, QList{id});
    EXPECT_FALSE(file->isDeleted());
    EXPECT_EQ(file->updatedAt(), now);
    EXPECT_EQ(readAll(place), "plan");

    const CloudStore::Applied taken =
        CloudStore::applyPulledFiles({}, {deletion(u"task_files"_s, id, now.addSecs(1))}, *context, now);
    EXPECT_EQ(taken.removed, 1);
    EXPECT_TRUE(file->isDeleted());
    EXPECT_FALSE(QFileInfo::exists(place));
}

// An attachment deleted here and not sent yet: its row from before the
// deletion (this computer's own last push) does not bring it back, and a
// row newer than the deletion (an edit elsewhere) does, and the deletion is
// not sent to take the newer copy out of the account.
TEST_F(PulledFiles, ARowBringsBackAnAttachmentDeletedHereOnlyWhenNewerThanTheDeletion)
{
    struct Case {
        const char* name;
        qint64 afterDeletion; // milliseconds from the deletion to the row's change
        bool back;
    };
    const Case cases[] = {{"older row", -1, false}, {"same millisecond", 0, false}, {"newer row", 1, true}};
    for (const Case& c : cases) {
        auto* deleted = context->insert(ModelObject::make<TaskFile>(taskId, u"%1.txt"_s.arg(QString::fromLatin1(c.name)),
                                                                    4, QString(), at(1)));
        // Its version is older than the deletion at 5, which is then dated 5.
        deleted->setUpdatedAt(at(1));
        ASSERT_TRUE(context->save());
        const auto row = rowOf(*deleted, at(5).addMSecs(c.afterDeletion));
        ASSERT_TRUE(TaskAttachments::remove(*deleted, *context)) << c.name;
        ASSERT_TRUE(saveBench(*context, at(5)));

        EXPECT_EQ(CloudStore::applyPulledFiles({row}, {}, *context, now).applied, c.back ? 1 : 0) << c.name;
        ASSERT_TRUE(context->save());
        const bool here = std::ranges::any_of(all<TaskFile>(*context), [&](const TaskFile* f) { return f->id() == row.id; });
        EXPECT_EQ(here, c.back) << c.name;
        const bool logged = std::ranges::any_of(all<Tombstone>(*context),
                                                [&](const Tombstone* t) { return t->recordID() == row.id; });
        EXPECT_EQ(logged, !c.back) << c.name;
    }
}

} // namespace
