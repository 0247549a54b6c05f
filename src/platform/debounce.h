#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// Runs a write once a run of changes settles: `settle` after the last change,
// so that a burst costs one write, but never later than twice `settle` after
// the first change still unwritten, so that changes that never stop (steady
// typing) still reach the disk. A timer that restarted on every change would
// wait for as long as they went on. Interface thread only.
class Debounce {
public:
    // Calls `then` after the wait unless `context` is gone first.
    using Sleep = std::function<void(std::chrono::milliseconds wait, QObject* context, std::function<void()> then)>;
    static void sleepOnTimer(std::chrono::milliseconds wait, QObject* context, std::function<void()> then);

    struct Timing {
        std::chrono::milliseconds settle;
        // A timer, unless a test moves time on by hand.
        Sleep sleep = sleepOnTimer;
    };

    // The waits end with `owner`, which holds the debounce.
    explicit Debounce(QObject& owner) : m_owner(owner) {}
    Debounce(const Debounce&) = delete;
    Debounce& operator=(const Debounce&) = delete;

    // A change: `write` (in place of one given before) runs when it is due.
    void touch(const Timing& timing, std::function<void()> write);
    // Nothing pending runs.
    void cancel();
    bool isPending() const { return bool(m_write); }

private:
    void wake(quint64 run, quint64 change);

    QObject& m_owner;
    std::function<void()> m_write;
    // Counts runs of changes and the changes in them; a wait that wakes to
    // a later count than its own has nothing to do.
    quint64 m_run = 0;
    quint64 m_change = 0;
};
