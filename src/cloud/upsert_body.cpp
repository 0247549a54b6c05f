#include "cloud/upsert_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace CloudStore {

QByteArray upsertBody(const QList<QJsonObject>& rows, const QStringList& clearable)
{
    QSet<QString> keys(clearable.begin(), clearable.end());
    for (const QJsonObject& row : rows)
        for (auto it = row.begin(); it != row.end(); ++it)
            keys.insert(it.key());
    QJsonArray array;
    for (QJsonObject row : rows) {
        for (const QString& key : keys)
            if (!row.contains(key))
                row.insert(key, QJsonValue::Null);
        array.append(row);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace CloudStore
