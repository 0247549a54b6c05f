#pragma once

#include "status/feed_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

// Strict reads of a feed's JSON members: a required member that is missing,
// or any member of the wrong type, makes the whole document unreadable; an
// optional member that is absent or null reads as none.
namespace FeedFields {

std::expected<QJsonObject, FeedError> object(const QByteArray& body);
std::expected<QJsonArray, FeedError> array(const QByteArray& body);

std::expected<QString, FeedError> string(const QJsonObject& object, QLatin1StringView key);
std::expected<std::optional<QString>, FeedError> optionalString(const QJsonObject& object, QLatin1StringView key);
std::expected<std::optional<QJsonObject>, FeedError> optionalObject(const QJsonObject& object, QLatin1StringView key);
std::expected<QJsonArray, FeedError> optionalArray(const QJsonObject& object, QLatin1StringView key);
std::expected<std::optional<double>, FeedError> optionalNumber(const QJsonObject& object, QLatin1StringView key);
// Each element of the array as an object.
std::expected<QList<QJsonObject>, FeedError> objects(const QJsonArray& array);

} // namespace FeedFields

// Binds `name` to the read's value, or returns its failure from the enclosing
// reader: every member read looks the same and none is left unchecked.
#define FEED_TRY(name, read)                                                                                           \
    auto name##Read = (read);                                                                                          \
    if (!name##Read)                                                                                                   \
        return std::unexpected(name##Read.error());                                                                    \
    auto name = std::move(*name##Read)
