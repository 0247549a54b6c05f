#include "ui/scroll_probe.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

ScrollProbe::ScrollProbe(ScrollHandle* handle, QObject* parent) : QObject(parent), handle_(handle) {}

ScrollProbe::~ScrollProbe()
{
    detach();
}

void ScrollProbe::attach(QWidget* inside)
{
    QAbstractScrollArea* scroll = nullptr;
    for (QWidget* w = inside ? inside->parentWidget() : nullptr; w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QAbstractScrollArea*>(w);
    if (!scroll)
        return;
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (handle_)
        handle_->scroll = scroll;
    if (scroll_ != scroll) {
        detach();
        scroll_ = scroll;
        const QScrollBar* bar = scroll->verticalScrollBar();
        observers_.append(connect(bar, &QScrollBar::valueChanged, this, &ScrollProbe::measure));
        observers_.append(connect(bar, &QScrollBar::rangeChanged, this, &ScrollProbe::measure));
        for (QObject* observed : {static_cast<QObject*>(scroll->viewport()), static_cast<QObject*>(document())}) {
            if (observed) {
                observed->installEventFilter(this);
                filtered_.append(observed);
            }
        }
    }
    measure();
}

void ScrollProbe::detach()
{
    for (const QMetaObject::Connection& observer : std::as_const(observers_))
        disconnect(observer);
    observers_.clear();
    for (const QPointer<QObject>& observed : std::as_const(filtered_)) {
        if (observed)
            observed->removeEventFilter(this);
    }
    filtered_.clear();
    scroll_.clear();
}

QWidget* ScrollProbe::document() const
{
    const auto* area = qobject_cast<const QScrollArea*>(scroll_.data());
    return area ? area->widget() : nullptr;
}

void ScrollProbe::measure()
{
    if (!scroll_)
        return;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    const double viewport = scroll_->viewport()->height();
    const QWidget* content = document();
    const ScrollGeometry now{viewport, content ? double(content->height()) : bar->maximum() - bar->minimum() + viewport,
                             double(bar->value())};
    if (now == last_)
        return;
    last_ = now;
    Q_EMIT changed(now);
}

bool ScrollProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        measure();
    return QObject::eventFilter(watched, event);
}
