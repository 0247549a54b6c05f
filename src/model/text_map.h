#pragma once

#include "platform/store/store_value.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

// A map from text to text, as the stack caches keep a repository's runtime
// entries or a package's installed version per repository.
using TextMap = QMap<QString, QString>;

// Kept as one JSON object, written entry by entry in the map's order (that of
// a JSON object's keys) as a compact QJsonDocument writes it.
template <> struct StoreValue<TextMap> {
    static constexpr const char* sqlType = "BLOB";
    static QVariant write(const TextMap& map)
    {
        QByteArray out("{");
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            if (entry != map.cbegin())
                out += ',';
            JsonWriter::appendString(out, entry.key(), JsonWriter::Slashes::Plain);
            out += ':';
            JsonWriter::appendString(out, entry.value(), JsonWriter::Slashes::Plain);
        }
        out += '}';
        return out;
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
