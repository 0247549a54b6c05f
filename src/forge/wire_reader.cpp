/*
 * Turns single JSON fields into typed values while remembering the first thing that went wrong.
 * Required fields share one presence check, and optional ones return early on a missing or null
 * key; both then check the type. A failed read still returns a value, so callers can read a whole
 * record and must consult `ok()` before trusting it. Date fields add a check of form and calendar
 * on top of the text readers.
 */
#include "forge/wire_reader.h"

#include <QRegularExpression>

void WireReader::fail(const QString& reason)
{
    // `ok()` takes an empty `m_error` as success, so a reason must never be empty. Later failures
    // are often consequences of the first and would hide it.
    if (m_error.isEmpty())
        m_error = reason;
}

QJsonValue WireReader::required(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // Null is turned into undefined, so callers have a single value to test for "already reported"
    // and do not add a type error of their own.
    if (value.isUndefined() || value.isNull()) {
        fail(QStringLiteral("\"%1\" is missing").arg(key));
        return QJsonValue(QJsonValue::Undefined);
    }
    return value;
}

void WireReader::wrongType(QLatin1StringView key, const char* what)
{
    fail(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(what)));
}

QString WireReader::text(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isUndefined() && !value.isString())
        wrongType(key, "a text");
    // For a value of another type the conversion gives an empty string, which serves as the blank
    // result.
    return value.toString();
}

std::optional<QString> WireReader::optionalText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        wrongType(key, "a text");
        return std::nullopt;
    }
    return value.toString();
}

qint64 WireReader::integer(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (value.isUndefined())
        return 0;
    // JSON numbers may carry fractions. For 2.5 `toInteger` falls back to 0, which differs from
    // 2.5 and is refused; 2.0 converts to 2 and passes.
    if (!value.isDouble() || value.toDouble() != double(value.toInteger())) {
        wrongType(key, "a whole number");
        return 0;
    }
    return value.toInteger();
}

std::optional<qint64> WireReader::optionalInteger(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The key is present here, so only the type can still fail. In that case the result holds 0
    // and is not empty; `ok()` tells the difference.
    return integer(object, key);
}

bool WireReader::flag(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isUndefined() && !value.isBool())
        wrongType(key, "a flag");
    return value.toBool();
}

std::optional<QDateTime> WireReader::internetDate(const QString& text, Fractions fractions)
{
    // The form is checked before parsing because Qt's ISO parser also takes looser texts, such as
    // one without an offset, which it would read as local time. Both patterns are static, so they
    // are built once.
    static const QRegularExpression whole(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    static const QRegularExpression fractional(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpression& form = fractions == Fractions::allowed ? fractional : whole;
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks only digits and separators; a month of 13 matches it and is stopped here.
    if (!date.isValid())
        return std::nullopt;
    // Offsets are folded into UTC, so 10:00:00+02:00 becomes 08:00:00Z.
    return date.toUTC();
}

QDateTime WireReader::date(const QJsonObject& object, QLatin1StringView key)
{
    const QString written = text(object, key);
    // `ok()` covers the whole reader, so a failure in an earlier field also leaves this date blank
    // without parsing it.
    if (!ok())
        return {};
    if (const std::optional<QDateTime> read = internetDate(written, m_fractions))
        return *read;
    wrongType(key, "an internet date-time");
    return {};
}

std::optional<QDateTime> WireReader::optionalDate(const QJsonObject& object, QLatin1StringView key)
{
    const std::optional<QString> written = optionalText(object, key);
    // Covers an absent key as well as a value of the wrong type, which `optionalText` has already
    // reported.
    if (!written)
        return std::nullopt;
    if (std::optional<QDateTime> read = internetDate(*written, m_fractions))
        return read;
    wrongType(key, "an internet date-time");
    return std::nullopt;
}

std::optional<QUrl> WireReader::optionalURL(const QJsonObject& object, QLatin1StringView key)
{
    const std::optional<QString> written = optionalText(object, key);
    if (!written)
        return std::nullopt;
    QUrl url(*written, QUrl::StrictMode);
    if (!url.isValid() || written->isEmpty()) {
        wrongType(key, "an address");
        return std::nullopt;
    }
    return url;
}

QJsonObject WireReader::object(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isUndefined() && !value.isObject())
        wrongType(key, "an object");
    // After a failure this is an empty object, so nested reads can carry on; the complaints they
    // raise do not replace the first reason.
    return value.toObject();
}

std::optional<QJsonObject> WireReader::optionalObject(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject()) {
        wrongType(key, "an object");
        return std::nullopt;
    }
    return value.toObject();
}

QJsonArray WireReader::array(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = required(object, key);
    if (!value.isUndefined() && !value.isArray())
        wrongType(key, "a list");
    return value.toArray();
}
