#include "bench/single_window.h"

#include "app/tavrin_scene_root.h"
#include "ui/close_keys.h"

void SingleWindow::prepare(QWidget& window, const QString& title, QSize size, AppWide& wide)
{
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setWindowTitle(title);
    window.resize(size);
    new TavrinSceneRoot(window, wide);
    CloseKeys::install(window);
}

void SingleWindow::bringForward(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}
