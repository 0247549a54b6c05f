#pragma once

#include <QScrollBar>

#include <optional>

// The editor's scroller: 14 wide, no track, only a slim rounded knob, so the
// overview ruler beneath it shows through. It works out its knob itself and
// drags it the same way, whatever the platform style draws.
class CodeScroller : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int breadth = 14;

    explicit CodeScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setKnobColor(const QColor& color);
    // The knob's rectangle in the scroller, empty when it cannot scroll.
    QRectF knob() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double along(QPointF point) const;
    double length() const;

    QColor m_knobColor;
    // Where the knob was grabbed, measured from its start.
    std::optional<double> m_grab;
};
