/*
 * Fills the categories table with rows that stand for this computer's push and for changes made
 * elsewhere, runs CloudStore::markPastOwnRows over them and checks where the mark for categories
 * lands. The fixture reads versions and receipts back from the database, so the expected mark
 * comes from stored receipts and not from constants. One test runs a table of cases twice, with
 * the push's receipts and without. The order of the inserts matters, because it decides where a
 * row from elsewhere lies among the own ones.
 */
#include "cloud_account.h"

#include "cloud/marks_past_own_rows.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"
#include "platform/steady_time.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

namespace {

class MarksPastOwnRows : public CloudAccount {
protected:
    // Categories named `prefix` and a number, received in the number's order.
    void addCategories(const QByteArray& prefix, int count, const QByteArray& changed)
    {
        // Numbers start at 1 and are appended without padding, so the prefix "own" gives own1,
        // own2 and so on; one case picks out own1 by that name.
        sql("insert into tavrbench.categories (id, user_id, name, hue_index, sort_index, links_to_github, updated_at) "
            "select gen_random_uuid(), '" +
            uuidText(account).toLatin1() + "', '" + prefix + "' || g, 0, g, false, '" + changed +
            "' from generate_series(1, " + QByteArray::number(count) + ") g order by g");
    }
    QByteArray value(const QByteArray& query)
    {
        // The answer has two layers: the outer one tells whether the query ran, and its failure
        // fails the test; the inner one is empty for an SQL null. Both end as empty bytes here.
        const auto answer = standIn->database().value(query);
        EXPECT_TRUE(answer) << query.toStdString();
        return answer ? answer->value_or(QByteArray()) : QByteArray();
    }
    // The versions of the categories named with `prefix`, as a push that
    // wrote them would hold them.
    QHash<QUuid, qint64> versionsOf(const QByteArray& prefix)
    {
        QHash<QUuid, qint64> versions;
        // Versions are milliseconds since the epoch, while extract(epoch) gives seconds, hence the
        // factor 1000. A uuid and a number hold neither a space nor a comma, so the two splits
        // below take the text apart exactly.
        const QByteArray ids =
            value("select string_agg(id::text || ' ' || (extract(epoch from updated_at) * 1000)::bigint, ',') "
                  "from tavrbench.categories where name like '" +
                  prefix + "%'");
        for (const QByteArray& pair : ids.split(',')) {
            const QList<QByteArray> parts = pair.split(' ');
            if (const auto id = parseUuid(QString::fromLatin1(parts.value(0))))
                versions.insert(*id, parts.value(1).toLongLong());
        }
        return versions;
    }
    // The receipts an upsert of the categories named with `prefix` answers
    // with, as the backend writes them.
    CloudStore::OwnReceipts receiptsOf(const QByteArray& prefix)
    {
        const QByteArray answer = value("select json_agg(json_build_object('id', id, 'received_at', received_at)) "
                                        "from tavrbench.categories where name like '" +
                                        prefix + "%'");
        const auto receipts = CloudStore::OwnReceipts::read(answer);
        EXPECT_TRUE(receipts) << answer.toStdString();
        return receipts.value_or(CloudStore::OwnReceipts{});
    }
    // The latest receipt among the categories the condition keeps.
    QDateTime latestReceipt(const QByteArray& condition)
    {
        // to_json writes the timestamp in ISO 8601 form, and #>> '{}' takes it out as plain text,
        // without the JSON quotes.
        return parseInternetDate(
                   QString::fromLatin1(
                       value("select to_json(max(received_at)) #>> '{}' from tavrbench.categories where " + condition)))
            .value_or(QDateTime());
    }
};

TEST_F(MarksPastOwnRows, TheMarkStopsBeforeTheFirstRowInAVersionThisComputerDoesNotHold)
{
    const QByteArray changed = "2026-03-02T10:00:00.000Z";
    const QByteArray elsewhere = "2026-03-02T11:00:00.000Z";
    const int pushedRows = int(CloudStore::rowsPerPage) + 1;
    // Where rows this computer did not write lie among the receipts.
    enum class Elsewhere { none, before, among, ownChangedSince, pulledBefore, heldBefore };
    // Where nothing from elsewhere stands in the way, the mark is expected markOverlapSeconds
    // beyond the last own receipt. Where a foreign row follows own ones, it is expected exactly on
    // the last own receipt before that row, so that a later pull still meets the foreign row.
    const struct {
        const char* name;
        int own;
        Elsewhere elsewhere;
        // Which rows the mark lands on the latest receipt of, and how far
        // past it; none: it stays.
        std::optional<QByteArray> markAt;
        qint64 pastMSecs;
    } cases[] = {
        {"only this computer's rows", pushedRows, Elsewhere::none, "name like 'own%'",
         CloudStore::markOverlapSeconds * 1000},
        {"a row from elsewhere before them", pushedRows, Elsewhere::before, std::nullopt, 0},
        {"a row from elsewhere among them", pushedRows, Elsewhere::among, "name like 'own%'", 0},
        {"an own row changed elsewhere since", pushedRows, Elsewhere::ownChangedSince,
         "name like 'own%' and name <> 'own1'", 0},
        {"rows this computer pulled before them", pushedRows, Elsewhere::pulledBefore, "name like 'own%'",
         CloudStore::markOverlapSeconds * 1000},
        {"rows the pull found held before them", pushedRows, Elsewhere::heldBefore, "name like 'own%'",
         CloudStore::markOverlapSeconds * 1000},
        {"a push within a page", 10, Elsewhere::none, std::nullopt, 0},
    };
    // Each case runs with the receipts the push's answer gave and without,
    // when the rows are walked whole: both must land the mark alike.
    enum class Source { answer, walk };
    for (const auto& c : cases)
        for (const Source source : {Source::answer, Source::walk}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(source == Source::answer ? "receipts from the push's answer" : "receipts read back");
            // The expected mark is a maximum over the table, so rows left by the previous run
            // would shift it.
            sql("delete from tavrbench.categories");
            CloudStore::Pulled pulled;
            if (c.elsewhere == Elsewhere::before)
                addCategories("other", 1, elsewhere);
            if (c.elsewhere == Elsewhere::heldBefore) {
                addCategories("held", 3, elsewhere);
                pulled.held.insert(u"categories"_s, versionsOf("held"));
            }
            if (c.elsewhere == Elsewhere::pulledBefore) {
                addCategories("pulled", 3, elsewhere);
                const QHash<QUuid, qint64> versions = versionsOf("pulled");
                for (auto it = versions.cbegin(); it != versions.cend(); ++it)
                    pulled.batch.categories.append(CloudRows::CategoryRow{
                        .id = it.key(), .updated_at = QDateTime::fromMSecsSinceEpoch(it.value(), QTimeZone::utc())});
            }
            addCategories("own", c.own, changed);
            // Taken before own1 is changed below, so the push still holds own1 at 10:00 while the
            // table then has it at 11:00. That difference is what makes it a row from elsewhere.
            CloudStore::RowVersions pushed{{u"categories"_s, versionsOf("own")}};
            if (c.elsewhere == Elsewhere::among) {
                // The late rows are this computer's too, but they come after the foreign one, so
                // the mark must stay on the last "own" row and not reach them.
                addCategories("other", 1, elsewhere);
                addCategories("late", 5, changed);
                pushed[u"categories"_s].insert(versionsOf("late"));
            }
            // The argument closes the quoted pattern and opens a second one: the query reads name
            // like 'own%' or name like 'late%'. The receipts are read before own1 is changed, as
            // the push's answer would have been.
            const CloudStore::OwnReceipts receipts =
                receiptsOf(c.elsewhere == Elsewhere::among ? "own%' or name like 'late" : "own");
            if (c.elsewhere == Elsewhere::ownChangedSince)
                sql("update tavrbench.categories set updated_at = '" + elsewhere + "' where name = 'own1'");

            std::optional<CloudStore::Marks> moved;
            QObject context;
            // Written long before the read: the backend's clock moved past the overlap.
            CloudStore::Pushed written{.versions = pushed,
                                       .answeredAt = {{u"categories"_s, SteadyTime::now() - std::chrono::hours(1)}}};
            if (source == Source::answer)
                written.receipts.insert(u"categories"_s, receipts);
            CloudStore::markPastOwnRows(handle(), CloudStore::Marks{}, written, pulled, token(), &context,
                                        [&](CloudStore::Marks marks) { moved = std::move(marks); });
            ASSERT_TRUE(waitUntil([&] { return moved.has_value(); }));

            // The call starts from empty marks, so a mark that stays shows as a missing key.
            if (!c.markAt) {
                EXPECT_FALSE(moved->received.contains(u"categories"_s));
                continue;
            }
            // Needed before the comparison: a missing mark and a missing receipt would both be
            // invalid dates, which compare equal.
            ASSERT_TRUE(moved->received.contains(u"categories"_s));
            EXPECT_EQ(moved->received.value(u"categories"_s), latestReceipt(*c.markAt).addMSecs(c.pastMSecs));
        }
}

} // namespace
