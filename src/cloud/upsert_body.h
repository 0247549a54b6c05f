#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace CloudStore {

// The body of one bulk upsert: a JSON array of the rows in order, each object
// completed with null for every key another row of the request carries, since
// the backend takes the columns of a bulk write from its rows as one set.
// Slashes are written as they are; no rows give an empty array.
QByteArray upsertBody(const QList<QJsonObject>& rows);

template <typename Row> QByteArray upsertBody(const QList<Row>& rows)
{
    QList<QJsonObject> objects;
    objects.reserve(rows.size());
    for (const Row& row : rows)
        objects.append(row.toJson());
    return upsertBody(objects);
}

} // namespace CloudStore
