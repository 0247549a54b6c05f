/*
 * Reads the auth service's reply bodies into typed records, and pulls a readable message out of
 * its refusals. Each read parses the body first and returns at once if that fails, then collects
 * fields and judges them at the end. Nested objects get a JsonFields of their own, whose failure
 * has to be adopted by the outer one or it would go unnoticed.
 */
#include "account/auth_records.h"

#include "account/json_fields.h"
#include "platform/json_reader.h"

namespace {

// Shared by a bare user reply and the user inside a session. Failures are left in `fields`, so the
// caller must judge it before using the result.
AuthRecords::User userFrom(JsonFields& fields)
{
    AuthRecords::User user{.id = fields.text(QStringLiteral("id")), .email = fields.optionalText(QStringLiteral("email")),
                           .factors = {}};
    const QJsonArray factors = fields.optionalList(QStringLiteral("factors")).value_or(QJsonArray());
    for (qsizetype i = 0; i < factors.size(); ++i) {
        // The index goes into the path, so a bad second factor is reported under "factors" at 1.
        JsonFields factor(factors[i], fields.path(QStringLiteral("factors"), i));
        user.factors.append({.id = factor.text(QStringLiteral("id")),
                             .factorType = factor.optionalText(QStringLiteral("factor_type")),
                             .status = factor.optionalText(QStringLiteral("status"))});
        fields.adopt(factor.failure());
    }
    return user;
}

// Gives the record only if nothing was recorded against `fields`; call it after the last read and
// adopt.
template <typename Record> std::expected<Record, ReadFailure> judged(const JsonFields& fields, Record record)
{
    if (fields.failure())
        return std::unexpected(*fields.failure());
    return record;
}

} // namespace

std::expected<AuthRecords::Session, ReadFailure> AuthRecords::readSession(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    Session session{.accessToken = fields.optionalText(QStringLiteral("access_token")),
                    .refreshToken = fields.optionalText(QStringLiteral("refresh_token")),
                    .expiresIn = fields.optionalInteger(QStringLiteral("expires_in")),
                    .user = std::nullopt};
    // A session without a user is accepted; one with a malformed user fails as a whole.
    if (const auto user = fields.optionalObject(QStringLiteral("user"))) {
        JsonFields userFields(*user, fields.path(QStringLiteral("user")));
        session.user = userFrom(userFields);
        fields.adopt(userFields.failure());
    }
    return judged(fields, session);
}

std::expected<AuthRecords::User, ReadFailure> AuthRecords::readUser(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    const User user = userFrom(fields);
    return judged(fields, user);
}

std::expected<AuthRecords::Challenge, ReadFailure> AuthRecords::readChallenge(const QByteArray& body)
{
    const auto value = JsonFields::parse(body);
    if (!value)
        return std::unexpected(value.error());
    JsonFields fields(*value);
    const Challenge challenge{.id = fields.text(QStringLiteral("id"))};
    return judged(fields, challenge);
}

std::optional<QString> AuthRecords::refusalMessage(const QByteArray& body)
{
    const QJsonObject record = JsonReader::object(body).value_or(QJsonObject());
    // The order is the preference. A key whose value isn't a string is passed over, so a numeric
    // "message" beside a text "msg" gives the "msg".
    for (const char* key : {"error_description", "message", "msg", "error"}) {
        const QJsonValue value = record.value(QLatin1StringView(key));
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}
