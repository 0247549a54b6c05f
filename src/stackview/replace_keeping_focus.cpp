/*
 * Remembers the focused control by its two names across a rebuild and focuses the first visible
 * match.
 */
#include "stackview/replace_keeping_focus.h"

#include <QApplication>
#include <QWidget>

void replaceKeepingFocus(QWidget& scope, const std::function<void()>& replace)
{
    const QWidget* focus = QApplication::focusWidget();
    const bool inside = focus && scope.isAncestorOf(focus) && !focus->objectName().isEmpty();
    // Both names are copied before replace() runs, since it may delete the focused widget.
    const QString name = inside ? focus->objectName() : QString();
    const QString label = inside ? focus->accessibleName() : QString();
    replace();
    if (!inside)
        return;
    for (QWidget* child : scope.findChildren<QWidget*>(name)) {
        if (child->accessibleName() == label && child->isVisibleTo(&scope)) {
            child->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
