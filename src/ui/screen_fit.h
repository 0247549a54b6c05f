#pragma once

#include <QObject>

class QWidget;

// Keeps a window within the room its screen leaves for windows: each time the
// window is shown its size, and the smallest size its content asks for, are
// cut to that room, so large text or a small screen never open a window whose
// edges lie off the screen.
class ScreenFit : public QObject {
    Q_OBJECT

public:
    // Fits `window` from its next showing on, for as long as it lives.
    static void install(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
