/*
 * Turns arrow keys into row steps and scrolls a list's enclosing scroll area to a row.
 */
#include "codeview/list_walk.h"

#include <QKeyEvent>
#include <QRectF>
#include <QScrollArea>

std::optional<int> ListWalk::step(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    default:
        return std::nullopt;
    }
}

void ListWalk::reveal(QWidget& list, const QRectF& frame)
{
    // The list sits in the scroll view's viewport.
    QWidget* viewport = list.parentWidget();
    // The margin is a full row height around the row's centre: a row from 40 to 60 brings 30 to 70
    // into view. Without an enclosing QScrollArea nothing happens.
    if (auto* scroll = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr))
        scroll->ensureVisible(0, int(frame.center().y()), 0, int(frame.height()));
}
