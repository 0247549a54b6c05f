/*
 * Turns a left-button drag on a thin strip into a run of sizes for the pane beside it. A press
 * only notes where the pointer is; the first move of at least a pixel reads the pane's size
 * through the caller's getter, and that reading marks the drag as begun. Later moves compute from
 * these two fixed values and write through the setter, until a release clears both.
 */
#include "codeview/pane_divider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

PaneDivider::PaneDivider(Qt::Orientation orientation, Limits limits, PaneSide side, std::function<double()> size,
                         std::function<void(double)> setSize, QWidget* parent)
    : KitWidget(parent), m_orientation(orientation), m_limits(limits), m_side(side), m_size(std::move(size)),
      m_setSize(std::move(setSize))
{
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    if (orientation == Qt::Vertical) {
        setFixedWidth(thickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(thickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QSize PaneDivider::sizeHint() const
{
    return {thickness, thickness};
}

void PaneDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int middle = thickness / 2;
    const QRect rule = m_orientation == Qt::Vertical ? QRect(middle, 0, 1, height()) : QRect(0, middle, width(), 1);
    painter.fillRect(rule, look().palette.rule);
}

void PaneDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return KitWidget::mousePressEvent(event);
    // Global, because the strip itself shifts as the pane resizes and a position local to it would
    // shift too.
    m_pressedAt = event->globalPosition();
    event->accept();
}

void PaneDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt)
        return KitWidget::mouseMoveEvent(event);
    const QPointF moved = event->globalPosition() - *m_pressedAt;
    const double distance = m_orientation == Qt::Vertical ? moved.x() : moved.y();
    // A press that has not moved a whole pixel is no drag yet.
    if (!m_startSize && std::abs(distance) < 1)
        return;
    if (!m_startSize)
        m_startSize = m_size();
    // Measured from the start and not from the last move, so an overshoot leaves no offset. From
    // 200 with limits 150 to 300 and the pane before the divider, moving 130 wishes 330 and stores
    // 300; coming back to 90 stores 290.
    const double wished = m_side == PaneSide::before ? *m_startSize + distance : *m_startSize - distance;
    m_setSize(std::clamp(wished, m_limits.lower, m_limits.upper));
    event->accept();
}

void PaneDivider::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedAt.reset();
    m_startSize.reset();
    event->accept();
}

#include "moc_pane_divider.cpp"
