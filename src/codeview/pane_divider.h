#pragma once

#include "ui/kit_widget.h"

#include <functional>
#include <optional>

// The strip between two panes of the code section that resizes one of them (the terminal panel's divider too): a
// hairline with 3 pixels either side, all of which takes the pointer. A drag
// sets the pane's size to its size when the drag began plus the distance
// moved towards the far side of the pane, within the limits, and writes every
// size it passes through, so the last one stays.
class PaneDivider : public KitWidget {
    Q_OBJECT

public:
    // Where the resized pane lies: before the divider (left, or above), or
    // after it (right, or below).
    enum class PaneSide { before, after };

    struct Limits {
        double lower;
        double upper;
    };

    // The strip's thickness, hairline and padding.
    static constexpr int thickness = 7;

    // A vertical divider (`Qt::Vertical`) sits between panes side by side and
    // drags sideways; a horizontal one between panes one above the other.
    // `size` reads the size a drag starts from; `setSize` stores a new one.
    PaneDivider(Qt::Orientation orientation, Limits limits, PaneSide side, std::function<double()> size,
                std::function<void(double)> setSize, QWidget* parent = nullptr);

    // The size the running drag began with; none between drags.
    const std::optional<double>& startSize() const { return m_startSize; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation m_orientation;
    Limits m_limits;
    PaneSide m_side;
    std::function<double()> m_size;
    std::function<void(double)> m_setSize;
    std::optional<QPointF> m_pressedAt;
    std::optional<double> m_startSize;
};
