#include "cloud_account.h"

#include "cloud/pull.h"
#include "cloud/table_read.h"
#include "platform/iso_date.h"
#include "platform/uuid_text.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using CloudStore::TableRead;
using CloudRows::TombstoneRow;

namespace {

class PullFromAccount : public CloudAccount {
protected:
    // `count` deletions in one insert, each received at its own moment.
    void addTombstones(int count)
    {
        sql("insert into tavrbench.tombstones (user_id, table_name, record_id, deleted_at) select '" + userID
            + "', 'tasks', gen_random_uuid(), now() from generate_series(1, " + QByteArray::number(count) + ")");
    }
    std::expected<TableRead<TombstoneRow>, CloudStore::SyncError> readTombstones(std::optional<QDateTime> mark)
    {
        const QString bearerToken = token();
        return sync<TableRead<TombstoneRow>>([&](QObject* context, auto done) {
            CloudStore::readTable<TombstoneRow>(handle(), u"tombstones"_s, mark, u"record_id"_s, bearerToken, context,
                                                done);
        });
    }
    std::expected<CloudStore::Pulled, CloudStore::SyncError> pull(const CloudStore::Marks& marks = {},
                                                                  const CloudStore::HeldVersions& held = holdsNothing)
    {
        const QString bearerToken = token();
        return sync<CloudStore::Pulled>(
            [&](QObject* context, auto done) { CloudStore::pull(handle(), marks, held, bearerToken, context, done); });
    }
};

TEST_F(PullFromAccount, PagesFollowTheReceiptOrderUntilTheCountedTotal)
{
    addTombstones(2500);
    const auto read = readTombstones(std::nullopt);
    ASSERT_TRUE(read) << read.error().errorDescription().toStdString();
    EXPECT_EQ(read->rows.size(), 2500);
    QSet<QUuid> distinct;
    for (const TombstoneRow& row : read->rows)
        distinct.insert(row.record_id);
    EXPECT_EQ(distinct.size(), 2500);
    ASSERT_TRUE(read->newest);

    const auto pages = requestsTo("/rest/v1/tombstones");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(item(pages[0], u"order"_s), u"received_at.asc,record_id.asc"_s);
    EXPECT_EQ(pages[0].headers.value("prefer"), "count=exact");
    EXPECT_FALSE(queryOf(pages[0]).hasQueryItem(u"received_at"_s));
    for (const auto& later : {pages[1], pages[2]}) {
        EXPECT_TRUE(item(later, u"or"_s).startsWith(u"(received_at.gt.\""_s)) << later.target.toStdString();
        // The cursor's time alone too, for the database's index.
        EXPECT_TRUE(item(later, u"received_at"_s).startsWith(u"gte."_s)) << later.target.toStdString();
        EXPECT_FALSE(later.headers.contains("prefer"));
    }
}

TEST_F(PullFromAccount, AMarkRereadsTheTenSecondsBeforeIt)
{
    addTombstones(3);
    const QDateTime mark = QDateTime::currentDateTimeUtc().addSecs(5);
    const auto read = readTombstones(mark);
    ASSERT_TRUE(read);
    // Written just now, within the overlap.
    EXPECT_EQ(read->rows.size(), 3);
    const auto pages = requestsTo("/rest/v1/tombstones");
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(item(pages[0], u"received_at"_s), u"gt."_s + isoMillis(mark.addSecs(-10)));
}

TEST_F(PullFromAccount, TheDeletionLogGivesTheIdsOfEveryDeletedRecord)
{
    const auto none = sync<QSet<QUuid>>(
        [&](QObject* context, auto done) { CloudStore::deletedRecordIDs(handle(), context, done); });
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    addTombstones(1200);
    const auto ids = sync<QSet<QUuid>>(
        [&](QObject* context, auto done) { CloudStore::deletedRecordIDs(handle(), context, done); });
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), 1200);
}

TEST_F(PullFromAccount, AConnectionDroppedMidPageFailsTheWholeRead)
{
    addTombstones(1500);
    standIn->inject("/rest/v1/tombstones", AccountStandIn::Fault::closeMidBody, 1);
    const auto read = readTombstones(std::nullopt);
    ASSERT_FALSE(read);
    ASSERT_TRUE(read.error().backend());
    EXPECT_EQ(read.error().backend()->kind, SupabaseError::Kind::transport);
    // The next read, with nothing in the way, has every row.
    const auto again = readTombstones(std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rows.size(), 1500);
}

TEST(KeysetCondition, BackendTextsAreCheckedAndQuoted)
{
    const QString id = u"0b6f3a52-9d44-4f1e-9a43-36c1f1d2a001"_s;
    EXPECT_EQ(CloudStore::keysetCondition(u"id"_s, u"2024-05-01T09:30:00.123456+00:00"_s, id),
              u"(received_at.gt.\"2024-05-01T09:30:00.123456+00:00\",and(received_at.eq.\"2024-05-01T09:30:00.123456+00:00\",id.gt.\""_s
                  + id + u"\"))"_s);
    EXPECT_EQ(CloudStore::keysetCondition(u"id"_s, u"2024-05-01T09:30:00Z\",id.gt.0),or(id.gt.0"_s, id), std::nullopt);
    EXPECT_EQ(CloudStore::keysetCondition(u"id"_s, u"2024-05-01T09:30:00Z"_s, u"1),or(id.gt.0"_s), std::nullopt);
}

TEST_F(PullFromAccount, EveryTableGoesWhereItBelongs)
{
    const QByteArray user = "'" + userID + "'";
    sql("insert into tavrbench.categories values (gen_random_uuid(), " + user
        + ", 'Work', 1, 2, false, now(), default)");
    sql("insert into tavrbench.tasks (id, user_id, title, note, board_column, priority, sort_index, is_unseen, "
        "created_at, updated_at) values (gen_random_uuid(), "
        + user + ", 'Glaze', '', 'todo', 'low', 1, false, now(), now())");
    sql("insert into tavrbench.task_files values (gen_random_uuid(), " + user
        + ", gen_random_uuid(), 'a.png', 3, 'abc', now(), now(), default)");
    sql("insert into tavrbench.settings values (" + user + ", 'squash', 24, 'feature', now(), default)");
    addTombstones(1);

    const auto pulled = pull();
    ASSERT_TRUE(pulled) << pulled.error().errorDescription().toStdString();
    EXPECT_EQ(pulled->batch.categories.size(), 1);
    EXPECT_EQ(pulled->batch.tasks.size(), 1);
    EXPECT_EQ(pulled->batch.tombstones.size(), 1);
    EXPECT_EQ(pulled->files.size(), 1);
    ASSERT_TRUE(pulled->settings);
    EXPECT_EQ(pulled->settings->merge_method, u"squash"_s);
    EXPECT_EQ(QStringList(pulled->newest.keys()),
              (QStringList{u"categories"_s, u"task_files"_s, u"tasks"_s, u"tombstones"_s}));
    // The marks' tables are read after them, the others whole.
    CloudStore::Marks marks;
    marks.received.insert(u"tasks"_s, pulled->newest.value(u"tasks"_s).addSecs(60));
    const auto later = pull(marks);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->batch.tasks.isEmpty());
    EXPECT_EQ(later->batch.categories.size(), 1);
}

// The reads wait on the network side by side: while the first table's read
// has no answer, every other table has been asked already. A failure among
// them fails the pull, whichever table it is.
TEST_F(PullFromAccount, EveryTableIsAskedWithoutWaitingForTheOthers)
{
    const QString bearerToken = token();
    const qsizetype before = standIn->requests().size();
    standIn->inject("/rest/v1/categories", AccountStandIn::Fault::hang);
    {
        QObject context;
        bool heard = false;
        CloudStore::pull(handle(), {}, holdsNothing, bearerToken, &context,
                         [&](std::expected<CloudStore::Pulled, CloudStore::SyncError>) { heard = true; });
        const QStringList tables{u"categories"_s, u"projects"_s,    u"tasks"_s,         u"remotes"_s,
                                 u"reviews"_s,    u"planned_days"_s, u"time_entries"_s, u"time_sessions"_s,
                                 u"task_files"_s, u"tombstones"_s,   u"settings"_s};
        const auto asked = [&] {
            QSet<QString> seen;
            for (const auto& request : standIn->requests().mid(before))
                seen.insert(QString::fromLatin1(request.path()).section(u'/', 3));
            return seen;
        };
        EXPECT_TRUE(waitUntil([&] { return asked().contains(QSet<QString>(tables.cbegin(), tables.cend())); }))
            << QStringList(asked().values()).join(u' ').toStdString();
        EXPECT_FALSE(heard);
    }
    for (const QByteArray path : {"/rest/v1/tombstones", "/rest/v1/settings"}) {
        standIn->inject(path, AccountStandIn::Fault::serverError);
        const auto pulled = pull();
        ASSERT_FALSE(pulled) << path.toStdString();
        ASSERT_TRUE(pulled.error().backend());
    }
    EXPECT_TRUE(pull());
}

TEST_F(PullFromAccount, AChangedSchemaFailsThePullNamingTheTableUntilItIsRepaired)
{
    sql("insert into tavrbench.categories values (gen_random_uuid(), '" + userID
        + "', 'Work', 1, 2, false, now(), default)");
    // A column this build does not know is no harm.
    changeSchema("alter table tavrbench.categories add column shade text default 'teal'",
                 "alter table tavrbench.categories drop column shade");
    ASSERT_TRUE(pull());

    changeSchema("alter table tavrbench.categories alter column hue_index type text using 'bright'",
                 "alter table tavrbench.categories alter column hue_index type bigint using 3");
    const auto pulled = pull();
    ASSERT_FALSE(pulled);
    ASSERT_TRUE(pulled.error().backend());
    EXPECT_EQ(pulled.error().backend()->kind, SupabaseError::Kind::unreadable);
    EXPECT_EQ(pulled.error().logText(), u"categories: "_s + pulled.error().errorDescription());

    repairSchema();
    const auto repaired = pull();
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->batch.categories.first().hue_index, 3);
}

// From a mark, rows are read as versions first: a row of the overlap before
// the mark in a version this computer holds comes back as held, and only the
// others come whole, by their ids when they are few, else as every row from
// the first of them on. A row received after the mark comes whole whatever
// its version: it was written again since.
TEST_F(PullFromAccount, FromAMarkOnlyRowsInAVersionThisComputerLacksComeWhole)
{
    const QDateTime mark = QDateTime::currentDateTimeUtc();
    const QDateTime changed = mark.addDays(-1);
    const qint64 version = changed.toMSecsSinceEpoch();
    const int many = int(CloudStore::rowsPerPage) + 1;
    const struct {
        const char* name;
        // Rows not held, received after the mark.
        int newRows;
        // The first rows that come whole, in order.
        QStringList whole;
        bool byID;
    } cases[] = {
        {"a few not held", 1, {u"held otherwise"_s, u"not held"_s, u"held after"_s}, true},
        {"more than a page not held", many, {u"held otherwise"_s, u"not held"_s, u"held after"_s}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("delete from tavrbench.categories");
        changeSchema("alter table tavrbench.categories disable trigger stamp_received_at",
                     "alter table tavrbench.categories enable trigger stamp_received_at");
        const auto add = [&](const QByteArray& name, const QUuid& id, qint64 receivedMSecs) {
            sql("insert into tavrbench.categories values ('" + uuidText(id).toLatin1() + "', '" + userID + "', '" +
                name + "', 1, 2, false, '" + isoMillis(changed).toLatin1() + "', '" +
                isoMillis(mark.addMSecs(receivedMSecs)).toLatin1() + "')");
        };
        const QUuid held = QUuid::createUuid();
        const QUuid heldOtherwise = QUuid::createUuid();
        const QUuid heldAfter = QUuid::createUuid();
        add("long before", QUuid::createUuid(), -20000);
        add("held", held, -5000);
        add("held otherwise", heldOtherwise, -4000);
        add("not held", QUuid::createUuid(), -3000);
        add("held after", heldAfter, 1000);
        for (int i = 0; i < c.newRows; ++i)
            add("new", QUuid::createUuid(), 2000 + i);
        repairSchema();
        const CloudStore::HeldVersions heldHere = [&](const QString& table, const QList<QUuid>& asked) {
            QHash<QUuid, qint64> here;
            for (const QUuid& id : asked)
                if (table == u"categories"_s && (id == held || id == heldAfter || id == heldOtherwise))
                    here.insert(id, id == heldOtherwise ? version + 1 : version);
            return here;
        };
        CloudStore::Marks marks;
        marks.received.insert(u"categories"_s, mark);
        const qsizetype before = requestsTo("/rest/v1/categories").size();
        const auto pulled = pull(marks, heldHere);
        ASSERT_TRUE(pulled) << pulled.error().errorDescription().toStdString();

        QStringList whole;
        for (const CloudRows::CategoryRow& row : pulled->batch.categories)
            whole.append(row.name);
        EXPECT_EQ(whole.mid(0, 3), c.whole);
        EXPECT_EQ(whole.size(), c.whole.size() + c.newRows);
        EXPECT_EQ(pulled->held.value(u"categories"_s), (QHash<QUuid, qint64>{{held, version}}));
        EXPECT_EQ(pulled->newest.value(u"categories"_s), mark.addMSecs(2000 + c.newRows - 1));
        bool askedByID = false;
        for (const auto& request : requestsTo("/rest/v1/categories").mid(before))
            askedByID = askedByID || queryOf(request).hasQueryItem(u"id"_s);
        EXPECT_EQ(askedByID, c.byID);
    }
}

} // namespace
