#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

class WireReader;

// A repository as the forges list it, with what the connect modal shows of it.
struct RepositorySummary {
    // GitHub's node id or GitLab's project id; "provider:owner/name" for a
    // repository only the hosted account reaches.
    QString id;
    QString name;
    QString ownerLogin;
    bool isPrivate = false;
    bool isArchived = false;
    std::optional<QDateTime> pushedAt;
    std::optional<QString> repositoryDescription;
    std::optional<QString> defaultBranchName;
    // Reached only through the hosted account's linked accounts: its packages
    // are scanned, but no login here can open it.
    bool packagesOnly = false;

    // "Pushed 3 days ago · main", the branch alone without a push date, or the
    // packages-only sentence. Counts have no singular form.
    QString statusLine(const QDateTime& now) const;

    // Unarchived before archived, then the latest push first (none counting as
    // the distant past); equal ones keep their order.
    static void sortForPicker(QList<RepositorySummary>& repositories);

    // One node of GitHub's repository list: "owner" { "login" },
    // "description", "defaultBranchRef" { "name" }.
    static RepositorySummary read(WireReader& reader, const QJsonObject& object);

    friend bool operator==(const RepositorySummary&, const RepositorySummary&) = default;
};
