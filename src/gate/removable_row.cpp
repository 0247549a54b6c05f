/*
 * Lays out an item button beside its remove button and shows the latter while the row is hovered.
 * The row does not remove itself: it passes the click on as removed() and leaves the rest to
 * whoever listens.
 */
#include "gate/removable_row.h"

#include "gate/row_remove_button.h"
#include "ui/kit_button.h"

#include <QBoxLayout>
#include <QEvent>

RemovableRow::RemovableRow(const QString& removeTooltip, QWidget* parent)
    : KitWidget(parent), m_itemButton(new KitButton(this)), m_remove(new RowRemoveButton(removeTooltip, this))
{
    m_itemButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(m_itemButton, 1, Qt::AlignTop);
    row->addWidget(m_remove, 0, Qt::AlignTop);
    connect(m_remove, &KitButton::clicked, this, &RemovableRow::removed);
}

bool RemovableRow::event(QEvent* event)
{
    // The base class handles the event first; isHovering() is asked afterwards.
    const bool handled = KitWidget::event(event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        m_remove->setShown(isHovering());
    return handled;
}

#include "moc_removable_row.cpp"
