#pragma once

#include "platform/store/store_error.h"

#include <QDateTime>
#include <QObject>

#include <optional>

// The one record of the last save that failed, until a later save succeeds; the
// board shows it. It also says when this launch could not use the store on disk,
// so the interface can tell the user that nothing will be kept.
class StoreHealth : public QObject {
    Q_OBJECT

public:
    struct Failure {
        QDateTime at;
        QString message;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    static StoreHealth& shared();

    std::optional<Failure> failure() const { return m_failure; }
    // Logs the refusal with what was being done and keeps it as the failure.
    void record(const StoreError& error, const QString& label);
    // After a successful save; tells observers only when a failure was set.
    void clear();

    // Why the bench runs on a store in memory this launch, when it does.
    std::optional<QString> inMemoryReason() const { return m_inMemoryReason; }
    void setInMemoryReason(std::optional<QString> reason);

Q_SIGNALS:
    void failureChanged();
    void inMemoryReasonChanged();

private:
    StoreHealth() = default;
    void setFailure(std::optional<Failure> failure);

    std::optional<Failure> m_failure;
    std::optional<QString> m_inMemoryReason;
};
