#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QString>

// The item of the window's menus with that title, at any depth; none when no
// menu holds it.
inline QAction* menuItem(const QMainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->findChildren<QAction*>())
        if (action->text() == title)
            return action;
    return nullptr;
}
