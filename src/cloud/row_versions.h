#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

namespace CloudStore {

// Versions of rows by table: each row's id with its change time to the
// millisecond. Two copies of one time are one version to every computer.
using RowVersions = QMap<QString, QHash<QUuid, qint64>>;

template <class Row> void noteVersions(RowVersions& versions, const QList<Row>& rows, qsizetype from = 0)
{
    if (from >= rows.size())
        return;
    QHash<QUuid, qint64>& table = versions[QString::fromLatin1(Row::table)];
    for (qsizetype i = from; i < rows.size(); ++i)
        table.insert(rows[i].id, rows[i].updated_at.toMSecsSinceEpoch());
}

} // namespace CloudStore
