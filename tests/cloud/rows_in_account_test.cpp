#include "account/account_fixture.h"

#include "cloud/batch.h"

using namespace Qt::StringLiterals;

namespace {

// The synced tables of the stand-in backend hold every row as the account's
// row tables do: written through the row-table routes and read back with the
// app's own paged read, each row comes back as it went, with the account's
// user filled in.
class RowsInAccount : public SignedInAccount {
protected:
    template <typename Row> void expectRoundTrip(const Row& row, const QString& order)
    {
        const auto written = run<void>([&](TavrinClient& client, QObject* context, auto done) {
            client.writeRows("POST", QString::fromLatin1(Row::table), std::nullopt, row.toJson(), context, done);
        });
        ASSERT_TRUE(written) << Row::table << ": " << written.error().errorDescription().toStdString();
        const auto token = bearer(*auth);
        ASSERT_TRUE(token);
        const auto read = run<QList<Row>>([&](TavrinClient& client, QObject* context, auto done) {
            client.fetchAll<Row>(QString::fromLatin1(Row::table), order, *token, context, done);
        });
        ASSERT_TRUE(read) << Row::table << ": " << read.error().errorDescription().toStdString();
        ASSERT_EQ(read->size(), 1) << Row::table;
        EXPECT_EQ(read->first(), row) << Row::table;
        // The backend stamps its receipt on every row it takes in; the
        // settings row alone has no key column.
        const auto receipts = run<QList<CloudRows::Receipt>>([&](TavrinClient& client, QObject* context, auto done) {
            client.fetchAll<CloudRows::Receipt>(QString::fromLatin1(Row::table), order, *token, context, done);
        });
        ASSERT_TRUE(receipts);
        EXPECT_TRUE(receipts->first().text) << Row::table;
        EXPECT_EQ(receipts->first().key.has_value(), order != u"user_id"_s) << Row::table;
    }

    QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
};

TEST_F(RowsInAccount, EverySyncedTableKeepsItsRowsAsTheyWereWritten)
{
    const QUuid parent = QUuid::createUuid();
    expectRoundTrip(CloudRows::CategoryRow{.id = parent,
                                           .user_id = account,
                                           .name = u"Work"_s,
                                           .hue_index = 4,
                                           .sort_index = 9'000'000'000,
                                           .links_to_github = true,
                                           .updated_at = when},
                    u"id"_s);
    expectRoundTrip(CloudRows::ProjectRow{.id = QUuid::createUuid(),
                                          .user_id = account,
                                          .category_id = parent,
                                          .name = u"Kiln"_s,
                                          .stage = u"ongoing"_s,
                                          .detail = u"a/b \"c\""_s,
                                          .closing_note = {},
                                          .is_unseen = true,
                                          .created_at = when,
                                          .completed_at = when.addDays(2),
                                          .updated_at = when.addMSecs(1),
                                          .files_upgrades = false,
                                          .source = u"mcp"_s,
                                          .sort_index = 0.1},
                    u"id"_s);
    expectRoundTrip(CloudRows::TaskRow{.id = QUuid::createUuid(),
                                       .user_id = account,
                                       .project_id = QUuid::createUuid(),
                                       .title = u"Glaze ✓"_s,
                                       .note = u"line\nline"_s,
                                       .board_column = u"done"_s,
                                       .priority = u"low"_s,
                                       .next_kind = u"dated"_s,
                                       .sort_index = -2.5,
                                       .is_unseen = false,
                                       .issue_ref = u"#4"_s,
                                       .branch_name = std::nullopt,
                                       .upgrade_key = std::nullopt,
                                       .source = std::nullopt,
                                       .repeats_every = 14,
                                       .due = when.addDays(9),
                                       .planned_for = std::nullopt,
                                       .planned_index = std::nullopt,
                                       .created_at = when,
                                       .updated_at = when},
                    u"id"_s);
    expectRoundTrip(CloudRows::RemoteRow{.id = QUuid::createUuid(),
                                         .user_id = account,
                                         .project_id = std::nullopt,
                                         .owner = u"octo"_s,
                                         .repo = u"kiln"_s,
                                         .node_id = u"R_1"_s,
                                         .provider = u"github"_s,
                                         .imported_issue_ids = {u"I_1"_s, u"I_1"_s},
                                         .review_checklist = {},
                                         .cached_default_branch = u"main"_s,
                                         .updated_at = when},
                    u"id"_s);
    expectRoundTrip(CloudRows::ReviewRow{.id = QUuid::createUuid(),
                                         .user_id = account,
                                         .project_id = parent,
                                         .pull_request_node_id = u"PR_1"_s,
                                         .head_ref_oid = u"abc"_s,
                                         .read_file_ids = {u"a.c"_s},
                                         .ticked_items = {},
                                         .carried_from_oid = {},
                                         .completed_at = {},
                                         .updated_at = when,
                                         .notes = QList<GateNote>{{QUuid::createUuid(), u"a.c"_s, 3, u"hm"_s}}},
                    u"id"_s);
    expectRoundTrip(CloudRows::PlannedDayRow{.id = QUuid::createUuid(),
                                             .user_id = account,
                                             .task_id = parent,
                                             .day = u"2026-03-05"_s,
                                             .position = 1.5,
                                             .updated_at = when},
                    u"id"_s);
    expectRoundTrip(CloudRows::TimeEntryRow{.id = QUuid::createUuid(),
                                            .user_id = account,
                                            .project_id = parent,
                                            .project_name = u"Kiln"_s,
                                            .note = {},
                                            .created_at = when,
                                            .updated_at = when,
                                            .task_id = parent},
                    u"id"_s);
    expectRoundTrip(CloudRows::TimeSessionRow{.id = QUuid::createUuid(),
                                              .user_id = account,
                                              .entry_id = parent,
                                              .started_at = when,
                                              .ended_at = std::nullopt,
                                              .updated_at = when},
                    u"id"_s);
    expectRoundTrip(CloudRows::TaskFileRow{.id = QUuid::createUuid(),
                                           .user_id = account,
                                           .task_id = parent,
                                           .name = u"plan.pdf"_s,
                                           .bytes = 52'428'800,
                                           .sha256 = QString(64, u'f'),
                                           .created_at = when,
                                           .updated_at = when},
                    u"id"_s);
    expectRoundTrip(
        CloudRows::TombstoneRow{.user_id = account, .table_name = u"tasks"_s, .record_id = parent, .deleted_at = when},
        u"record_id"_s);
    expectRoundTrip(CloudRows::SettingsRow{.user_id = account,
                                           .merge_method = u"rebase"_s,
                                           .cooling_hours = 36,
                                           .branch_prefix = u"chore"_s,
                                           .updated_at = when},
                    u"user_id"_s);
}

TEST_F(RowsInAccount, ARowTheBackendHoldsInAnotherShapeFailsTheReadNamingTableAndColumn)
{
    ASSERT_TRUE(
        standIn->insertRows(userID, "reviews",
                            QJsonArray{QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                                   {u"pull_request_node_id"_s, u"PR_1"_s},
                                                   {u"head_ref_oid"_s, u"abc"_s},
                                                   {u"read_file_ids"_s, QJsonArray()},
                                                   {u"ticked_items"_s, QJsonArray()},
                                                   {u"updated_at"_s, u"2026-03-04T05:06:07+09:30"_s},
                                                   {u"notes"_s, QJsonArray{QJsonObject{{u"id"_s, 1}}}}}}));
    const auto token = bearer(*auth);
    ASSERT_TRUE(token);
    const auto read = run<QList<CloudRows::ReviewRow>>([&](TavrinClient& client, QObject* context, auto done) {
        client.fetchAll<CloudRows::ReviewRow>(u"reviews"_s, u"id"_s, *token, context, done);
    });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().logText(), u"reviews: column notes is not what this build expects"_s);
    EXPECT_EQ(read.error().errorDescription(), u"column notes is not what this build expects"_s);
}

} // namespace
