#include "model/bench_fixture.h"

#include "cloud/pulled_files.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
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
    CloudRows::TombstoneRow deletion(const QString& table, const QUuid& id)
    {
        return {.table_name = table, .record_id = id, .deleted_at = at(9)};
    }

    std::unique_ptr<ModelContext> context = openBench();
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
        const auto counts = CloudStore::applyPulledFiles({row}, {}, *context);
        EXPECT_EQ(counts, (std::pair<qint64, qint64>(c.applied, 0))) << c.name;
        EXPECT_EQ(file->bytes(), c.applied ? 99 : 4) << c.name;
    }
}

TEST_F(PulledFiles, ANewerNameMovesTheCopyInsideItsFolder)
{
    const QString before = TaskAttachments::location(*file).value();
    writeCopy(before);
    auto row = rowOf(*file, at(3));
    row.name = u"plan v2.txt"_s;

    CloudStore::applyPulledFiles({row}, {}, *context);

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

    EXPECT_EQ(CloudStore::applyPulledFiles({row}, {}, *context).first, 1);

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

    const auto counts = CloudStore::applyPulledFiles({fresh, newer}, deletions, *context);

    EXPECT_EQ(counts, (std::pair<qint64, qint64>(2, 1))) << "two deletions of one record count once";
    EXPECT_TRUE(file->isDeleted());
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QList<TaskFile*> left = all<TaskFile>(*context);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first()->id(), fresh.id);
    EXPECT_EQ(left.first()->bytes(), 5);
    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::path(*left.first()))) << "no copy is made here";
}

} // namespace
