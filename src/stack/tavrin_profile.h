#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QStringList>
#include <QUuid>

#include <optional>

// The hosted account's profile row. Fields bear the row's column names.
struct TavrinProfile {
    QUuid id;
    QString email;
    bool include_prerelease = false;
    std::optional<QDateTime> created_at;
    // The repositories last chosen for scanning; absent when no choice was
    // stored, which differs from an empty choice.
    std::optional<QStringList> scan_repos;

    // "id", "email" and "include_prerelease" are required; "created_at" (an ISO
    // 8601 date and time with its zone) and "scan_repos" may be missing or null.
    static std::optional<TavrinProfile> decode(const QJsonValue& value);

    // The chosen repositories as repository keys: an entry without a colon is
    // the full name of a GitHub repository.
    QStringList scanRepoKeys() const;

    friend bool operator==(const TavrinProfile&, const TavrinProfile&) = default;
};
