#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Keeps a window within the room its screen leaves for windows: each time the
// window is shown, and once more when the window manager has put its frame
// around it, the window with its frame is cut to that room and moved into it,
// so large text or a small screen never open a window whose edges, title bar
// included, lie off the screen.
class ScreenFit : public QObject {
    Q_OBJECT

public:
    // Fits `window` from its next showing on, for as long as it lives.
    static void install(QWidget& window);

    // `outer`, a window's rectangle with its frame, cut to `room` and moved
    // the least that puts it wholly inside.
    static QRect fitted(const QRect& outer, const QRect& room);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void fit(QWidget& window);

    // Whether the window has been fitted with its frame known since it was
    // last shown: the frame comes only once the window manager has it.
    bool m_framed = false;
};
