#include "ui/segmented_control.h"

#include <QMouseEvent>

#include <cmath>

SegmentedControl::SegmentedControl(double margin, double gap, QWidget* parent)
    : KitWidget(parent), margin_(margin), gap_(gap)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<QRectF> SegmentedControl::segmentRects() const
{
    const double middle = height() / 2.0;
    QList<QRectF> rects;
    double x = margin_;
    for (int i = 0; i < segmentCount(); ++i) {
        const QSizeF size = segmentSize(i);
        rects.append(QRectF(x, middle - size.height() / 2, size.width(), size.height()));
        x += size.width() + gap_;
    }
    return rects;
}

int SegmentedControl::segmentAt(const QPointF& point) const
{
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point))
            return i;
    }
    return -1;
}

QSize SegmentedControl::sizeHint() const
{
    double width = 0;
    double height = 0;
    for (int i = 0; i < segmentCount(); ++i) {
        const QSizeF size = segmentSize(i);
        width += size.width() + (i > 0 ? gap_ : 0);
        height = std::max(height, size.height());
    }
    return {int(std::ceil(width + 2 * margin_)), int(std::ceil(height + 2 * margin_))};
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    event->accept();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    const bool click = pressed_ >= 0 && released == pressed_;
    pressed_ = -1;
    event->accept();
    if (click)
        Q_EMIT segmentClicked(released);
}
