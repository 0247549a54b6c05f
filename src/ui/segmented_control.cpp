#include "ui/segmented_control.h"

#include "ui/focus_ring.h"
#include "ui/look_scope.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

SegmentedControl::SegmentedControl(double margin, double gap, QWidget* parent)
    : KitWidget(parent), margin_(margin), gap_(gap)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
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
    if (click) {
        setKeyedSegment(released);
        Q_EMIT segmentClicked(released);
    }
}

QWidget* SegmentedControl::focusRing() const
{
    return ring_ && ring_->isVisible() ? ring_.data() : nullptr;
}

SegmentedControl::~SegmentedControl()
{
    delete ring_.data();
}

bool SegmentedControl::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool handled = KitWidget::event(event);
    if (type == QEvent::FocusIn || type == QEvent::FocusOut)
        FocusRing::follow(ring_, this, *static_cast<QFocusEvent*>(event), keyedArea());
    else
        FocusRing::followControl(ring_, *event, keyedArea());
    return handled;
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    const int count = segmentCount();
    if (count > 0 && FocusRing::isClickKey(*event)) {
        event->accept();
        if (FocusRing::clicks(*event))
            Q_EMIT segmentClicked(std::min(keyed_, count - 1));
        return;
    }
    const int key = event->key();
    if (count > 0 && (key == Qt::Key_Left || key == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
        keyed_ = std::clamp(keyed_ + (key == Qt::Key_Right ? 1 : -1), 0, count - 1);
        FocusRing::show(ring_, this, keyedArea());
        event->accept();
        return;
    }
    KitWidget::keyPressEvent(event);
}

void SegmentedControl::setKeyedSegment(int index)
{
    keyed_ = std::max(0, index);
    if (ring_ && ring_->isVisible())
        FocusRing::show(ring_, this, keyedArea());
}

QRect SegmentedControl::keyedArea() const
{
    const QList<QRectF> rects = segmentRects();
    if (rects.isEmpty())
        return {};
    return rects[std::clamp(keyed_, 0, int(rects.size()) - 1)].toAlignedRect().intersected(rect());
}
