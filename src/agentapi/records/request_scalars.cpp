/*
 * Reads numbers and flags from a JSON object, and remembers in one flag whether any read met the
 * wrong type. Callers should look at readable after their last read.
 */
#include "agentapi/records/request_scalars.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::optional<RequestScalars> RequestScalars::parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON with an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return RequestScalars(document.object());
}

std::optional<double> RequestScalars::number(const QString& key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble()) {
        m_readable = false;
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<bool> RequestScalars::flag(const QString& key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // There is no conversion: 1 or "true" does not count as a flag.
    if (!value.isBool()) {
        m_readable = false;
        return std::nullopt;
    }
    return value.toBool();
}
