/*
 * Merges the repositories reached by the provider's logins with those known only through the
 * hosted account. The reachable list is taken by value, extended and sorted, so the caller's copy
 * is left as it was.
 */
#include "account/combined_repositories.h"

#include <QSet>

QList<RepositorySummary> combinedRepositories(QList<RepositorySummary> reachable, const QList<ScanRepo>& account,
                                              Provider provider)
{
    // Keys are lower-cased "owner/name", so "Acme/Tool" from a login hides "acme/tool" from the
    // account.
    QSet<QString> reached;
    for (const RepositorySummary& repository : std::as_const(reachable))
        reached.insert((repository.ownerLogin + u'/' + repository.name).toLower());
    const QString word = rawText(provider);
    for (const ScanRepo& repo : account) {
        if (repo.provider != word || reached.contains(repo.full_name.toLower()))
            continue;
        std::optional<QDateTime> pushedAt;
        if (repo.pushed_at) {
            // Seconds alone, or with their fraction.
            const QDateTime read = QDateTime::fromString(*repo.pushed_at, Qt::ISODateWithMs);
            // A date that can't be read leaves the push time unset but keeps the repository.
            if (read.isValid())
                pushedAt = read.toUTC();
        }
        reachable.append(RepositorySummary{.id = repo.id(),
                                           .name = repo.name,
                                           .ownerLogin = repo.owner_login,
                                           .isPrivate = repo.is_private,
                                           .isArchived = false,
                                           .pushedAt = pushedAt,
                                           .repositoryDescription = std::nullopt,
                                           .defaultBranchName = std::nullopt,
                                           .packagesOnly = true});
    }
    // Sorting comes after the appends, so packages-only entries take their place among the others.
    RepositorySummary::sortForPicker(reachable);
    return reachable;
}
