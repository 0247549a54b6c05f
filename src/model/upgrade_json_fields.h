#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Strict readers for the records the hosted account sends about packages: a
// required key must hold a value of its type, an optional one may be missing or
// null, and anything else fails the record, which fails the whole document.
namespace UpgradeJsonFields {

// A field read: `ok` false when the record must fail.
template <class T> struct Read {
    bool ok = true;
    T value{};
};

inline Read<QString> requiredText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? Read<QString>{true, value.toString()} : Read<QString>{false, {}};
}

inline Read<std::optional<QString>> optionalText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        return {false, {}};
    return {true, value.toString()};
}

inline Read<bool> requiredBool(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? Read<bool>{true, value.toBool()} : Read<bool>{false, false};
}

// Every element decoded by `decode` (which takes a JSON value); none when the
// value is no array or any element fails.
template <class T, class Decode> std::optional<QList<T>> decodeList(const QJsonValue& value, Decode decode)
{
    if (!value.isArray())
        return std::nullopt;
    QList<T> records;
    for (const QJsonValue& item : value.toArray()) {
        std::optional<T> record = decode(item);
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

inline std::optional<QList<QString>> textList(const QJsonValue& value)
{
    return decodeList<QString>(
        value, [](const QJsonValue& item) { return item.isString() ? std::optional(item.toString()) : std::nullopt; });
}

} // namespace UpgradeJsonFields
