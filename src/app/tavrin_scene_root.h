#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class AppWide;

// Gives a window the look of the app-wide settings: the kit's palette, theme
// and text scale for the kit's controls, the same colours and scaled text for
// the standard ones. It follows every change of the theme preference, the
// desktop's scheme, the tint and the text scale, so all windows change together,
// and keeps the window within its screen (ScreenFit).
class TavrinSceneRoot : public QObject {
    Q_OBJECT

public:
    // Applies the look now and keeps it current while the window lives.
    TavrinSceneRoot(QWidget& window, AppWide& wide);

private:
    void apply();

    QPointer<QWidget> m_window;
    AppWide& m_wide;
};
