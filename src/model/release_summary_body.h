#pragma once

#include "model/briefing_item.h"
#include "platform/store/store_value.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <expected>
#include <optional>

// The summary of one release's notes: what breaks, what is deprecated, what else
// is notable, and where a migration guide is. It travels as one JSON object with
// the keys "breaking", "deprecations", "notable" and "migrationUrl"; an absent
// field is left out, and an absent list differs from an empty one.
struct ReleaseSummaryBody {
    std::optional<QList<BriefingItem>> breaking;
    std::optional<QList<BriefingItem>> deprecations;
    std::optional<QList<BriefingItem>> notable;
    std::optional<QString> migrationUrl;

    // Why a JSON value is no summary: a value of the wrong type, or an item
    // without a title. No partial summary is ever made.
    struct DecodingError {
        QString detail;
        QString message() const;
    };

    // Keys other than the summary's and its items' are ignored.
    static std::expected<ReleaseSummaryBody, DecodingError> fromJson(const QJsonValue& value);
    static std::expected<ReleaseSummaryBody, DecodingError> decode(const QByteArray& json);

    QJsonObject toJson() const;
    // Compact, with sorted keys.
    QByteArray encode() const;

    friend bool operator==(const ReleaseSummaryBody&, const ReleaseSummaryBody&) = default;
};

size_t qHash(const ReleaseSummaryBody& body, size_t seed = 0);

// Kept as its JSON bytes; absent is NULL.
template <> struct StoreValue<std::optional<ReleaseSummaryBody>> {
    static constexpr const char* sqlType = "BLOB";
    static QVariant write(const std::optional<ReleaseSummaryBody>& body);
    static std::optional<ReleaseSummaryBody> read(const QVariant& value);
};
