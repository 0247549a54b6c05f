/*
 * Stacks rows in a column over a ground painted wholly in the rule colour. No line is drawn as
 * such: what the rows leave uncovered is what shows as lines.
 */
#include "settings/ruled_list.h"

#include "ui/kit_painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double ruledListRadius = 8;

} // namespace

RuledList::RuledList(QWidget* parent) : KitWidget(parent), m_rows(new QVBoxLayout(this))
{
    // The margin of 1 leaves the outline and the spacing of 1 the hairlines, so these two numbers
    // set the thickness of the lines.
    m_rows->setContentsMargins(1, 1, 1, 1);
    m_rows->setSpacing(1);
}

void RuledList::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void RuledList::clear()
{
    // A row may be clearing its own list from one of its buttons: it goes
    // once that click is over.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // The row is out of the layout but lives on until the event loop deletes it, so it is
        // hidden now to keep it from showing over new rows.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
}

int RuledList::rowCount() const
{
    return m_rows->count();
}

QWidget* RuledList::row(int index) const
{
    // The index must be from 0 to rowCount() - 1, as itemAt() gives null for any other.
    return m_rows->itemAt(index)->widget();
}

void RuledList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), ruledListRadius, look().palette.rule);
}

RuledRow::RuledRow(QWidget* parent) : KitWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(12);
}

void RuledRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.card);
}

#include "moc_ruled_list.cpp"
