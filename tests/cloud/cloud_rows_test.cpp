#include "account/tavrin_client.h"
#include "cloud/batch.h"
#include "platform/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The page reader takes these rows as they are.
static_assert(ReplyRecord<CloudRows::TaskRow> && ReplyRecord<CloudRows::TombstoneRow> &&
              ReplyRecord<CloudRows::Receipt> && ReplyRecord<CloudRows::SettingsRow>);

QJsonValue wireJson(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).array();
}

// A list of one table's rows read from JSON text, or what the user is told.
template <typename Row> std::expected<QList<Row>, QString> wireRows(const QByteArray& text)
{
    auto rows = CloudRows::readRows<Row>(wireJson(text), QLatin1StringView(Row::table));
    if (!rows)
        return std::unexpected(rows.error().message());
    return std::move(*rows);
}

template <typename Row> QByteArray wireBytes(const Row& row)
{
    return JsonWriter::write(row.toJson(), {.slashes = JsonWriter::Slashes::Plain}).value();
}

const QByteArray taskRowText =
    R"({"id":"6f1c2d3e-0000-4000-8000-000000000001","title":"Ship","note":"","board_column":"doing",)"
    R"("priority":"high","sort_index":2.5,"is_unseen":false,"created_at":"2024-01-02T00:00:00.000Z",)"
    R"("updated_at":"2024-01-02T00:00:00.500Z")";

// The task row above with `extra` members added or replacing its own.
QByteArray taskRowWith(const QByteArray& extra)
{
    QJsonObject object = QJsonDocument::fromJson(taskRowText + "}").object();
    const QJsonObject more = QJsonDocument::fromJson("{" + extra + "}").object();
    for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
    return "[" + QJsonDocument(object).toJson(QJsonDocument::Compact) + "]";
}

QByteArray taskRowWithout(const char* key)
{
    QJsonObject object = QJsonDocument::fromJson(taskRowText + "}").object();
    object.remove(QLatin1StringView(key));
    return "[" + QJsonDocument(object).toJson(QJsonDocument::Compact) + "]";
}

TEST(CloudRows, WritesDatesInUtcToTheMillisecondAndReadsAnyZone)
{
    const QDateTime halfPast = QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0, 500), Qt::UTC);
    CloudRows::TombstoneRow row{
        .user_id = std::nullopt, .table_name = u"tasks"_s, .record_id = QUuid::createUuid(), .deleted_at = halfPast};
    EXPECT_EQ(row.toJson().value("deleted_at"_L1).toString(), u"2024-01-02T00:00:00.500Z"_s);

    const std::pair<const char*, QDateTime> readings[] = {
        {"2024-01-02T00:00:00.500Z", halfPast},
        {"2024-01-02T01:00:00.500+01:00", halfPast},
        {"2024-01-01T19:00:00.5-05:00", halfPast},
        {"2024-01-02T05:30:00.500123+05:30", halfPast},
        {"2024-01-02T00:00:00Z", halfPast.addMSecs(-500)},
    };
    for (const auto& [text, instant] : readings) {
        const auto rows = wireRows<CloudRows::TaskRow>(taskRowWith(R"("due":")" + QByteArray(text) + "\""));
        ASSERT_TRUE(rows) << text << ": " << rows.error().toStdString();
        EXPECT_EQ(rows->first().due, instant) << text;
        EXPECT_EQ(rows->first().due->timeSpec(), Qt::UTC) << text;
    }
    // Written and read back, a date keeps its millisecond.
    const QDateTime odd = QDateTime(QDate(2031, 7, 9), QTime(23, 59, 59, 7), Qt::UTC);
    row.deleted_at = odd;
    const auto back = CloudRows::TombstoneRow::read(row.toJson(), {});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->deleted_at, odd);
}

TEST(CloudRows, AbsentOptionalColumnsAreLeftOutNeverWrittenAsNull)
{
    const CloudRows::ProjectRow row{.id = QUuid::createUuid(),
                                    .user_id = std::nullopt,
                                    .category_id = std::nullopt,
                                    .name = u"Kiln"_s,
                                    .stage = u"idea"_s,
                                    .detail = {},
                                    .closing_note = {},
                                    .is_unseen = true,
                                    .created_at = QDateTime::currentDateTimeUtc(),
                                    .completed_at = std::nullopt,
                                    .updated_at = QDateTime::currentDateTimeUtc(),
                                    .files_upgrades = std::nullopt,
                                    .source = std::nullopt,
                                    .sort_index = std::nullopt};
    const QJsonObject object = row.toJson();
    for (const char* key : {"user_id", "category_id", "completed_at", "files_upgrades", "source", "sort_index"})
        EXPECT_FALSE(object.contains(QLatin1StringView(key))) << key;
    EXPECT_EQ(object.keys().size(), 8);
    EXPECT_TRUE(object.value("detail"_L1).isString());
    // Ids go out in upper case.
    EXPECT_EQ(object.value("id"_L1).toString(), object.value("id"_L1).toString().toUpper());
}

TEST(CloudRows, MissingAndNullOptionalColumnsReadAsAbsentAndUnknownColumnsAreIgnored)
{
    const auto plain = wireRows<CloudRows::TaskRow>(taskRowWith({}));
    ASSERT_TRUE(plain) << plain.error().toStdString();
    EXPECT_FALSE(plain->first().next_kind || plain->first().project_id || plain->first().due);

    const auto nulls = wireRows<CloudRows::TaskRow>(
        taskRowWith(R"("next_kind":null,"project_id":null,"due":null,"repeats_every":null,"user_id":null)"));
    ASSERT_TRUE(nulls) << nulls.error().toStdString();
    EXPECT_EQ(*nulls, *plain);

    const auto extra = wireRows<CloudRows::TaskRow>(
        taskRowWith(R"("received_at":"2024-01-02T00:00:01.123456+00:00","colour":{"r":1},"tags":[1,2],"id_2":null)"));
    ASSERT_TRUE(extra) << extra.error().toStdString();
    EXPECT_EQ(*extra, *plain);

    // Ids read in either case.
    const auto lower =
        wireRows<CloudRows::TaskRow>(taskRowWith(R"("project_id":"abcdef01-2345-4678-89ab-cdef01234567")"));
    ASSERT_TRUE(lower) << lower.error().toStdString();
    EXPECT_EQ(lower->first().project_id, QUuid::fromString(u"ABCDEF01-2345-4678-89AB-CDEF01234567"_s));
}

TEST(CloudRows, HugeTextsTravelWhole)
{
    const QString huge = QString(4 * 1024 * 1024, u'ß') + u"/\u2028\"\\"_s;
    auto rows = wireRows<CloudRows::TaskRow>(taskRowWith({}));
    ASSERT_TRUE(rows);
    CloudRows::TaskRow row = rows->first();
    row.note = huge;
    const QByteArray bytes = wireBytes(row);
    EXPECT_FALSE(bytes.contains("\\/")) << "rows go out with slashes as they are";
    const auto back = wireRows<CloudRows::TaskRow>("[" + bytes + "]");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first().note, huge);
}

struct HostileRow {
    const char* what;
    QByteArray json;
    QString told;
};

TEST(CloudRows, AHostileRowIsRefusedWholeNamingTheTableRowAndColumn)
{
    const HostileRow cases[] = {
        {"a missing required column", taskRowWithout("board_column"),
         u"tasks, row 0: column board_column is missing"_s},
        {"null where a value is required", taskRowWith(R"("title":null)"),
         u"tasks, row 0: column title is not what this build expects"_s},
        {"a number given as text", taskRowWith(R"("sort_index":"2.5")"),
         u"tasks, row 0: column sort_index is not what this build expects"_s},
        {"a flag given as a number", taskRowWith(R"("is_unseen":0)"),
         u"tasks, row 0: column is_unseen is not what this build expects"_s},
        {"an integer with a fraction", taskRowWith(R"("repeats_every":1.5)"),
         u"tasks, row 0: column repeats_every is not what this build expects"_s},
        {"an integer beyond 64 bits", taskRowWith(R"("repeats_every":1e30)"),
         u"tasks, row 0: column repeats_every is not what this build expects"_s},
        {"a date given as a number", taskRowWith(R"("created_at":1704153600)"),
         u"tasks, row 0: column created_at is not what this build expects"_s},
        {"a bare calendar date", taskRowWith(R"("due":"2024-01-02")"),
         u"tasks, row 0: Not a date: 2024-01-02 (column due)"_s},
        {"a date without its zone", taskRowWith(R"("due":"2024-01-02T00:00:00")"),
         u"tasks, row 0: Not a date: 2024-01-02T00:00:00 (column due)"_s},
        {"an hour that does not exist", taskRowWith(R"("due":"2024-01-02T25:00:00Z")"),
         u"tasks, row 0: Not a date: 2024-01-02T25:00:00Z (column due)"_s},
        {"an id that is no UUID", taskRowWith(R"("id":"42")"), u"tasks, row 0: Not an identifier: 42 (column id)"_s},
        {"an id in braces", taskRowWith(R"("project_id":"{6f1c2d3e-0000-4000-8000-000000000001}")"),
         u"tasks, row 0: Not an identifier: {6f1c2d3e-0000-4000-8000-000000000001} (column project_id)"_s},
        {"an id with stray letters", taskRowWith(R"("user_id":"6f1c2d3e-0000-4000-8000-00000000000g")"),
         u"tasks, row 0: Not an identifier: 6f1c2d3e-0000-4000-8000-00000000000g (column user_id)"_s},
        {"an object instead of a row", R"([[]])", u"tasks, row 0: a value is not what this build expects"_s},
        {"a good row followed by a broken one", "[" + taskRowText + "}," + taskRowText + R"(,"note":7}])",
         u"tasks, row 1: column note is not what this build expects"_s},
    };
    for (const HostileRow& test : cases) {
        const auto rows = wireRows<CloudRows::TaskRow>(test.json);
        ASSERT_FALSE(rows) << test.what;
        EXPECT_EQ(rows.error(), test.told) << test.what;
    }
}

TEST(CloudRows, ListsAndNotesAreCheckedElementByElement)
{
    const QByteArray review =
        R"([{"id":"6f1c2d3e-0000-4000-8000-000000000002","pull_request_node_id":"PR_1","head_ref_oid":"abc",)"
        R"("read_file_ids":[],"ticked_items":[],"updated_at":"2024-01-02T00:00:00Z")";
    const HostileRow cases[] = {
        {"a list element of another type", review + R"(,"read_file_ids":["a",3]}])",
         u"reviews, row 0: column read_file_ids is not what this build expects"_s},
        {"a list given as text", review + R"(,"ticked_items":"a"}])",
         u"reviews, row 0: column ticked_items is not what this build expects"_s},
        {"a note without its path", review + R"(,"notes":[{"id":"6f1c2d3e-0000-4000-8000-000000000003","text":"x"}]}])",
         u"reviews, row 0: column notes is not what this build expects"_s},
    };
    for (const HostileRow& test : cases) {
        const auto rows = wireRows<CloudRows::ReviewRow>(test.json);
        ASSERT_FALSE(rows) << test.what;
        EXPECT_EQ(rows.error(), test.told) << test.what;
    }
    const auto nullNotes = wireRows<CloudRows::ReviewRow>(review + R"(,"notes":null}])");
    ASSERT_TRUE(nullNotes) << nullNotes.error().toStdString();
    EXPECT_FALSE(nullNotes->first().notes);
    const auto someNotes = wireRows<CloudRows::ReviewRow>(
        review + R"(,"notes":[{"id":"6f1c2d3e-0000-4000-8000-000000000003","path":"a.c","line":null,"text":"x"}]}])");
    ASSERT_TRUE(someNotes) << someNotes.error().toStdString();
    ASSERT_EQ(someNotes->first().notes->size(), 1);
    EXPECT_FALSE(someNotes->first().notes->first().line);
}

TEST(CloudRows, ARunningSessionHasNoEndAndTombstonesAndSettingsNeedNoId)
{
    const auto sessions = wireRows<CloudRows::TimeSessionRow>(
        R"([{"id":"6f1c2d3e-0000-4000-8000-000000000004","started_at":"2024-01-02T00:00:00Z","updated_at":"2024-01-02T00:00:00Z"}])");
    ASSERT_TRUE(sessions) << sessions.error().toStdString();
    EXPECT_FALSE(sessions->first().ended_at);
    EXPECT_FALSE(sessions->first().entry_id);

    const auto tombstones = wireRows<CloudRows::TombstoneRow>(
        R"([{"table_name":"tasks","record_id":"6f1c2d3e-0000-4000-8000-000000000005","deleted_at":"2024-01-02T00:00:00Z"}])");
    ASSERT_TRUE(tombstones) << tombstones.error().toStdString();
    EXPECT_FALSE(tombstones->first().toJson().contains("id"_L1));
    EXPECT_EQ(
        wireRows<CloudRows::TombstoneRow>(R"([{"table_name":"tasks","deleted_at":"2024-01-02T00:00:00Z"}])").error(),
        u"tombstones, row 0: column record_id is missing"_s);

    const QByteArray settings =
        R"([{"merge_method":"squash","cooling_hours":24,"branch_prefix":"fix","updated_at":"2024-01-02T00:00:00Z"}])";
    const auto first = wireRows<CloudRows::SettingsRow>(settings);
    ASSERT_TRUE(first) << first.error().toStdString();
    CloudRows::SettingsRow later = first->first();
    later.updated_at = later.updated_at.addMSecs(1);
    EXPECT_NE(later, first->first());
}

TEST(CloudRows, AReceiptTakesTheIdElseTheRecordIdAndKeepsTheReceivedTimeAsWritten)
{
    struct Case {
        const char* json;
        std::optional<QString> key;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {R"({"id":"a","record_id":"b","received_at":"2024-01-02T00:00:00.123456+00:00"})", u"a"_s,
         u"2024-01-02T00:00:00.123456+00:00"_s},
        {R"({"id":null,"record_id":"b"})", u"b"_s, std::nullopt},
        {R"({"name":"x"})", std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        const auto receipt = CloudRows::Receipt::read(QJsonDocument::fromJson(test.json).object(), {});
        ASSERT_TRUE(receipt) << test.json;
        EXPECT_EQ(receipt->key, test.key) << test.json;
        EXPECT_EQ(receipt->text, test.text) << test.json;
    }
    EXPECT_FALSE(CloudRows::Receipt::read(QJsonDocument::fromJson(R"({"id":7})").object(), {}));
}

TEST(CloudRows, ABatchWritesAllNineListsAndNeedsThemAllToRead)
{
    const QJsonObject empty = CloudRows::Batch().toJson();
    EXPECT_EQ(empty.keys(), (QStringList{u"categories"_s, u"plannedDays"_s, u"projects"_s, u"remotes"_s, u"reviews"_s,
                                         u"tasks"_s, u"timeEntries"_s, u"timeSessions"_s, u"tombstones"_s}));
    for (const QJsonValue& list : empty)
        EXPECT_EQ(list, QJsonValue(QJsonArray()));
    const auto back = CloudRows::Batch::read(empty);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, CloudRows::Batch());

    QJsonObject withoutTombstones = empty;
    withoutTombstones.remove("tombstones"_L1);
    EXPECT_EQ(CloudRows::Batch::read(withoutTombstones).error().message(), u"batch: column tombstones is missing"_s);

    QJsonObject brokenTask = empty;
    brokenTask.insert("tasks"_L1, wireJson(taskRowWith(R"("priority":null)")));
    EXPECT_EQ(CloudRows::Batch::read(brokenTask).error().message(),
              u"tasks, row 0: column priority is not what this build expects"_s);

    QJsonObject notAList = empty;
    notAList.insert("plannedDays"_L1, QJsonObject());
    EXPECT_EQ(CloudRows::Batch::read(notAList).error().message(),
              u"planned_days: a value is not what this build expects"_s);
}

} // namespace

namespace {

TEST(CloudRows, ARowHoldingANumberThatIsNotFiniteIsNotWritten)
{
    auto rows = wireRows<CloudRows::TaskRow>(taskRowWith({}));
    ASSERT_TRUE(rows);
    for (const double number : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        CloudRows::TaskRow row = rows->first();
        row.sort_index = number;
        EXPECT_FALSE(JsonWriter::write(row.toJson(), {.slashes = JsonWriter::Slashes::Plain})) << number;
    }
}

} // namespace
