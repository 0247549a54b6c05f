#include "ui/tab_cycle.h"

#include <QApplication>
#include <QWidget>

bool TabCycle::takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}

QList<QWidget*> TabCycle::stopsWithin(const QWidget& root)
{
    QList<QWidget*> stops;
    for (QWidget* w = root.nextInFocusChain(); w != &root; w = w->nextInFocusChain())
        if (root.isAncestorOf(w) && takesTab(w))
            stops.append(w);
    return stops;
}

void TabCycle::move(const QList<QWidget*>& stops, Step step)
{
    if (stops.isEmpty())
        return;
    const bool next = step == Step::next;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
