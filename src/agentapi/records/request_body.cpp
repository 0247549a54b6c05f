#include "agentapi/records/request_body.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

std::optional<RequestBody> RequestBody::parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return RequestBody(document.object());
}

std::optional<QString> RequestBody::text(const QString& key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        m_readable = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<int> RequestBody::integer(const QString& key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        m_readable = false;
        return std::nullopt;
    }
    return int(number);
}
