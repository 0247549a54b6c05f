#pragma once

#include "relay/link_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

namespace MacLink {

// Reads one record of the link field by field: a required key must be there,
// not null and of its JSON type; an optional one may be missing or null and
// then stays without a value; keys not asked for are ignored. The first
// failure is kept with its key, and the record is judged once at the end, so
// a decoder reads as a plain list of its fields.
class RecordFields {
public:
    explicit RecordFields(const QJsonValue& value);

    QString text(const QString& key);
    std::optional<QString> optionalText(const QString& key);
    qint64 integer(const QString& key);
    std::optional<qint64> optionalInteger(const QString& key);
    bool boolean(const QString& key);
    std::optional<bool> optionalBool(const QString& key);
    // Standard base64 with padding; any other text fails the record.
    QByteArray bytes(const QString& key);
    std::optional<QMap<QString, QString>> optionalTextMap(const QString& key);

    // A text that must name a case of an enumeration, through `fromText`.
    template <typename Enum> Enum choice(const QString& key, std::optional<Enum> (*fromText)(const QString&))
    {
        const QString name = text(key);
        const std::optional<Enum> value = m_failure ? std::nullopt : fromText(name);
        if (!value)
            fail(key, QStringLiteral("names no case"));
        return value.value_or(Enum{});
    }

    // A list of records, each read by its own `fromJson`; a failure inside
    // fails this record too.
    template <typename Record> std::optional<QList<Record>> optionalRecords(const QString& key)
    {
        const auto list = take(key, QJsonValue::Array, false);
        if (!list)
            return std::nullopt;
        QList<Record> records;
        for (const QJsonValue& element : list->toArray()) {
            auto record = Record::fromJson(element);
            if (!record) {
                fail(key, QStringLiteral("› ") + record.error().detail());
                return std::nullopt;
            }
            records.append(std::move(*record));
        }
        return records;
    }

    // The record when every field read, else the first failure.
    template <typename Record> std::expected<Record, LinkError> result(Record record) const
    {
        if (m_failure)
            return std::unexpected(*m_failure);
        return record;
    }

private:
    std::optional<QJsonValue> take(const QString& key, QJsonValue::Type type, bool required);
    void fail(const QString& key, const QString& why);

    QJsonObject m_object;
    std::optional<LinkError> m_failure;
};

// Writes an optional field only when it has a value: the link leaves absent
// fields out rather than writing null.
template <typename Value> void putOptional(QJsonObject& object, const QString& key, const std::optional<Value>& value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace MacLink
