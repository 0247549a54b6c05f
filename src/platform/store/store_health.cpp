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
    if (failure_)
        setFailure(std::nullopt);
}

void StoreHealth::setFailure(std::optional<Failure> failure)
{
    if (failure_ == failure)
        return;
    failure_ = std::move(failure);
    Q_EMIT failureChanged();
}

void StoreHealth::setInMemoryReason(std::optional<QString> reason)
{
    if (inMemoryReason_ == reason)
        return;
    inMemoryReason_ = std::move(reason);
    Q_EMIT inMemoryReasonChanged();
}
