#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace CloudStore {

// The body of one bulk upsert: a JSON array of the rows in order, each object
// completed with null for every key another row of the request carries, since
// the backend takes the columns of a bulk write from its rows as one set, and
// for every one of `clearable`: the backend keeps a column an upsert leaves
// out, so a value cleared here would stay there for good.
// Slashes are written as they are; no rows give an empty array.
QByteArray upsertBody(const QList<QJsonObject>& rows, const QStringList& clearable = {});

template <typename Row> QByteArray upsertBody(const QList<Row>& rows)
{
    QList<QJsonObject> objects;
    objects.reserve(rows.size());
    for (const Row& row : rows)
        objects.append(row.toJson());
    QStringList clearable;
    if constexpr (requires { Row::clearable; })
        for (const char* column : Row::clearable)
            clearable.append(QString::fromLatin1(column));
    return upsertBody(objects, clearable);
}

} // namespace CloudStore
