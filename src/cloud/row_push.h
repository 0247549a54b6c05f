#pragma once

#include "cloud/cloud_store.h"
#include "cloud/own_receipts.h"
#include "cloud/upsert_body.h"
#include "platform/background_work.h"

#include <QCoreApplication>
#include <QPointer>

namespace CloudStore {

// What an upsert that asked for its rows' receipts wrote: how many rows, and
// their receipts when the backend's answer gave them.
struct Stamped {
    qint64 rows = 0;
    std::optional<OwnReceipts> receipts;
};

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

// `upsertRows` for a caller that takes the rows' receipts.
template <typename Row>
void upsertRows(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                const QObject* context, Done<Stamped> done)
{
    if (rows.isEmpty())
        return done(Stamped{});
    withUpsertBody(rows, context,
                   [store, count = rows.size(), table, token, done = std::move(done)](const QByteArray& body,
                                                                                      const QObject* guard) {
                       sendStampedUpsert(store, body, count, table, token, guard, done);
                   });
}

// Deletes the rows of `table` whose `keyColumn` is one of `ids`, 100 to a
// request, one after another; a refusal stops the rest, and what was
// deleted before it stays deleted.
void deleteRemote(const Handle& store, const QList<QUuid>& ids, const QString& table, const QString& keyColumn,
                  const QString& token, const QObject* context, Done<void> done);

} // namespace CloudStore
