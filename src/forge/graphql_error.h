#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One error of a GraphQL reply.
struct GraphQLError {
    // A step of the path to the field the error is about: a field's key or a
    // list's index.
    using PathElement = std::variant<QString, qint64>;

    QString message;
    // GitHub's class of error, such as "FORBIDDEN".
    std::optional<QString> type;
    std::optional<QList<PathElement>> path;

    friend bool operator==(const GraphQLError&, const GraphQLError&) = default;
};
