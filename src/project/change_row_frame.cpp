/*
 * Paints the ground shared by the rows of the changes page and owns the layout that subclasses
 * fill through row(). Hover and the bar flag are read at paint time, so setLeadingBar stores its
 * flag and asks for a repaint.
 */
#include "project/change_row_frame.h"

#include "ui/kit_painting.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int rowInset = 14;
constexpr int rowSpacing = 12;
constexpr double rowRadius = 7;
constexpr double barWidth = 3;
} // namespace

ChangeRowFrame::ChangeRowFrame(QWidget* parent) : KitButton(parent), m_row(new QHBoxLayout(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_row->setContentsMargins(rowInset, rowInset, rowInset, rowInset);
    m_row->setSpacing(rowSpacing);
    m_row->setAlignment(Qt::AlignTop);
}

void ChangeRowFrame::setLeadingBar(bool shown)
{
    m_bar = shown;
    update();
}

void ChangeRowFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    KitPainting::fillRounded(painter, QRectF(rect()), rowRadius,
                             isHovering() ? current.palette.cardh : current.palette.col);
    // The bar is painted after the ground, which would otherwise cover it.
    if (m_bar)
        painter.fillRect(QRectF(0, 0, barWidth, height()), current.palette.accent);
}

#include "moc_change_row_frame.cpp"
