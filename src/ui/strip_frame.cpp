#include "ui/strip_frame.h"

#include <QHBoxLayout>
#include <QPainter>

StripFrame::StripFrame(Rule rule, int spacing, QWidget* parent)
    : KitWidget(parent), m_rule(rule), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(20, 10, 20, m_rule == Rule::below ? 11 : 10);
    m_row->setSpacing(spacing);
}

void StripFrame::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.fillRect(rect(), palette.sunk);
    if (m_rule == Rule::below)
        painter.fillRect(QRect(0, height() - 1, width(), 1), palette.rule);
}

#include "moc_strip_frame.cpp"
