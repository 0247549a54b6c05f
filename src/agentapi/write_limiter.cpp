#include "agentapi/write_limiter.h"

bool WriteLimiter::allow(const QDateTime& now)
{
    const QDateTime oldestKept = now.addSecs(-60);
    m_recent.removeIf([&oldestKept](const QDateTime& date) { return date < oldestKept; });
    if (m_recent.size() >= perMinute)
        return false;
    m_recent.append(now);
    return true;
}
