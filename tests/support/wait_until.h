#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>
#include <functional>

// Runs the event loop until the condition holds or the limit passes. Tests wait
// for a state this way instead of sleeping for a guessed time. Between events
// the loop sleeps rather than spins, so a waiting test leaves the processor to
// the git, the server or the thread it waits on; the short timer wakes it for a
// condition that no event of this thread reports, such as a file another
// process writes.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QDeadlineTimer deadline(limit);
    QTimer wake;
    wake.start(std::chrono::milliseconds(5));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
