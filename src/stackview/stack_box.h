#pragma once

#include "ui/styled_label.h"

#include <QColor>

#include <optional>

class QBoxLayout;

// A rounded ground for a stack row, chip or badge: a fill, an optional
// 1-pixel edge inside it, and padding round the items the caller lays in.
class StackBox : public KitWidget {
    Q_OBJECT
public:
    enum class Direction { vertical, horizontal };
    // A radius of 0 or less rounds the box into a capsule.
    StackBox(Direction direction, QMargins padding, double radius, QWidget* parent = nullptr);

    QBoxLayout* items() const { return m_items; }
    // A fixed colour, or one read from the look at every paint.
    void setFill(QColor fill);
    void setFill(StyledLabel::Colour fill);
    void setEdge(std::optional<QColor> edge);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_items;
    double m_radius;
    StyledLabel::Colour m_fill = StyledLabel::fixed(Qt::transparent);
    std::optional<QColor> m_edge;
};
