#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// A repository the account can scan, as the repository listings give it.
// Fields bear the listing's keys.
struct ScanRepo {
    QString full_name;
    QString name;
    QString owner_login;
    bool is_private = false;
    std::optional<QString> language;
    QString provider;
    std::optional<QString> pushed_at;

    // The repository key: provider, ":" and the full name.
    QString id() const { return provider + u':' + full_name; }

    // "language" and "pushed_at" may be missing or null; the rest is required.
    static std::optional<ScanRepo> decode(const QJsonValue& value);

    friend bool operator==(const ScanRepo&, const ScanRepo&) = default;
};
