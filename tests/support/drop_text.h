#pragma once

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// Drops `text` on `target` as a drag of this app would; true when the drop
// was taken. Straight to the widget: the application passes on no drop while
// no drag of its own is under way.
inline bool dropText(QWidget* target, const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    QDropEvent event(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    static_cast<QObject*>(target)->event(&event);
    return event.isAccepted();
}
