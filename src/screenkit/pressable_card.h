#pragma once

#include "ui/kit_widget.h"

#include <QPoint>
#include <QPointF>

#include <optional>

class QMouseEvent;

// A card that a left press clicks or drags: a move past the platform's drag
// distance from where the press began starts a drag and ends the press; a
// release inside the card is a click.
class PressableCard : public KitWidget {
    Q_OBJECT
public:
    using KitWidget::KitWidget;

protected:
    // Whether a left press at `at` may click or drag the card: not where a
    // button of the card's own takes it.
    virtual bool pressesAt(QPointF at) const
    {
        (void)at;
        return true;
    }
    // The move that starts a drag.
    virtual void dragBegins() = 0;
    // A left press released inside the card; whether the card takes it as a
    // click, which then goes no further.
    virtual bool clicked() { return false; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> m_pressedAt;
};
