#pragma once

#include "platform/store/store_value.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

// A map from text to text, as the stack caches keep a repository's runtime
// entries or a package's installed version per repository.
using TextMap = QMap<QString, QString>;

// Kept as one JSON object.
template <> struct StoreValue<TextMap> {
    static constexpr const char* sqlType = "BLOB";
    static QVariant write(const TextMap& map)
    {
        QJsonObject object;
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            object.insert(entry.key(), entry.value());
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    static TextMap read(const QVariant& value)
    {
        TextMap map;
        const QJsonObject object = QJsonDocument::fromJson(value.toByteArray()).object();
        for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry)
            map.insert(entry.key(), entry.value().toString());
        return map;
    }
};
