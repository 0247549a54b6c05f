#include "model/bench_fixture.h"

#include "cloud/bench_file.h"
#include "cloud/whole_bench.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/planned_day.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "model/tombstone.h"
#include "platform/calendar.h"
#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class BenchFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto* category = context->insert(ModelObject::make<Category>(u"Work/Home"_s, 1, 2, Category::GitHubLinks::yes));
        project = context->insert(
            ModelObject::make<Project>(u"Kiln"_s, category, Stage::building, u"a/b"_s, at(1), std::nullopt, QString()));
        task = context->insert(ModelObject::make<ProjectTask>(
            u"Glaze"_s, u"Two coats"_s, TaskColumn::todo, Priority::high, NextKind::doIt, std::nullopt, at(1), 1.0));
        task->setProject(project);
        auto* planned = context->insert(ModelObject::make<PlannedDay>(at(6), Calendar::current(), 1.5));
        planned->setTask(task);
        auto* entry = context->insert(ModelObject::make<TimeEntry>(project, u"Firing"_s, at(1)));
        context->insert(ModelObject::make<TimeSession>(at(2), at(3)))->setEntry(entry);
        ASSERT_TRUE(saveBench(*context, at(5)));
    }

    QJsonObject exported()
    {
        return QJsonDocument::fromJson(BenchFile::encode(CloudStore::allRows(*context), exportedAt)).object();
    }
    static QByteArray bytesOf(const QJsonObject& object) { return JsonWriter::write(object).value(); }

    std::unique_ptr<ModelContext> context = openBench();
    const QDateTime exportedAt = at(7).addMSecs(250);
    Project* project = nullptr;
    ProjectTask* task = nullptr;
};

TEST_F(BenchFileTest, TheExportReadsBackAsTheBenchsRows)
{
    const QByteArray bytes = BenchFile::encode(CloudStore::allRows(*context), exportedAt);

    EXPECT_TRUE(bytes.startsWith("{\n  \"bench\""));
    const qsizetype exported = bytes.indexOf("\"exportedAt\" : \"2026-03-07T12:00:00.250Z\"");
    EXPECT_GT(exported, 0);
    EXPECT_GT(bytes.indexOf("\"format\" : \"tavrin-bench\""), exported);
    EXPECT_GT(bytes.indexOf("\"version\" : 1"), bytes.indexOf("\"format\""));
    EXPECT_TRUE(bytes.contains("Work/Home")) << "slashes plain";
    const auto document = BenchFile::decode(bytes);
    ASSERT_TRUE(document) << qPrintable(document.error().message());
    EXPECT_EQ(document->bench, CloudStore::allRows(*context));
    EXPECT_EQ(document->exportedAt, exportedAt);
    EXPECT_TRUE(document->bench.tombstones.isEmpty());
    EXPECT_EQ(BenchFile::proposedName(QDate(2025, 3, 1)), u"Tavrin Bench 2025-03-01.json"_s);
}

TEST_F(BenchFileTest, AFileThatIsCutShortNewerOrHostileIsRefusedWithItsReason)
{
    const QJsonObject good = exported();
    auto with = [&good](const QString& key, const QJsonValue& value) {
        QJsonObject changed = good;
        if (value.isUndefined())
            changed.remove(key);
        else
            changed.insert(key, value);
        return bytesOf(changed);
    };
    auto withTask = [&good, &with](const QString& key, const QJsonValue& value) {
        QJsonObject bench = good.value("bench"_L1).toObject();
        QJsonArray tasks = bench.value("tasks"_L1).toArray();
        QJsonObject first = tasks.at(0).toObject();
        first.insert(key, value);
        tasks.append(first);
        tasks.removeFirst();
        bench.insert("tasks"_L1, tasks);
        return with(u"bench"_s, bench);
    };
    auto twiceListed = [&good, &with] {
        QJsonObject bench = good.value("bench"_L1).toObject();
        QJsonArray tasks = bench.value("tasks"_L1).toArray();
        tasks.append(tasks.at(0));
        bench.insert("tasks"_L1, tasks);
        return with(u"bench"_s, bench);
    };
    const QByteArray whole = bytesOf(good);
    using Kind = BenchFile::Problem::Kind;
    struct Case {
        const char* name;
        QByteArray bytes;
        Kind kind;
    };
    const Case cases[] = {
        {"cut short", whole.left(whole.size() / 2), Kind::notABench},
        {"empty", QByteArray(), Kind::notABench},
        {"a list", "[]", Kind::notABench},
        {"format in other letter case", with(u"format"_s, u"Tavrin-Bench"_s), Kind::notABench},
        {"no format", with(u"format"_s, QJsonValue::Undefined), Kind::notABench},
        {"no exportedAt", with(u"exportedAt"_s, QJsonValue::Undefined), Kind::notABench},
        {"a bare date", with(u"exportedAt"_s, u"2025-03-01"_s), Kind::notABench},
        {"version as text", with(u"version"_s, u"1"_s), Kind::notABench},
        {"version not whole", with(u"version"_s, 1.5), Kind::notABench},
        {"a newer version", with(u"version"_s, 2), Kind::newerVersion},
        // Past what a 64-bit integer holds: still a whole number, and newer.
        {"a version past every integer", with(u"version"_s, 1e300), Kind::newerVersion},
        {"a version just past 64 bits", with(u"version"_s, 9.3e18), Kind::newerVersion},
        {"a version far below one", with(u"version"_s, -1e300), Kind::notABench},
        {"no bench", with(u"bench"_s, QJsonValue::Undefined), Kind::notABench},
        {"a title of the wrong type", withTask(u"title"_s, 12), Kind::notABench},
        {"an id that is no id", withTask(u"id"_s, u"../../etc"_s), Kind::notABench},
        {"a huge text", withTask(u"note"_s, QString(BenchFile::longestText + 1, u'x')), Kind::tooLarge},
        {"one task listed twice", twiceListed(), Kind::repeatedId},
    };
    for (const Case& c : cases) {
        const auto read = BenchFile::decode(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().kind, c.kind) << c.name << ": " << qPrintable(read.error().message());
    }
    const QString newer = BenchFile::decode(with(u"version"_s, 1e300)).error().message();
    EXPECT_TRUE(newer.endsWith(u" It is of version 1e+300; this Tavrin reads version 1."_s)) << qPrintable(newer);
    EXPECT_EQ(BenchFile::Problem{}.message(), u"That file is not a Tavrin bench export."_s);
    EXPECT_TRUE(BenchFile::decode(with(u"exportedAt"_s, u"2025-03-01T09:30:00Z"_s))) << "no fraction is fine";
}

// Deletion rows in a file would delete here whatever they name; a file from
// anywhere must not be able to empty a bench, so they are left out.
TEST_F(BenchFileTest, TheRowsToApplyCarryNoDeletions)
{
    auto document = BenchFile::decode(BenchFile::encode(CloudStore::allRows(*context), exportedAt));
    ASSERT_TRUE(document);
    document->bench.tombstones.append(
        CloudRows::TombstoneRow{.table_name = u"tasks"_s, .record_id = task->id(), .deleted_at = at(9)});
    document->bench.tombstones.append(
        CloudRows::TombstoneRow{.table_name = u"projects"_s, .record_id = project->id(), .deleted_at = at(9)});

    EXPECT_TRUE(BenchFile::rowsToApply(*document, *context, {}).tombstones.isEmpty());
}

// A task deleted here, or in the account, comes back under a new id; the
// rows that named it follow.
TEST_F(BenchFileTest, RowsDeletedHereOrInTheAccountComeBackUnderNewIds)
{
    const auto document = BenchFile::decode(BenchFile::encode(CloudStore::allRows(*context), exportedAt));
    ASSERT_TRUE(document);
    const QUuid taskId = task->id();
    const QUuid projectId = project->id();
    context->remove(task);
    ASSERT_TRUE(saveBench(*context, at(8)));

    const CloudRows::Batch rows =
        BenchFile::rowsToApply(*document, *context, {.deleted = {projectId}, .held = std::nullopt});

    ASSERT_EQ(rows.tasks.size(), 1);
    EXPECT_NE(rows.tasks.first().id, taskId);
    ASSERT_EQ(rows.plannedDays.size(), 1);
    EXPECT_EQ(rows.plannedDays.first().task_id, rows.tasks.first().id);
    EXPECT_NE(rows.projects.first().id, projectId);
    EXPECT_EQ(rows.tasks.first().project_id, rows.projects.first().id);
    EXPECT_EQ(rows.timeEntries.first().project_id, rows.projects.first().id);
    EXPECT_EQ(rows.categories, document->bench.categories) << "nothing else changes";
}

TEST_F(BenchFileTest, ABenchExportedAndBroughtIntoAnEmptyStoreHasTheSameRows)
{
    const auto document = BenchFile::decode(BenchFile::encode(CloudStore::allRows(*context), exportedAt));
    ASSERT_TRUE(document);
    auto empty = openBench();

    const auto brought = BenchFile::bringIn(*document, *empty, {}, at(20));

    ASSERT_TRUE(brought) << qPrintable(brought.error().message());
    EXPECT_EQ(*brought, 6);
    EXPECT_EQ(CloudStore::allRows(*empty), CloudStore::allRows(*context));
    EXPECT_FALSE(empty->hasChanges());
    EXPECT_TRUE(all<Tombstone>(*empty).isEmpty());
    EXPECT_EQ(BenchFile::bringIn(*document, *empty, {}, at(21)), 0) << "every row ties with its copy";
}

// A file that names deletions deletes nothing: what it lists is brought in,
// and what it deletes stays.
TEST_F(BenchFileTest, DeletionRowsInAFileDeleteNothing)
{
    auto document = BenchFile::decode(BenchFile::encode(CloudStore::allRows(*context), exportedAt));
    ASSERT_TRUE(document);
    document->bench.tombstones.append(
        CloudRows::TombstoneRow{.table_name = u"projects"_s, .record_id = project->id(), .deleted_at = at(30)});

    ASSERT_TRUE(BenchFile::bringIn(*document, *context, {}, at(20)));

    EXPECT_FALSE(project->isDeleted());
    EXPECT_FALSE(task->isDeleted());
}

} // namespace
