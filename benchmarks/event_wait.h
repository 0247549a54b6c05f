#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

// Runs the event loop until `condition` holds; false after `limit`. It sleeps
// between events rather than spinning, so the interface thread takes no core
// from the pool's threads doing the work that is timed; a tick wakes it to
// look at the condition at least every 2 ms.
inline bool waitForEvents(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QTimer tick;
    tick.start(std::chrono::milliseconds(2));
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (std::chrono::milliseconds(clock.elapsed()) > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
