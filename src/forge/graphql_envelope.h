#pragma once

#include "forge/client_error.h"
#include "forge/graphql_error.h"
#include "forge/rate_limit.h"
#include "forge/wire_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <expected>
#include <functional>
#include <optional>

// Every GitHub GraphQL reply: the data the document asked for, its errors, or
// both. A reply with data is used even beside errors (which are logged as a
// partial answer); one without data fails with its errors; one that does not
// read fails with its errors when it lists any, else as unreadable. Failing
// with an error that says the query budget is spent, it fails as a rate limit
// instead, with `resetAt`: when the budget comes back, as the reply's headers
// say.
namespace GraphQLEnvelope {

template <typename T> struct Reply {
    T data;
    QList<GraphQLError> errors;
};

template <typename T> using DataReader = std::function<T(WireReader&, const QJsonObject&)>;

// The data object and the errors of a body, or why it does not read.
struct Shape {
    std::optional<QJsonObject> data;
    QList<GraphQLError> errors;
};
std::expected<Shape, ClientError> shape(const QByteArray& body, const std::optional<QDateTime>& resetAt,
                                        const std::function<void(WireReader&, const QJsonObject&)>& check);

template <typename T>
std::expected<Reply<T>, ClientError> read(const QByteArray& body, const std::optional<QDateTime>& resetAt,
                                          const DataReader<T>& readData)
{
    std::optional<T> data;
    const auto read =
        shape(body, resetAt, [&](WireReader& reader, const QJsonObject& object) { data = readData(reader, object); });
    if (!read)
        return std::unexpected(read.error());
    return Reply<T>{std::move(*data), read->errors};
}

GraphQLError readError(WireReader& reader, const QJsonObject& object);
RateLimit readRateLimit(WireReader& reader, const QJsonObject& object);
// The messages of the errors, joined by "; ".
QString summary(const QList<GraphQLError>& errors);

} // namespace GraphQLEnvelope
