#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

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
            m_longest = std::max(m_longest, now - m_last - qint64(interval.count()) * 1'000'000);
            m_last = now;
        });
    }

    // Starts watching afresh.
    void start()
    {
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

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
