#include "stackview/rebuilt_column.h"

#include <QApplication>
#include <QBoxLayout>
#include <QWidget>

RebuiltColumn::RebuiltColumn(QWidget* content, QMargins margins, int spacing)
    : m_content(content), m_column(new QVBoxLayout(content))
{
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
}

void RebuiltColumn::refill(const std::function<void(QVBoxLayout* column)>& fill)
{
    QWidget* focus = QApplication::focusWidget();
    const QString focused = focus && m_content->isAncestorOf(focus) ? focus->objectName() : QString();
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget may hold the button whose click brought this change:
            // out of the view at once, and gone once that click has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    fill(m_column);
    m_column->addStretch(1);
    // Shown now rather than once the layout gets round to it, so the keyboard
    // can be given back at once.
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget* widget = m_column->itemAt(i)->widget())
            widget->show();
    if (!focused.isEmpty())
        if (auto* again = m_content->findChild<QWidget*>(focused))
            again->setFocus(Qt::OtherFocusReason);
}
