#include "app/location_watch.h"

LocationWatch::LocationWatch(AppState& state, QObject* parent)
    : QObject(parent), m_state(&state), m_shown(state.navigation().location())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &LocationWatch::settle);
    connect(&state.navigation(), &BenchNavigation::locationChanged, this, [this] { m_settle.start(); });
}

void LocationWatch::settle()
{
    m_settle.stop();
    if (!m_state)
        return;
    BenchLocation now = m_state->navigation().location();
    if (now == m_shown)
        return;
    // Keep the new location before reporting, so a change the report causes
    // is seen as a move of its own.
    const BenchLocation left = std::exchange(m_shown, std::move(now));
    m_state->navigation().noteLeaving(left);
}

#include "moc_location_watch.cpp"
