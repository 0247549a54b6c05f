#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>

namespace CloudStore {

// The body of one bulk upsert: a JSON array of the rows in order, each object
// completed with null for every key another row of the request carries, since
// the backend takes the columns of a bulk write from its rows as one set, and
// for every one of `clearable`: the backend keeps a column an upsert leaves
// out, so a value cleared here would stay there for good. The row at each
// index comes from `row`; a large body is written in parts side by side on
// the pool, which a first push of a large bench waits for table by table.
// Slashes are written as they are; no rows give an empty array.
QByteArray upsertBody(qsizetype rows, const std::function<QJsonObject(qsizetype)>& row,
                      const QStringList& clearable = {});

inline QByteArray upsertBody(const QList<QJsonObject>& rows, const QStringList& clearable = {})
{
    return upsertBody(
        rows.size(), [&rows](qsizetype index) { return rows.at(index); }, clearable);
}

template <typename Row> QByteArray upsertBody(const QList<Row>& rows)
{
    QStringList clearable;
    if constexpr (requires { Row::clearable; })
        for (const char* column : Row::clearable)
            clearable.append(QString::fromLatin1(column));
    return upsertBody(
        rows.size(), [&rows](qsizetype index) { return rows.at(index).toJson(); }, clearable);
}

} // namespace CloudStore
