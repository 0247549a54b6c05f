/*
 * Keeps a sliding window of creation times, which `allow` fills and `release` corrects.
 */
#include "agentapi/write_limiter.h"

bool WriteLimiter::allow(const QDateTime& now)
{
    const QDateTime oldestKept = now.addSecs(-60);
    m_recent.removeIf([&oldestKept](const QDateTime& date) { return date < oldestKept; });
    // A refused attempt is not recorded, so retrying does not lengthen the wait.
    if (m_recent.size() >= perMinute)
        return false;
    m_recent.append(now);
    return true;
}

void WriteLimiter::release(const QDateTime& at)
{
    if (const qsizetype found = m_recent.lastIndexOf(at); found >= 0)
        m_recent.removeAt(found);
}
