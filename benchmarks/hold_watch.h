#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <time.h>

// How long the interface thread was held at a time: a timer that asks to fire
// every millisecond and records how late each firing came. Only what runs
// while the event loop turns is seen; a benchmark reads it around its own
// side and never around a reference that blocks the thread itself.
class HoldWatch {
public:
    static constexpr std::chrono::milliseconds interval{1};

    HoldWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 late = now - m_last - qint64(interval.count()) * 1'000'000;
            m_longest = std::max(m_longest, late);
            m_last = now;
            const qint64 worked = threadTime();
            if (!m_whatRuns)
                return;
            const std::string what = m_whatRuns();
            qint64& longest = m_longestBy[what];
            longest = std::max(longest, late);
            m_workedBy[what] += worked - m_lastWorked;
            m_lastWorked = worked;
        });
    }

    // Starts watching afresh. With `whatRuns`, which names the work going on
    // when it is asked, each hold is also kept under the name it gives as the
    // hold ends: the work that held the thread last.
    void start(std::function<std::string()> whatRuns = {})
    {
        m_whatRuns = std::move(whatRuns);
        m_longestBy.clear();
        m_workedBy.clear();
        m_lastWorked = threadTime();
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest lateness seen since `start`, in milliseconds, up to now.
    double longestMilliseconds()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 pending = now - m_last - qint64(interval.count()) * 1'000'000;
        return double(std::max(m_longest, pending)) / 1e6;
    }
    void stop() { m_timer.stop(); }
    // The longest hold under each name `whatRuns` gave, in milliseconds.
    std::map<std::string, double> longestByWhatRan() const
    {
        std::map<std::string, double> out;
        for (const auto& [what, late] : m_longestBy)
            out[what] = double(std::max<qint64>(late, 0)) / 1e6;
        return out;
    }

    // The time the thread spent working, not waiting, under each name
    // `whatRuns` gave, in milliseconds: each stretch between two firings
    // counts for the name given as it ends.
    std::map<std::string, double> workedByWhatRan() const
    {
        std::map<std::string, double> out;
        for (const auto& [what, worked] : m_workedBy)
            out[what] = double(worked) / 1e6;
        return out;
    }

private:
    // The calling thread's own processor time, in nanoseconds.
    static qint64 threadTime()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    std::function<std::string()> m_whatRuns;
    std::map<std::string, qint64> m_longestBy;
    qint64 m_lastWorked = 0;
    std::map<std::string, qint64> m_workedBy;
};
