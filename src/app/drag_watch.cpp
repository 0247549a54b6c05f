#include "app/drag_watch.h"

#include "app/bench_drag.h"

#include <QGuiApplication>

DragWatch::DragWatch(BenchDrag& drag, std::function<void(BenchDrag&)> end, std::chrono::milliseconds interval)
    : QObject(&drag), m_drag(&drag), m_end(std::move(end)), m_interval(interval)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DragWatch::check);
    m_timer.start(0);
}

void DragWatch::cancel()
{
    m_timer.stop();
    deleteLater();
}

void DragWatch::check()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_timer.start(m_interval);
        return;
    }
    // The end routine cancels this watch itself; hold the routine so that
    // running it does not depend on the watch.
    const std::function<void(BenchDrag&)> end = m_end;
    cancel();
    if (m_drag)
        end(*m_drag);
}

#include "moc_drag_watch.cpp"
