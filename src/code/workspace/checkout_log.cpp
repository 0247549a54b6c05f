/*
 * Reads the commits on a background thread and hands them back to this object, which replaces its
 * list and signals only if they still matter.
 */
#include "code/workspace/checkout_log.h"

#include "code/workspace/repository_checkouts.h"
#include "platform/background_work.h"

CheckoutLog::CheckoutLog(const RepositoryCheckouts& checkouts, QObject* parent)
    : QObject(parent), m_checkouts(checkouts)
{}

void CheckoutLog::loadLog()
{
    if (!m_checkouts.checkout())
        return;
    // A copy for the worker, as the current checkout may change while it runs.
    const QString folder = *m_checkouts.checkout();
    runInBackground(
        this,
        [folder] {
            const auto repository = GitRepository::open(folder);
            if (!repository)
                return QList<GitLogEntry>();
            // A failed lookup and a HEAD without a commit both end as an empty list.
            const auto head = (*repository)->resolve(QStringLiteral("HEAD")).value_or(std::nullopt);
            return head ? (*repository)->log(*head, 50) : QList<GitLogEntry>();
        },
        [this, folder](const QList<GitLogEntry>& entries) {
            // Drops the result of a checkout left meanwhile, and stays silent when nothing
            // changed.
            if (m_checkouts.checkout() != folder || entries == m_log)
                return;
            m_log = entries;
            Q_EMIT logChanged();
        },
        // The user waits for the log panel to fill.
        PoolPriority::userInitiated);
}

void CheckoutLog::clear()
{
    if (m_log.isEmpty())
        return;
    m_log.clear();
    Q_EMIT logChanged();
}

#include "moc_checkout_log.cpp"
