#include "account/json_fields.h"

#include "platform/iso_date.h"
#include "platform/json_reader.h"
#include "platform/uuid_text.h"

std::expected<QJsonValue, ReadFailure> JsonFields::parse(const QByteArray& body)
{
    auto value = JsonReader::read(body, {.top = JsonReader::Top::ObjectOrArray});
    if (!value)
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::other,
                                           .path = {},
                                           .detail = QStringLiteral("the answer is ") + value.error().message()});
    return std::move(*value);
}

std::expected<QJsonArray, ReadFailure> JsonFields::parseRows(const QByteArray& body)
{
    const auto value = parse(body);
    if (!value)
        return std::unexpected(value.error());
    if (!value->isArray())
        return std::unexpected(ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = {}, .detail = {}});
    return value->toArray();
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

std::optional<QJsonValue> JsonFields::present(const QString& key, QJsonValue::Type type, Need need)
{
    if (m_failure)
        return std::nullopt;
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd()) {
        if (need == Need::required)
            fail(ReadFailure::Kind::missingKey, key);
        return std::nullopt;
    }
    if (found->isNull()) {
        if (need == Need::required)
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
    return present(key, QJsonValue::String, Need::required).value_or(QJsonValue()).toString();
}

std::optional<QString> JsonFields::optionalText(const QString& key)
{
    const auto value = present(key, QJsonValue::String, Need::optional);
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<qint64> JsonFields::optionalInteger(const QString& key)
{
    const auto value = present(key, QJsonValue::Double, Need::optional);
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
    const auto value = present(key, QJsonValue::Array, Need::optional);
    return value ? std::optional(value->toArray()) : std::nullopt;
}

std::optional<QJsonObject> JsonFields::optionalObject(const QString& key)
{
    const auto value = present(key, QJsonValue::Object, Need::optional);
    return value ? std::optional(value->toObject()) : std::nullopt;
}

void JsonFields::failWith(const QString& key, const QString& detail)
{
    if (!m_failure)
        m_failure = ReadFailure{.kind = ReadFailure::Kind::other, .path = path(key), .detail = detail};
}

qint64 JsonFields::integer(const QString& key)
{
    if (!present(key, QJsonValue::Double, Need::required))
        return 0;
    return optionalInteger(key).value_or(0);
}

std::optional<bool> JsonFields::optionalBool(const QString& key)
{
    const auto value = present(key, QJsonValue::Bool, Need::optional);
    return value ? std::optional(value->toBool()) : std::nullopt;
}

bool JsonFields::flag(const QString& key)
{
    return present(key, QJsonValue::Bool, Need::required).value_or(QJsonValue(false)).toBool();
}

std::optional<double> JsonFields::optionalNumber(const QString& key)
{
    const auto value = present(key, QJsonValue::Double, Need::optional);
    return value ? std::optional(value->toDouble()) : std::nullopt;
}

double JsonFields::number(const QString& key)
{
    return present(key, QJsonValue::Double, Need::required).value_or(QJsonValue(0)).toDouble();
}

std::optional<QUuid> JsonFields::identifierIn(const std::optional<QJsonValue>& value, const QString& key)
{
    if (!value)
        return std::nullopt;
    const std::optional<QUuid> id = parseUuid(value->toString());
    if (!id)
        failWith(key, QStringLiteral("Not an identifier: ") + value->toString());
    return id;
}

QUuid JsonFields::identifier(const QString& key)
{
    return identifierIn(present(key, QJsonValue::String, Need::required), key).value_or(QUuid());
}

std::optional<QUuid> JsonFields::optionalIdentifier(const QString& key)
{
    return identifierIn(present(key, QJsonValue::String, Need::optional), key);
}

std::optional<QDateTime> JsonFields::optionalDate(const QString& key)
{
    const auto value = present(key, QJsonValue::String, Need::optional);
    if (!value)
        return std::nullopt;
    const std::optional<QDateTime> date = parseInternetDate(value->toString());
    if (!date)
        failWith(key, QStringLiteral("Not a date: ") + value->toString());
    return date;
}

QDateTime JsonFields::date(const QString& key)
{
    if (!present(key, QJsonValue::String, Need::required))
        return {};
    return optionalDate(key).value_or(QDateTime());
}

std::optional<QStringList> JsonFields::optionalTextList(const QString& key)
{
    const auto list = optionalList(key);
    if (!list)
        return std::nullopt;
    QStringList texts;
    for (qsizetype i = 0; i < list->size(); ++i) {
        if (!list->at(i).isString()) {
            if (!m_failure)
                m_failure = ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = path(key, i), .detail = {}};
            return std::nullopt;
        }
        texts.append(list->at(i).toString());
    }
    return texts;
}

QStringList JsonFields::textList(const QString& key)
{
    if (!present(key, QJsonValue::Array, Need::required))
        return {};
    return optionalTextList(key).value_or(QStringList());
}

std::optional<QMap<QString, std::optional<QString>>> JsonFields::optionalTextMap(const QString& key, Nulls nulls)
{
    const auto object = optionalObject(key);
    if (!object)
        return std::nullopt;
    QMap<QString, std::optional<QString>> map;
    for (auto entry = object->constBegin(); entry != object->constEnd(); ++entry) {
        if (entry->isString()) {
            map.insert(entry.key(), entry->toString());
        } else if (entry->isNull() && nulls == Nulls::allowed) {
            map.insert(entry.key(), std::nullopt);
        } else {
            if (!m_failure) {
                QStringList where = path(key);
                where.append(entry.key());
                m_failure = ReadFailure{.kind = ReadFailure::Kind::wrongType, .path = where, .detail = {}};
            }
            return std::nullopt;
        }
    }
    return map;
}
