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

// Runs the event loop until everything posted to this thread before the call
// has been handled: the barrier a check that something did not happen ends on,
// once the work it waits out has handed its result back.
inline bool waitForPostedEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return waitUntil([&reached] { return reached; });
}

// Runs the event loop until a zero-interval timer started now has fired, so
// that every zero-interval timer started before it has fired too: the barrier
// for work a widget puts off to the next turn of the loop.
inline bool waitForNextTurn()
{
    bool fired = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&fired] { fired = true; });
    return waitUntil([&fired] { return fired; });
}
