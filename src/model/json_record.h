#pragma once

#include "platform/store/store_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>

// A value record that keeps itself as one JSON object, with its field names as
// the keys. A list of such records is stored as a JSON array.
template <class T>
concept JsonRecord = requires(const T& record, const QJsonObject& object)
{
    {
        record.toJson()
        } -> std::same_as<QJsonObject>;
    {
        T::fromJson(object)
        } -> std::same_as<T>;
};

template <JsonRecord T> struct StoreValue<QList<T>> {
    static constexpr const char* sqlType = "BLOB";
    static QVariant write(const QList<T>& records)
    {
        QJsonArray array;
        for (const T& record : records)
            array.append(record.toJson());
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }
    static QList<T> read(const QVariant& value)
    {
        QList<T> records;
        for (const QJsonValue& item : QJsonDocument::fromJson(value.toByteArray()).array())
            records.append(T::fromJson(item.toObject()));
        return records;
    }
};

namespace JsonRecordFields {

// The text under `key`, absent when the key is missing or holds no text.
inline std::optional<QString> optionalText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Writes the text under `key` when it is present and leaves the key out otherwise.
inline void insertOptional(QJsonObject& object, QLatin1StringView key, const std::optional<QString>& text)
{
    if (text)
        object.insert(key, *text);
}

} // namespace JsonRecordFields
