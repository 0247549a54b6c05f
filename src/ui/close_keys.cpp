#include "ui/close_keys.h"

#include <QShortcut>
#include <QWidget>

void CloseKeys::install(QWidget& window)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(keys, &window);
        QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    }
}
