#pragma once

#include "cloud/cloud_store.h"
#include "cloud/upsert_body.h"
#include "platform/background_work.h"

#include <QCoreApplication>
#include <QPointer>

namespace CloudStore {

// Writes rows of one table as one upsert that merges rows whose key the
// table holds; the number of rows sent, 0 without a request for no rows. A
// refusal that says a trigger read a field its record lacks is logged and
// becomes `brokenTrigger` for the table.
void sendUpsert(const Handle& store, const QByteArray& body, qsizetype rows, const QString& table,
                const QString& token, const QObject* context, Done<qint64> done);

// The body is written on the pool from the rows' plain values: a first push
// writes whole tables of a large bench, and writing them out here would hold
// the window for as long as that takes. The request goes once the body is
// ready, while `context` lives.
template <typename Row>
void upsertRows(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                const QObject* context, Done<qint64> done)
{
    if (rows.isEmpty())
        return done(0);
    runInBackground(
        QCoreApplication::instance(), [rows] { return upsertBody(rows); },
        [store, count = rows.size(), table, token, guard = QPointer<const QObject>(context),
         done = std::move(done)](const QByteArray& body) {
            if (guard)
                sendUpsert(store, body, count, table, token, guard, done);
        },
        PoolPriority::userInitiated);
}

// Deletes the rows of `table` whose `keyColumn` is one of `ids`, 100 to a
// request, one after another; a refusal stops the rest, and what was
// deleted before it stays deleted.
void deleteRemote(const Handle& store, const QList<QUuid>& ids, const QString& table, const QString& keyColumn,
                  const QString& token, const QObject* context, Done<void> done);

} // namespace CloudStore
