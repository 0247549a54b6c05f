#include "ui/pinned_row.h"

#include "ui/pinned_row_geometry.h"

PinnedRow::PinnedRow(std::optional<double> start, double gap, QWidget* parent)
    : ItemListLayout(parent), start_(start), gap_(gap)
{
}

void PinnedRow::setStart(std::optional<double> start)
{
    start_ = start;
    invalidate();
}

QSize PinnedRow::sizeHint() const
{
    return PinnedRowGeometry::measure(idealSizes(visibleItems()), gap_, std::nullopt).toSize();
}

QSize PinnedRow::minimumSize() const
{
    const QList<QSizeF> sizes = idealSizes(visibleItems());
    const QSizeF full = PinnedRowGeometry::measure(sizes, gap_, std::nullopt);
    const double first = sizes.isEmpty() ? 0 : sizes[0].width();
    return QSizeF(first + gap_, full.height()).toSize();
}

void PinnedRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = visibleItems();
    setFrames(items, PinnedRowGeometry::place(idealSizes(items), QRectF(contentsRect()), start_, gap_));
}
