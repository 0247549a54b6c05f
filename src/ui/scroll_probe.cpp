/*
 * Watches a scroll area and reports its geometry when the visible height, content length or offset
 * changes. attach finds the area and hooks the bar's signals and the resize events of viewport and
 * content; these lead to measure, which compares with the last report before it emits changed.
 * detach undoes the hooks, and must come before a new attach when only the content was replaced.
 */
#include "ui/scroll_probe.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

ScrollProbe::ScrollProbe(ScrollHandle* handle, QObject* parent) : QObject(parent), m_handle(handle) {}

ScrollProbe::~ScrollProbe()
{
    detach();
}

// The search starts at the parent of `inside`, so passing a viewport finds its own area. With a
// null widget or no area above it, the earlier attachment stays.
void ScrollProbe::attach(QWidget* inside)
{
    QAbstractScrollArea* scroll = nullptr;
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QAbstractScrollArea*>(w);
    if (!scroll)
        return;
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (m_handle)
        m_handle->scroll = scroll;
    if (m_scroll != scroll) {
        // detach clears m_scroll, so the new area is stored after it and before document reads it.
        detach();
        m_scroll = scroll;
        const QScrollBar* bar = scroll->verticalScrollBar();
        m_observers.append(connect(bar, &QScrollBar::valueChanged, this, &ScrollProbe::measure));
        m_observers.append(connect(bar, &QScrollBar::rangeChanged, this, &ScrollProbe::measure));
        for (QObject* observed : {static_cast<QObject*>(scroll->viewport()), static_cast<QObject*>(document())}) {
            if (observed) {
                observed->installEventFilter(this);
                m_filtered.append(observed);
            }
        }
    }
    measure();
}

void ScrollProbe::detach()
{
    for (const QMetaObject::Connection& observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    for (const QPointer<QObject>& observed : std::as_const(m_filtered)) {
        // An object deleted in the meantime reads as null here.
        if (observed)
            observed->removeEventFilter(this);
    }
    m_filtered.clear();
    m_scroll.clear();
}

QWidget* ScrollProbe::document() const
{
    const auto* area = qobject_cast<const QScrollArea*>(m_scroll.data());
    return area ? area->widget() : nullptr;
}

void ScrollProbe::measure()
{
    if (!m_scroll)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const double viewport = m_scroll->viewport()->height();
    const QWidget* content = document();
    // Without a content widget the length comes from the bar: a range of 0 to 600 and a viewport
    // of 400 make 1000.
    const ScrollGeometry now{viewport, content ? double(content->height()) : bar->maximum() - bar->minimum() + viewport,
                             double(bar->value())};
    // One layout can set off several of the hooks; equal results are reported once.
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT changed(now);
}

bool ScrollProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        measure();
    return QObject::eventFilter(watched, event);
}

#include "moc_scroll_probe.cpp"
