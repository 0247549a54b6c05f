#pragma once

#include "cloud/cloud_store.h"
#include "cloud/own_receipts.h"
#include "cloud/run_in_turn.h"
#include "cloud/upsert_body.h"
#include "platform/background_work.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

#include <memory>

namespace CloudStore {

// A record the account would not take: its table and id.
struct RefusedRecord {
    QString table;
    QUuid id;

    friend bool operator==(const RefusedRecord&, const RefusedRecord&) = default;
};

// What an upsert wrote: how many rows, their receipts when the backend's
// answer gave them all, and the records the account refused.
struct Stamped {
    qint64 rows = 0;
    std::optional<OwnReceipts> receipts;
    QList<RefusedRecord> refused;
};

// Whether the upsert was refused by the table's row security: one of its
// rows is one the account may not hold (as one whose id another account's
// row has), and the whole request went with it.
bool refusedByRowSecurity(const SyncError& error);

// Whether that refusal came from a row the table holds under the same id,
// which this account may not see: another account's record, refused alone,
// however many others there are.
bool refusedAsAnotherAccountsRecord(const SyncError& error);

// How many records of one table an upsert may set aside as refused for what
// they hold before it takes the refusal as the table's: a table that
// refuses every row is not tried one row at a time. Records refused as
// another account's are set aside however many they are, so that every
// record the account takes is sent.
inline constexpr qsizetype mostRefused = 8;

// Writes rows of one table as one upsert that merges rows whose key the
// table holds; the number of rows sent, 0 without a request for no rows. A
// refusal that says a trigger read a field its record lacks is logged and
// becomes `brokenTrigger` for the table.
void sendUpsert(const Handle& store, const QByteArray& body, qsizetype rows, const QString& table,
                const QString& token, const QObject* context, Done<qint64> done);

// `sendUpsert` that asks the backend to answer with each written row's "id"
// and "received_at", and reads that answer on the pool: a first push's is
// as long as its rows are many.
void sendStampedUpsert(const Handle& store, const QByteArray& body, qsizetype rows, const QString& table,
                       const QString& token, const QObject* context, Done<Stamped> done);

// The body is written on the pool from the rows' plain values: a first push
// writes whole tables of a large bench, and writing them out here would hold
// the window for as long as that takes. `send` goes with the body once it is
// ready, while `context` lives.
template <typename Row, typename Send> void withUpsertBody(const QList<Row>& rows, const QObject* context, Send send)
{
    runInBackground(
        QCoreApplication::instance(), [rows] { return upsertBody(rows); },
        [guard = QPointer<const QObject>(context), send = std::move(send)](const QByteArray& body) {
            if (guard)
                send(body, guard.data());
        },
        PoolPriority::userInitiated);
}

template <typename Row>
void upsertRows(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                const QObject* context, Done<qint64> done)
{
    if (rows.isEmpty())
        return done(0);
    withUpsertBody(rows, context,
                   [store, count = rows.size(), table, token, done = std::move(done)](const QByteArray& body,
                                                                                      const QObject* guard) {
                       sendUpsert(store, body, count, table, token, guard, done);
                   });
}

// Whether an upsert asks for its rows' receipts.
enum class Receipts { ask, skip };

// The id of the record a row stands for.
template <typename Row> QUuid recordOf(const Row& row)
{
    if constexpr (requires { row.record_id; })
        return row.record_id;
    else
        return row.id;
}

// Sends `rows`, which the table's row security refused with `refusal`,
// again in halves, one after the other.
template <typename Row>
void upsertInHalves(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                    const QObject* context, Receipts receipts, const SyncError& refusal, Done<Stamped> done);

// `upsertRows` for a caller that takes the rows' receipts and the records
// the account refused: rows refused by the table's row security are sent
// again in halves, down to the one row that is refused, so that one record
// the account will not take holds back no other. Receipts are given only
// for rows written in one request.
template <typename Row>
void upsertRows(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                const QObject* context, Receipts receipts, Done<Stamped> done)
{
    if (rows.isEmpty())
        return done(Stamped{});
    // Kept only to be sent again in halves, and freed on the pool: a large
    // table's rows freed here would hold the interface thread.
    auto kept = std::make_shared<QList<Row>>(rows);
    const auto answered = [store, kept, table, token, context, receipts,
                           done](std::expected<Stamped, SyncError> sent) {
        QList<Row> sending = std::exchange(*kept, {});
        if (sent || !refusedByRowSecurity(sent.error())) {
            dropInBackground(std::move(sending));
            return done(std::move(sent));
        }
        if (sending.size() == 1)
            return done(Stamped{.rows = 0, .receipts = std::nullopt, .refused = {{table, recordOf(sending.first())}}});
        upsertInHalves(store, sending, table, token, context, receipts, sent.error(), done);
    };
    withUpsertBody(rows, context,
                   [store, table, token, receipts, answered, count = rows.size()](const QByteArray& body,
                                                                                  const QObject* guard) {
                       if (receipts == Receipts::ask)
                           return sendStampedUpsert(store, body, count, table, token, guard, answered);
                       sendUpsert(store, body, count, table, token, guard,
                                  [answered](std::expected<qint64, SyncError> sent) {
                                      answered(sent ? std::expected<Stamped, SyncError>(Stamped{.rows = *sent})
                                                    : std::unexpected(sent.error()));
                                  });
                   });
}

template <typename Row>
void upsertInHalves(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                    const QObject* context, Receipts receipts, const SyncError& refusal, Done<Stamped> done)
{
    auto written = std::make_shared<Stamped>();
    QList<Step> halves;
    for (QList<Row> half : {rows.first(rows.size() / 2), rows.sliced(rows.size() / 2)})
        halves.append([=](StepEnd end) {
            upsertRows(store, half, table, token, context, receipts, [=](std::expected<Stamped, SyncError> part) {
                if (!part)
                    return end(part.error());
                written->rows += part->rows;
                written->refused += part->refused;
                const bool tableRefuses =
                    written->refused.size() > mostRefused && !refusedAsAnotherAccountsRecord(refusal);
                end(tableRefuses ? std::optional(refusal) : std::nullopt);
            });
        });
    runInTurn(std::move(halves), context, [=](std::optional<SyncError> failure) {
        if (failure)
            return done(std::unexpected(std::move(*failure)));
        done(*written);
    });
}

// Deletes the rows of `table` whose `keyColumn` is one of `ids`, 100 to a
// request, one after another; a refusal stops the rest, and what was
// deleted before it stays deleted.
void deleteRemote(const Handle& store, const QList<QUuid>& ids, const QString& table, const QString& keyColumn,
                  const QString& token, const QObject* context, Done<void> done);

} // namespace CloudStore
