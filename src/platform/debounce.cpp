/*
 * Each touch leaves earlier timers running; wake() tells the stale ones by their run and change
 * numbers. An empty m_write means that no run is open.
 */
#include "platform/debounce.h"

#include <QTimer>

#include <utility>

namespace {

// A wait that marks the end of the run rather than of one change.
constexpr quint64 anyChange = 0;

} // namespace

void Debounce::sleepOnTimer(std::chrono::milliseconds wait, QObject* context, std::function<void()> then)
{
    QTimer::singleShot(wait, context, std::move(then));
}

void Debounce::touch(const Timing& timing, std::function<void()> write)
{
    if (!m_write) {
        ++m_run;
        timing.sleep(2 * timing.settle, &m_owner, [this, run = m_run] { wake(run, anyChange); });
    }
    m_write = std::move(write);
    ++m_change;
    timing.sleep(timing.settle, &m_owner, [this, run = m_run, change = m_change] { wake(run, change); });
}

void Debounce::cancel()
{
    m_write = nullptr;
}

void Debounce::wake(quint64 run, quint64 change)
{
    if (!m_write || run != m_run || (change != anyChange && change != m_change))
        return;
    // The write is taken out before it runs, so a touch made from inside it opens a new run.
    std::exchange(m_write, nullptr)();
}
