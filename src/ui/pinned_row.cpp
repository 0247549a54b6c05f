#include "ui/pinned_row.h"

#include "ui/pinned_row_geometry.h"

PinnedRow::PinnedRow(std::optional<double> start, double gap, QWidget* parent)
    : ItemListLayout(parent), m_start(start), m_gap(gap)
{
}

void PinnedRow::setStart(std::optional<double> start)
{
    m_start = start;
    invalidate();
}

QSize PinnedRow::sizeHint() const
{
    return PinnedRowGeometry::measure(idealSizes(visibleItems()), m_gap, std::nullopt).toSize();
}

QSize PinnedRow::minimumSize() const
{
    const QList<QSizeF> sizes = idealSizes(visibleItems());
    const QSizeF full = PinnedRowGeometry::measure(sizes, m_gap, std::nullopt);
    const double first = sizes.isEmpty() ? 0 : sizes[0].width();
    return QSizeF(first + m_gap, full.height()).toSize();
}

void PinnedRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = visibleItems();
    setFrames(items, PinnedRowGeometry::place(idealSizes(items), QRectF(contentsRect()), m_start, m_gap));
}
