/*
 * Gives a clickable row its layout and its sunk ground; the items come from the caller through
 * items().
 */
#include "stackview/sunk_row.h"

#include "ui/kit_painting.h"

#include <QBoxLayout>
#include <QPainter>

SunkRow::SunkRow(Direction direction, int verticalPadding, QWidget* parent)
    : KitButton(parent),
      m_items(new QBoxLayout(direction == Direction::vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                             this))
{
    m_items->setContentsMargins(10, verticalPadding, 10, verticalPadding);
    // Stacked items sit 2 apart, side by side ones 6. The side margin is 10 either way, so mixed
    // rows line up.
    m_items->setSpacing(direction == Direction::vertical ? 2 : 6);
    setCursor(Qt::PointingHandCursor);
}

void SunkRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), 6, look().palette.sunk);
}

#include "moc_sunk_row.cpp"
