#pragma once

#include "cloud/cloud_store.h"
#include "cloud/upsert_body.h"

namespace CloudStore {

// Writes rows of one table as one upsert that merges rows whose key the
// table holds; the number of rows sent, 0 without a request for no rows. A
// refusal that says a trigger read a field its record lacks is logged and
// becomes `brokenTrigger` for the table.
void sendUpsert(const Handle& store, const QByteArray& body, qsizetype rows, const QString& table,
                const QString& token, const QObject* context, Done<qint64> done);

template <typename Row>
void upsertRows(const Handle& store, const QList<Row>& rows, const QString& table, const QString& token,
                const QObject* context, Done<qint64> done)
{
    if (rows.isEmpty())
        return done(0);
    sendUpsert(store, upsertBody(rows), rows.size(), table, token, context, std::move(done));
}

// Deletes the rows of `table` whose `keyColumn` is one of `ids`, 100 to a
// request, one after another; a refusal stops the rest, and what was
// deleted before it stays deleted.
void deleteRemote(const Handle& store, const QList<QUuid>& ids, const QString& table, const QString& keyColumn,
                  const QString& token, const QObject* context, Done<void> done);

} // namespace CloudStore
