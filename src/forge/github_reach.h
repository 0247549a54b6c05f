#pragma once

#include "forge/repo_slug.h"

#include <QHash>
#include <QString>

#include <optional>

class Defaults;

// Which further GitHub login last reached each repository, kept in the
// settings under "githubRepoLogins" by the repository's "owner/name" in lower
// case. No entry means the main login, or nothing known: the main login is
// never written. It is only a hint for picking a login, so any content reads,
// and a stored value of the wrong shape reads as no entries.
class GitHubReach {
public:
    explicit GitHubReach(Defaults& defaults);

    static QString reachKey(const QString& owner, const QString& name);

    std::optional<QString> remembered(const RepoSlug& slug) const;
    // Each "owner/name", in any case, to its login, or to none for the main
    // login (which removes the entry). Writes the whole map, also for no
    // entries.
    void remember(const QHash<QString, std::optional<QString>>& logins) const;
    // Drops every entry of that login.
    void forget(const QString& login) const;

private:
    QHash<QString, QString> map() const;
    void store(const QHash<QString, QString>& map) const;

    Defaults& m_defaults;
};
