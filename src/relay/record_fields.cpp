/*
 * Pulls typed values out of one JSON object, with take as the common gate for presence, null and
 * type. Getters do not report failure to the caller directly: they note it in m_failure and return
 * an empty value, zero, false or none. What they return therefore counts only once result, called
 * after the last field, has found no failure.
 */
#include "relay/record_fields.h"

#include "relay/strict_base64.h"

namespace MacLink {

namespace {

// A JSON number that holds a whole number within 64 bits signed, else none.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    // Two different fallbacks tell a real zero from a failed conversion: 0 gives 0 both times, 1.5
    // gives 0 and then 1, and a real 1 already differs from 0 at the first call.
    const qint64 first = value.toInteger(0);
    if (first == 0 && value.toInteger(1) == 1)
        return std::nullopt;
    return first;
}

} // namespace

RecordFields::RecordFields(const QJsonValue& value) : m_object(value.toObject())
{
    if (!value.isObject())
        m_failure = LinkError(LinkError::Kind::undecodable, QStringLiteral("the record is not a JSON object"));
}

void RecordFields::fail(const QString& key, const QString& why)
{
    // Later failures are dropped, so callers need not check first. When choice finds its text
    // missing, its own “names no case” does not replace “is missing”.
    if (!m_failure)
        m_failure = LinkError(LinkError::Kind::undecodable, QStringLiteral("“%1” %2").arg(key, why));
}

std::optional<QJsonValue> RecordFields::take(const QString& key, QJsonValue::Type type, bool required)
{
    if (m_failure)
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    // value gives undefined for a key that is not there, so a missing key and an explicit null are
    // treated alike.
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(key, QStringLiteral("is missing"));
        return std::nullopt;
    }
    if (value.type() != type) {
        fail(key, QStringLiteral("has the wrong type"));
        return std::nullopt;
    }
    return value;
}

QString RecordFields::text(const QString& key)
{
    return take(key, QJsonValue::String, true).value_or(QJsonValue()).toString();
}

std::optional<QString> RecordFields::optionalText(const QString& key)
{
    const auto value = take(key, QJsonValue::String, false);
    if (!value)
        return std::nullopt;
    return value->toString();
}

std::optional<qint64> RecordFields::optionalInteger(const QString& key)
{
    const auto value = take(key, QJsonValue::Double, false);
    if (!value)
        return std::nullopt;
    const auto number = wholeNumber(*value);
    if (!number)
        fail(key, QStringLiteral("is not a whole number within 64 bits"));
    return number;
}

qint64 RecordFields::integer(const QString& key)
{
    // optionalInteger takes a missing key as no value, so presence is checked here first. Once
    // that has failed, the call below returns none at once and the result is 0; wrong types and
    // fractions are reported by optionalInteger.
    const bool wasPresent = m_object.contains(key) && !m_object.value(key).isNull();
    if (!wasPresent)
        fail(key, QStringLiteral("is missing"));
    return optionalInteger(key).value_or(0);
}

std::optional<bool> RecordFields::optionalBool(const QString& key)
{
    const auto value = take(key, QJsonValue::Bool, false);
    if (!value)
        return std::nullopt;
    return value->toBool();
}

bool RecordFields::boolean(const QString& key)
{
    return take(key, QJsonValue::Bool, true).value_or(QJsonValue(false)).toBool();
}

QByteArray RecordFields::bytes(const QString& key)
{
    const QString encoded = text(key);
    // After a failure, here or at an earlier field, the text is not the field's and is not worth
    // decoding.
    if (m_failure)
        return {};
    auto decoded = decodeBase64(encoded.toLatin1());
    if (!decoded)
        fail(key, QStringLiteral("is not base64"));
    return decoded.value_or(QByteArray());
}

std::optional<QMap<QString, QString>> RecordFields::optionalTextMap(const QString& key)
{
    const auto value = take(key, QJsonValue::Object, false);
    if (!value)
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not text, null included, fails the whole record under the map's key,
        // not the inner one. An empty object gives an empty map rather than none.
        if (!it->isString()) {
            fail(key, QStringLiteral("holds a value that is not text"));
            return std::nullopt;
        }
        map.insert(it.key(), it->toString());
    }
    return map;
}

} // namespace MacLink
