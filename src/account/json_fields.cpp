#include "account/json_fields.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::expected<QJsonValue, ReadFailure> JsonFields::parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::other, .path = {}, .detail = error.errorString()});
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

JsonFields::JsonFields(const QJsonValue& value, QStringList path) : m_object(value.toObject()), m_path(std::move(path))
{
    if (!value.isObject())
        m_failure = ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = m_path, .detail = {}};
}

QStringList JsonFields::path(const QString& key, std::optional<qsizetype> position) const
{
    QStringList path = m_path;
    path.append(key);
    if (position)
        path.append(QString::number(*position));
    return path;
}

void JsonFields::fail(ReadFailure::Kind kind, const QString& key)
{
    if (!m_failure)
        m_failure = ReadFailure{.kind = kind, .path = path(key), .detail = {}};
}

void JsonFields::adopt(const std::optional<ReadFailure>& failure)
{
    if (!m_failure && failure)
        m_failure = failure;
}

std::optional<QJsonValue> JsonFields::present(const QString& key, QJsonValue::Type type, bool required)
{
    if (m_failure)
        return std::nullopt;
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd()) {
        if (required)
            fail(ReadFailure::Kind::missingKey, key);
        return std::nullopt;
    }
    if (found->isNull()) {
        if (required)
            fail(ReadFailure::Kind::wrongType, key);
        return std::nullopt;
    }
    if (found->type() != type) {
        fail(ReadFailure::Kind::wrongType, key);
        return std::nullopt;
    }
    return *found;
}

QString JsonFields::text(const QString& key)
{
    return present(key, QJsonValue::String, true).value_or(QJsonValue()).toString();
}

std::optional<QString> JsonFields::optionalText(const QString& key)
{
    const auto value = present(key, QJsonValue::String, false);
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<qint64> JsonFields::optionalInteger(const QString& key)
{
    const auto value = present(key, QJsonValue::Double, false);
    if (!value)
        return std::nullopt;
    // QJsonValue keeps whole numbers exactly; a fraction is another type.
    const QVariant number = value->toVariant();
    if (number.typeId() != QMetaType::LongLong && number.typeId() != QMetaType::Int) {
        fail(ReadFailure::Kind::wrongType, key);
        return std::nullopt;
    }
    return value->toInteger();
}

std::optional<QJsonArray> JsonFields::optionalList(const QString& key)
{
    const auto value = present(key, QJsonValue::Array, false);
    return value ? std::optional(value->toArray()) : std::nullopt;
}

std::optional<QJsonObject> JsonFields::optionalObject(const QString& key)
{
    const auto value = present(key, QJsonValue::Object, false);
    return value ? std::optional(value->toObject()) : std::nullopt;
}
