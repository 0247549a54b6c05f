/*
 * Gives the request decoders typed access to a JSON object. Each typed read goes through member,
 * which separates an absent value from a misfit, and a misfit clears a flag that is never set
 * again.
 */
#include "agentapi/records/request_body.h"

#include "platform/json_reader.h"

#include <cmath>
#include <limits>

std::optional<RequestBody> RequestBody::parse(const QByteArray& bytes)
{
    auto read = JsonReader::object(bytes);
    if (!read)
        return std::nullopt;
    return RequestBody(std::move(*read));
}

std::optional<QJsonValue> RequestBody::member(const QString& key, bool (QJsonValue::*fits)() const)
{
    // A missing key gives an undefined value, which is handled like null.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!(value.*fits)()) {
        m_readable = false;
        return std::nullopt;
    }
    return value;
}

std::optional<QString> RequestBody::text(const QString& key)
{
    return member(key, &QJsonValue::isString).transform([](const QJsonValue& value) { return value.toString(); });
}

std::optional<int> RequestBody::integer(const QString& key)
{
    const std::optional<double> value = number(key);
    if (!value)
        return std::nullopt;
    // The range is checked before the cast, because converting an out-of-range double to int is
    // undefined behaviour. 3.0 passes as 3, while 3.5 is refused.
    if (std::trunc(*value) != *value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max()) {
        m_readable = false;
        return std::nullopt;
    }
    return int(*value);
}

std::optional<double> RequestBody::number(const QString& key)
{
    return member(key, &QJsonValue::isDouble).transform([](const QJsonValue& value) { return value.toDouble(); });
}

std::optional<bool> RequestBody::flag(const QString& key)
{
    return member(key, &QJsonValue::isBool).transform([](const QJsonValue& value) { return value.toBool(); });
}
