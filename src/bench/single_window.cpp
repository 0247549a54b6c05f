#include "bench/single_window.h"

#include "app/tavrin_scene_root.h"

#include <QShortcut>

void SingleWindow::prepare(QWidget& window, const QString& title, QSize size, AppWide& wide)
{
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setWindowTitle(title);
    window.resize(size);
    new TavrinSceneRoot(window, wide);
    // The key that closes a bench window closes these too, as the key guide says.
    auto* close = new QShortcut(QKeySequence::Close, &window);
    QObject::connect(close, &QShortcut::activated, &window, &QWidget::close);
}

void SingleWindow::bringForward(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}
