/*
 * Keeps the granted repositories as a sorted list of keys, one a line, read and written through
 * SignedGrants. Lookups compare a checkout's repository key with that list, and both ways of
 * changing it go through `store`, which edits the list SignedGrants hands it rather than one read
 * beforehand.
 */
#include "agents/commands_allowed.h"

#include "code/workspace/language_trust_key.h"
#include "platform/signed_grants.h"

#include <algorithm>

std::optional<QString> CommandsAllowed::repositoryKey(const QString& checkout)
{
    return LanguageTrustKey::forRepository(checkout);
}

namespace {

// Nothing stored gives an empty list, and so no grants. Empty lines are skipped, and sorting here
// makes the result independent of the stored order.
QStringList keysIn(const std::optional<QByteArray>& stored)
{
    if (!stored)
        return {};
    QStringList keys = QString::fromUtf8(*stored).split(u'\n', Qt::SkipEmptyParts);
    std::ranges::sort(keys);
    return keys;
}

} // namespace

QStringList CommandsAllowed::repositories() const
{
    return keysIn(m_grants->read(*m_defaults, key, signatureKey));
}

CommandsAllowed::Commands CommandsAllowed::commands(const QString& checkout) const
{
    // Without a repository key the answer is `ask`, the same as for a repository that is not
    // listed.
    const std::optional<QString> repository = repositoryKey(checkout);
    return repository && repositories().contains(*repository) ? Commands::runWithoutAsking : Commands::ask;
}

std::expected<void, KeychainError> CommandsAllowed::set(Commands commands, const QString& checkout) const
{
    const std::optional<QString> repository = repositoryKey(checkout);
    if (!repository)
        return {};
    return store([commands, repository = *repository](QStringList& keys) {
        // Removing first keeps a key from being listed twice when a repository is granted again;
        // for `ask` the removal is the whole change.
        keys.removeAll(repository);
        switch (commands) {
        case Commands::ask:
            break;
        case Commands::runWithoutAsking:
            keys.append(repository);
            break;
        }
    });
}

std::expected<void, KeychainError> CommandsAllowed::revoke(const QString& repositoryKey) const
{
    return store([repositoryKey](QStringList& keys) { keys.removeAll(repositoryKey); });
}

std::expected<void, KeychainError> CommandsAllowed::store(const std::function<void(QStringList&)>& change) const
{
    // `change` is captured by copy, and the callers' lambdas hold copies too, because a grant can
    // be stored after this call has returned, once the keychain answers.
    return m_grants->write(*m_defaults, key, signatureKey, [change](const std::optional<QByteArray>& trusted) {
        QStringList keys = keysIn(trusted);
        change(keys);
        std::ranges::sort(keys);
        return keys.join(u'\n').toUtf8();
    });
}
