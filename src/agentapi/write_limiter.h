#pragma once

#include <QDateTime>
#include <QList>

// The limit on creations through the agent API: projects, tasks and time
// entries together, at most `perMinute` within any 60 seconds, shared by every
// client of the process. Kept in memory only.
class WriteLimiter {
public:
    static constexpr int perMinute = 30;

    // Whether one more creation may happen at `now`; when it may, it is counted.
    // A creation exactly 60 seconds old still counts.
    bool allow(const QDateTime& now);

    // Frees the slot a creation allowed at `at` took, when it did not happen.
    void release(const QDateTime& at);

    const QList<QDateTime>& recent() const { return m_recent; }

private:
    QList<QDateTime> m_recent; // oldest first
};
