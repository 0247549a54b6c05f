#include "ui/segmented_control.h"

#include "ui/focus_ring.h"
#include "ui/look_scope.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

SegmentedControl::SegmentedControl(double margin, double gap, QWidget* parent)
    : KitWidget(parent), m_margin(margin), m_gap(gap)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

QList<QRectF> SegmentedControl::segmentRects() const
{
    const double middle = height() / 2.0;
    QList<QRectF> rects;
    double x = m_margin;
    for (int i = 0; i < segmentCount(); ++i) {
        const QSizeF size = segmentSize(i);
        rects.append(QRectF(x, middle - size.height() / 2, size.width(), size.height()));
        x += size.width() + m_gap;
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
        width += size.width() + (i > 0 ? m_gap : 0);
        height = std::max(height, size.height());
    }
    return {int(std::ceil(width + 2 * m_margin)), int(std::ceil(height + 2 * m_margin))};
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    event->accept();
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
    const bool click = m_pressed >= 0 && released == m_pressed;
    m_pressed = -1;
    event->accept();
    if (click) {
        setKeyedSegment(released);
        Q_EMIT segmentClicked(released);
    }
}

QWidget* SegmentedControl::focusRing() const
{
    return m_ring && m_ring->isVisible() ? m_ring.data() : nullptr;
}

SegmentedControl::~SegmentedControl()
{
    delete m_ring.data();
}

bool SegmentedControl::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool handled = KitWidget::event(event);
    if (type == QEvent::FocusIn || type == QEvent::FocusOut)
        FocusRing::follow(m_ring, this, *static_cast<QFocusEvent*>(event), keyedArea());
    else
        FocusRing::followControl(m_ring, *event, keyedArea());
    return handled;
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    const int count = segmentCount();
    if (count > 0 && FocusRing::isClickKey(*event)) {
        event->accept();
        if (FocusRing::clicks(*event))
            Q_EMIT segmentClicked(std::min(m_keyed, count - 1));
        return;
    }
    const int key = event->key();
    if (count > 0 && (key == Qt::Key_Left || key == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
        m_keyed = std::clamp(m_keyed + (key == Qt::Key_Right ? 1 : -1), 0, count - 1);
        FocusRing::show(m_ring, this, keyedArea());
        event->accept();
        return;
    }
    KitWidget::keyPressEvent(event);
}

void SegmentedControl::setKeyedSegment(int index)
{
    m_keyed = std::max(0, index);
    if (m_ring && m_ring->isVisible())
        FocusRing::show(m_ring, this, keyedArea());
}

QRect SegmentedControl::keyedArea() const
{
    const QList<QRectF> rects = segmentRects();
    if (rects.isEmpty())
        return {};
    return rects[std::clamp(m_keyed, 0, int(rects.size()) - 1)].toAlignedRect().intersected(rect());
}

#include "moc_segmented_control.cpp"
