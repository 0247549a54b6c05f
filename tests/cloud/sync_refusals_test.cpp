#include "cloud/migration_refusal.h"
#include "cloud/upsert_body.h"
#include "cloud/cloud_rows.h"
#include "support/log_lines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using CloudStore::Problem;

namespace {

// A refusal as the row service writes it, with a details field that quotes
// the refused row.
QString serviceRefusal(const QString& code, const QString& message)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{u"code"_s, code},
                                                       {u"details"_s, u"Failing row contains (secret plans)"_s},
                                                       {u"hint"_s, QJsonValue()},
                                                       {u"message"_s, message}})
                                 .toJson(QJsonDocument::Compact));
}

struct RefusalCase {
    const char* name;
    int status;
    std::optional<QString> message;
    // None: the refusal stays as it came.
    std::optional<Problem> problem;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class ClassifyingRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(ClassifyingRefusals, MissingMigrationsBecomeProblemsAndTheRestPassUnchanged)
{
    const LogLines log;
    const SupabaseError refusal = SupabaseError::rejection(GetParam().status, GetParam().message);
    const CloudStore::SyncError classified = CloudStore::classify(CloudStore::SyncError{refusal});
    if (!GetParam().problem) {
        ASSERT_TRUE(classified.backend());
        EXPECT_EQ(classified.backend()->status, refusal.status);
        EXPECT_EQ(classified.backend()->message, refusal.message);
        EXPECT_TRUE(LogLines::lines().isEmpty());
        return;
    }
    ASSERT_TRUE(classified.problem());
    EXPECT_EQ(*classified.problem(), *GetParam().problem);
    ASSERT_EQ(LogLines::lines().size(), 1);
    EXPECT_TRUE(LogLines::lines().first().startsWith(u"Refused as a missing migration (%1): "_s.arg(refusal.status)));
    // The log keeps what the database said, never the row it refused.
    EXPECT_FALSE(LogLines::lines().first().contains(u"secret plans"_s)) << LogLines::lines().first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ClassifyingRefusals,
    testing::Values(
        RefusalCase{"UnknownColumn", 400,
                    serviceRefusal(u"PGRST204"_s, u"Could not find the 'received_at' column of 'projects' in the schema cache"_s),
                    Problem::needsMigration(u"projects.received_at"_s)},
        RefusalCase{"UnknownTableDropsItsSchema", 404,
                    serviceRefusal(u"PGRST205"_s, u"Could not find the table 'a_schema.time_sessions' in the schema cache"_s),
                    Problem::needsMigration(u"time_sessions"_s)},
        RefusalCase{"UndefinedColumn", 400, serviceRefusal(u"42703"_s, u"column tasks.next_kind does not exist"_s),
                    Problem::needsMigration(u"tasks.next_kind"_s)},
        RefusalCase{"MarkerWithoutAName", 400, u"notes are off"_s, Problem::needsMigration()},
        RefusalCase{"OtherStatus", 500, serviceRefusal(u"PGRST204"_s, u"column tasks.next_kind does not exist"_s),
                    std::nullopt},
        RefusalCase{"Conflict", 409, u"sort_index"_s, std::nullopt},
        RefusalCase{"NoMarker", 400, u"bad request"_s, std::nullopt},
        RefusalCase{"NoMessage", 400, std::nullopt, std::nullopt},
        RefusalCase{"MarkersAreCaseSensitive", 400, u"RECEIVED_AT is wrong"_s, std::nullopt}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(SyncProblem, TextsSayWhatToDo)
{
    const QString apply = u"Run the files in Supabase/ it hasn't had in the SQL editor, then sync again."_s;
    EXPECT_EQ(Problem::needsMigration(u"tasks.sort_index"_s).errorDescription(),
              u"The database has no tasks.sort_index, which this build needs. "_s + apply);
    EXPECT_EQ(Problem::needsMigration().errorDescription(), u"The database is behind this build. "_s + apply);
    EXPECT_EQ(Problem::brokenTrigger(u"tasks"_s).errorDescription(),
              u"The database refuses every change to tasks because of a fault in its sync trigger. "_s + apply);
    EXPECT_EQ(Problem::anotherAccount().errorDescription(),
              u"This computer's bench was synced as another account, so nothing was copied."_s);
}

TEST(SyncProblem, TriggerFaultsAreReadPlainOrInsideJson)
{
    EXPECT_TRUE(CloudStore::namesTriggerFault(u"record \"new\" has no field \"sort_index\""_s));
    EXPECT_TRUE(CloudStore::namesTriggerFault(serviceRefusal(u"42703"_s, u"record \"old\" has no field \"x\""_s)));
    EXPECT_FALSE(CloudStore::namesTriggerFault(u"the row has no field x"_s));
}

TEST(UpsertBody, EveryRowCarriesTheKeysOfTheWholeRequest)
{
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5, 60), Qt::UTC);
    CloudRows::ProjectRow done{.id = QUuid::createUuid(), .name = u"a/b"_s, .created_at = when, .completed_at = when,
                               .updated_at = when};
    CloudRows::ProjectRow open = done;
    open.completed_at.reset();
    const QByteArray body = CloudStore::upsertBody(QList{done, open});
    // Slashes go as they are.
    EXPECT_TRUE(body.contains("\"a/b\"")) << body.toStdString();
    EXPECT_TRUE(body.contains("\"2026-01-02T03:04:05.060Z\"")) << body.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(body).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().keys(), rows[1].toObject().keys());
    EXPECT_TRUE(rows[1].toObject().value(u"completed_at"_s).isNull());
    // A column a change can clear goes as null even when no row carries it,
    // lest the account keep its old value; any other key stays out.
    EXPECT_TRUE(rows[0].toObject().value(u"source"_s).isNull());
    EXPECT_FALSE(rows[0].toObject().contains(u"user_id"_s));
    EXPECT_EQ(CloudStore::upsertBody(QList<CloudRows::ProjectRow>{}), "[]");

    // A body large enough to be written in parts is the same array, every
    // row in order, each with the keys that only the last row carries.
    QList<CloudRows::ProjectRow> many(4001, open);
    for (qsizetype i = 0; i < many.size(); ++i)
        many[i].name = QString::number(i);
    many.last() = done;
    const QJsonArray manyRows = QJsonDocument::fromJson(CloudStore::upsertBody(many)).array();
    ASSERT_EQ(manyRows.size(), many.size());
    for (qsizetype i = 0; i < manyRows.size(); ++i) {
        ASSERT_EQ(manyRows[i].toObject().keys(), manyRows.last().toObject().keys()) << i;
        ASSERT_EQ(manyRows[i].toObject().value(u"name"_s).toString(), many[i].name) << i;
    }
}

} // namespace
