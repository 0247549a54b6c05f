/*
 * Passes a card's drag events to the column's callbacks, and accepts a drop only when its callback
 * is set and returns true.
 */
#include "screenkit/card_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

void CardDropTarget::enter(QDragEnterEvent& event) const
{
    if (!event.mimeData()->hasText() || !entered)
        return;
    entered();
    event.acceptProposedAction();
}

void CardDropTarget::drop(QDropEvent& event) const
{
    event.setAccepted(dropped && dropped(*event.mimeData()));
}
