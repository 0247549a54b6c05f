#pragma once

#include "relay/link_error.h"

#include <QJsonObject>
#include <QJsonValue>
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

    // The record when every field read, else the first failure.
    template <typename Record> std::expected<Record, LinkError> result(Record record) const
    {
        if (m_failure)
            return std::unexpected(*m_failure);
        return record;
    }

private:
    std::optional<QJsonValue> take(const QString& key, QJsonValue::Type type, bool required);
    void fail(const QString& key, const char* why);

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
