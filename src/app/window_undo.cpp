#include "app/window_undo.h"

#include "app/app_state.h"

#include <QUndoStack>

QUndoStack& windowUndo(AppState& state)
{
    auto* stack = state.findChild<QUndoStack*>(QStringLiteral("windowUndo"), Qt::FindDirectChildrenOnly);
    if (!stack) {
        stack = new QUndoStack(&state);
        stack->setObjectName(QStringLiteral("windowUndo"));
    }
    return *stack;
}
