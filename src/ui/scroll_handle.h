#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

// The scroll view a probe has found, lent to the overlay scroller so a drag on
// the overlay can scroll it. Empty until the probe attaches.
struct ScrollHandle {
    QPointer<QAbstractScrollArea> scroll;
};
