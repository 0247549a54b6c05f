#include "platform/store/store_health.h"

#include "platform/log.h"

StoreHealth& StoreHealth::shared()
{
    static StoreHealth health;
    return health;
}

void StoreHealth::record(const StoreError& error, const QString& label)
{
    qCCritical(lcStore, "The store refused %s: %s", qPrintable(label), qPrintable(error.message()));
    setFailure(Failure{QDateTime::currentDateTimeUtc(), error.message()});
}

void StoreHealth::clear()
{
    if (m_failure)
        setFailure(std::nullopt);
}

void StoreHealth::setFailure(std::optional<Failure> failure)
{
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    Q_EMIT failureChanged();
}

void StoreHealth::setInMemoryReason(std::optional<QString> reason)
{
    if (m_inMemoryReason == reason)
        return;
    m_inMemoryReason = std::move(reason);
    Q_EMIT inMemoryReasonChanged();
}

#include "moc_store_health.cpp"
