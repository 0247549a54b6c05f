#include "ui/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void ScreenFit::install(QWidget& window)
{
    window.installEventFilter(new ScreenFit(&window));
}

QRect ScreenFit::fitted(const QRect& outer, const QRect& room)
{
    const QSize size = outer.size().boundedTo(room.size());
    const int left = std::clamp(outer.left(), room.left(), room.left() + room.width() - size.width());
    const int top = std::clamp(outer.top(), room.top(), room.top() + room.height() - size.height());
    return {QPoint(left, top), size};
}

void ScreenFit::fit(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    // The frame is known once the window manager has put the window in it;
    // until then it counts for nothing and the window is fitted again later.
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const QSize frameExtra = frame.size() - inner.size();
    m_framed = !frameExtra.isNull() && window.isVisible();
    const QRect outer(frame.topLeft(), window.size() + frameExtra);
    const QRect room = screen->availableGeometry();
    const QRect target = fitted(outer, room);
    const QSize size = target.size() - frameExtra;
    // A minimum set here stays set, so it is set only when the content asks
    // for more than the room: the layout then no longer raises it past it.
    const QSize least = window.minimumSize();
    if (least.width() > size.width() || least.height() > size.height())
        window.setMinimumSize(least.boundedTo(size));
    window.resize(window.size().boundedTo(size));
    // A window the window manager has not placed yet is left to it, unless the
    // app chose its place.
    if (target.topLeft() != outer.topLeft() && (m_framed || window.testAttribute(Qt::WA_Moved)))
        window.move(target.topLeft());
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // The show event comes before the window is mapped, with its layout
        // already settled.
        m_framed = false;
        fit(*window);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (!m_framed && window->isVisible() && window->frameGeometry() != window->geometry())
            fit(*window);
        break;
    default:
        break;
    }
    return false;
}

#include "moc_screen_fit.cpp"
