#include "cloud_account.h"

#include "cloud/marks_past_own_rows.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

using namespace Qt::StringLiterals;

namespace {

class MarksPastOwnRows : public CloudAccount {
protected:
    // Categories named `prefix` and a number, received in the number's order.
    void addCategories(const QByteArray& prefix, int count, const QByteArray& changed)
    {
        sql("insert into tavrbench.categories (id, user_id, name, hue_index, sort_index, links_to_github, updated_at) "
            "select gen_random_uuid(), '" +
            uuidText(account).toLatin1() + "', '" + prefix + "' || g, 0, g, false, '" + changed +
            "' from generate_series(1, " + QByteArray::number(count) + ") g order by g");
    }
    QByteArray value(const QByteArray& query)
    {
        const auto answer = standIn->database().value(query);
        EXPECT_TRUE(answer) << query.toStdString();
        return answer ? answer->value_or(QByteArray()) : QByteArray();
    }
    // The versions of the categories named with `prefix`, as a push that
    // wrote them would hold them.
    QHash<QUuid, qint64> versionsOf(const QByteArray& prefix)
    {
        QHash<QUuid, qint64> versions;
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
    // The latest receipt among the categories the condition keeps.
    QDateTime latestReceipt(const QByteArray& condition)
    {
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
    const struct {
        const char* name;
        int own;
        // Rows written elsewhere after the own ones, and own rows after those.
        bool writtenElsewhere;
        bool ownChangedElsewhere;
        // Which rows the mark lands on the latest receipt of, and how far
        // past it; none: it stays.
        std::optional<QByteArray> markAt;
        qint64 pastMSecs;
    } cases[] = {
        {"only this computer's rows", int(CloudStore::rowsPerPage) + 1, false, false, "name like 'own%'",
         CloudStore::markOverlapSeconds * 1000},
        {"a row from elsewhere among them", int(CloudStore::rowsPerPage) + 1, true, false, "name like 'own%'", 0},
        {"an own row changed elsewhere since", int(CloudStore::rowsPerPage) + 1, false, true,
         "name like 'own%' and name <> 'own1'", 0},
        {"a push within a page", 10, false, false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from tavrbench.categories");
        addCategories("own", c.own, changed);
        CloudStore::RowVersions pushed{{u"categories"_s, {}}};
        if (c.writtenElsewhere) {
            addCategories("other", 1, elsewhere);
            addCategories("late", 5, changed);
            pushed[u"categories"_s] = versionsOf("late");
        }
        pushed[u"categories"_s].insert(versionsOf("own"));
        if (c.ownChangedElsewhere)
            sql("update tavrbench.categories set updated_at = '" + elsewhere + "' where name = 'own1'");

        std::optional<CloudStore::Marks> moved;
        QObject context;
        // Written long before the read: the backend's clock moved past the overlap.
        const CloudStore::Pushed written{
            .versions = pushed, .answeredAt = {{u"categories"_s, QDateTime::currentDateTimeUtc().addSecs(-3600)}}};
        CloudStore::markPastOwnRows(handle(), CloudStore::Marks{}, written, CloudStore::Pulled{}, token(), &context,
                                    [&](CloudStore::Marks marks) { moved = std::move(marks); });
        ASSERT_TRUE(waitUntil([&] { return moved.has_value(); }));

        if (!c.markAt) {
            EXPECT_FALSE(moved->received.contains(u"categories"_s));
            continue;
        }
        ASSERT_TRUE(moved->received.contains(u"categories"_s));
        EXPECT_EQ(moved->received.value(u"categories"_s), latestReceipt(*c.markAt).addMSecs(c.pastMSecs));
    }
}

} // namespace
