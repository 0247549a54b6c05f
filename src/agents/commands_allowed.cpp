#include "agents/commands_allowed.h"

#include "code/workspace/language_trust_key.h"
#include "platform/signed_grants.h"

#include <algorithm>

std::optional<QString> CommandsAllowed::repositoryKey(const QString& checkout)
{
    return LanguageTrustKey::forRepository(checkout);
}

QStringList CommandsAllowed::repositories() const
{
    const std::optional<QByteArray> stored = m_grants->read(*m_defaults, key, signatureKey);
    if (!stored)
        return {};
    QStringList keys = QString::fromUtf8(*stored).split(u'\n', Qt::SkipEmptyParts);
    std::ranges::sort(keys);
    return keys;
}

CommandsAllowed::Commands CommandsAllowed::commands(const QString& checkout) const
{
    const std::optional<QString> repository = repositoryKey(checkout);
    return repository && repositories().contains(*repository) ? Commands::runWithoutAsking : Commands::ask;
}

std::expected<void, KeychainError> CommandsAllowed::set(Commands commands, const QString& checkout) const
{
    const std::optional<QString> repository = repositoryKey(checkout);
    if (!repository)
        return {};
    QStringList keys = repositories();
    keys.removeAll(*repository);
    switch (commands) {
    case Commands::ask:
        break;
    case Commands::runWithoutAsking:
        keys.append(*repository);
        break;
    }
    return store(std::move(keys));
}

std::expected<void, KeychainError> CommandsAllowed::revoke(const QString& repositoryKey) const
{
    QStringList keys = repositories();
    keys.removeAll(repositoryKey);
    return store(std::move(keys));
}

std::expected<void, KeychainError> CommandsAllowed::store(QStringList repositories) const
{
    std::ranges::sort(repositories);
    return m_grants->write(*m_defaults, key, signatureKey, repositories.join(u'\n').toUtf8());
}
