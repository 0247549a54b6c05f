#include "cloud/upsert_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent/qtconcurrentmap.h>

#include <algorithm>

namespace CloudStore {
namespace {

// Rows a part of the body holds: enough that a part outweighs handing it to
// a thread.
constexpr qsizetype rowsPerPart = 2000;

struct Part {
    qsizetype first = 0;
    qsizetype end = 0;
    QList<QJsonObject> objects;
    QSet<QString> keys;
    QByteArray text;
};

} // namespace

QByteArray upsertBody(qsizetype rows, const std::function<QJsonObject(qsizetype)>& row, const QStringList& clearable)
{
    QList<Part> parts;
    for (qsizetype first = 0; first < rows; first += rowsPerPart)
        parts.append(Part{.first = first, .end = std::min(rows, first + rowsPerPart)});
    // First every part's objects and the keys they carry, then, with the keys
    // of all of them, every part's text.
    QtConcurrent::blockingMap(parts, [&row](Part& part) {
        part.objects.reserve(part.end - part.first);
        for (qsizetype index = part.first; index < part.end; ++index) {
            part.objects.append(row(index));
            const QJsonObject& object = part.objects.last();
            for (auto it = object.begin(); it != object.end(); ++it)
                part.keys.insert(it.key());
        }
    });
    QSet<QString> keys(clearable.begin(), clearable.end());
    for (const Part& part : parts)
        keys.unite(part.keys);
    QtConcurrent::blockingMap(parts, [&keys](Part& part) {
        QJsonArray array;
        for (QJsonObject& object : part.objects) {
            for (const QString& key : keys)
                if (!object.contains(key))
                    object.insert(key, QJsonValue::Null);
            array.append(object);
        }
        part.objects.clear();
        // The part's rows without the brackets around them.
        const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Compact);
        part.text = text.sliced(1, text.size() - 2);
    });
    QByteArray body("[");
    qsizetype size = 2;
    for (const Part& part : parts)
        size += part.text.size() + 1;
    body.reserve(size);
    for (qsizetype index = 0; index < parts.size(); ++index) {
        if (index > 0)
            body.append(',');
        body.append(parts.at(index).text);
    }
    body.append(']');
    return body;
}

} // namespace CloudStore
