#include "ui/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

void fit(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // The frame is known once the window has been on screen; it takes its part
    // of the room too.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize room = screen->availableGeometry().size() - frame;
    // A minimum set here stays set, so it is set only when the content asks
    // for more than the room: the layout then no longer raises it past it.
    const QSize least = window.minimumSize();
    if (least.width() > room.width() || least.height() > room.height())
        window.setMinimumSize(least.boundedTo(room));
    window.resize(window.size().boundedTo(room));
}

} // namespace

void ScreenFit::install(QWidget& window)
{
    window.installEventFilter(new ScreenFit(&window));
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is mapped, with its layout
    // already settled.
    if (event->type() == QEvent::Show && watched == parent())
        fit(*static_cast<QWidget*>(watched));
    return false;
}
