#include "ui/flow_row.h"

#include "ui/flow_row_geometry.h"

#include <cmath>

FlowRow::FlowRow(double spacing, QWidget* parent) : ItemListLayout(parent), m_spacing(spacing) {}

QSize FlowRow::sizeHint() const
{
    return FlowRowGeometry::measure(m_spacing, idealSizes(visibleItems()), std::nullopt).toSize();
}

// Narrow enough for the widest child alone, so no child has to stick out.
QSize FlowRow::minimumSize() const
{
    double widest = 0;
    for (const QSizeF& size : idealSizes(visibleItems()))
        widest = std::max(widest, size.width());
    return {int(std::ceil(widest)), heightForWidth(int(std::ceil(widest)))};
}

int FlowRow::heightForWidth(int width) const
{
    return int(std::ceil(FlowRowGeometry::measure(m_spacing, idealSizes(visibleItems()), double(width)).height()));
}

void FlowRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = visibleItems();
    setFrames(items, FlowRowGeometry::place(m_spacing, idealSizes(items), QRectF(contentsRect())));
}
