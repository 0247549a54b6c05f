#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class AppWide;

// The small windows that exist once at most (the key guide, the bug report):
// made on first use, brought forward when asked for again, and dropped with
// everything in them when closed.
namespace SingleWindow {

// Titles and sizes a new window, gives it the app's look and the close keys,
// and drops it on close.
void prepare(QWidget& window, const QString& title, QSize size, AppWide& wide);
void bringForward(QWidget& window);

// The window in `slot`, made with `make` and prepared when there is none.
template <class Window, class Make>
Window* open(QPointer<Window>& slot, Make make, const QString& title, QSize size, AppWide& wide)
{
    if (!slot) {
        slot = make();
        prepare(*slot, title, size, wide);
    }
    bringForward(*slot);
    return slot;
}

} // namespace SingleWindow
