#include "forge/graphql_envelope.h"

#include "platform/json_reader.h"
#include "platform/log.h"

#include <QStringList>

#include <algorithm>

namespace {

std::optional<QList<GraphQLError>> envelopeErrors(WireReader& reader, const QJsonObject& body)
{
    const QJsonValue errors = body.value(QLatin1StringView("errors"));
    if (errors.isUndefined() || errors.isNull())
        return std::nullopt;
    if (!errors.isArray()) {
        reader.fail(QStringLiteral("\"errors\" is not a list"));
        return std::nullopt;
    }
    return reader.objects(errors.toArray(),
                          [&](const QJsonObject& error) { return GraphQLEnvelope::readError(reader, error); });
}

// A reply without usable data fails with its errors, or as a rate limit when
// one of them says the budget is spent: GitHub answers a spent GraphQL budget
// with status 200 and such an error.
ClientError failure(const QList<GraphQLError>& errors, const std::optional<QDateTime>& resetAt)
{
    static const QStringList spentTypes{QStringLiteral("RATE_LIMITED"), QStringLiteral("RATE_LIMIT")};
    const bool spent = std::ranges::any_of(
        errors, [](const GraphQLError& error) { return error.type && spentTypes.contains(*error.type); });
    return spent ? ClientError::rateLimited(resetAt) : ClientError::graphQL(errors);
}

// A body that did not read as the reply asked for: its errors when it lists
// any, else the reason it did not read.
ClientError unreadable(const QJsonObject& body, const QString& reason, const std::optional<QDateTime>& resetAt)
{
    WireReader reader;
    const std::optional<QList<GraphQLError>> errors = envelopeErrors(reader, body);
    if (reader.ok() && errors && !errors->isEmpty())
        return failure(*errors, resetAt);
    return ClientError::undecodable(reason);
}

} // namespace

namespace GraphQLEnvelope {

std::expected<Shape, ClientError> shape(const QByteArray& body, const std::optional<QDateTime>& resetAt,
                                        const std::function<void(WireReader&, const QJsonObject&)>& check)
{
    const auto document = JsonReader::object(body);
    if (!document)
        return std::unexpected(ClientError::undecodable(document.error()));
    WireReader reader;
    Shape read;
    read.data = reader.optionalObject(*document, QLatin1StringView("data"));
    const std::optional<QList<GraphQLError>> errors = envelopeErrors(reader, *document);
    read.errors = errors.value_or(QList<GraphQLError>());
    if (reader.ok() && read.data)
        check(reader, *read.data);
    if (!reader.ok())
        return std::unexpected(unreadable(*document, reader.error(), resetAt));
    if (!read.data)
        return std::unexpected(failure(read.errors, resetAt));
    if (!read.errors.isEmpty())
        qCCritical(lcGithub).noquote() << "Partial response:" << summary(read.errors);
    return read;
}

GraphQLError readError(WireReader& reader, const QJsonObject& object)
{
    GraphQLError error{
        .message = reader.text(object, QLatin1StringView("message")),
        .type = reader.optionalText(object, QLatin1StringView("type")),
        .path = std::nullopt,
    };
    const QJsonValue path = object.value(QLatin1StringView("path"));
    if (path.isUndefined() || path.isNull())
        return error;
    if (!path.isArray()) {
        reader.fail(QStringLiteral("\"path\" is not a list"));
        return error;
    }
    QList<GraphQLError::PathElement> elements;
    for (const QJsonValue& element : path.toArray()) {
        if (element.isDouble() && element.toDouble() == double(element.toInteger()))
            elements.append(element.toInteger());
        else if (element.isString())
            elements.append(element.toString());
        else
            reader.fail(QStringLiteral("a \"path\" element is neither a key nor an index"));
    }
    error.path = elements;
    return error;
}

RateLimit readRateLimit(WireReader& reader, const QJsonObject& object)
{
    return RateLimit{
        .cost = reader.integer(object, QLatin1StringView("cost")),
        .remaining = reader.integer(object, QLatin1StringView("remaining")),
        .resetAt = reader.date(object, QLatin1StringView("resetAt")),
    };
}

QString summary(const QList<GraphQLError>& errors)
{
    QStringList messages;
    for (const GraphQLError& error : errors)
        messages.append(error.message);
    return messages.join(QStringLiteral("; "));
}

} // namespace GraphQLEnvelope
