#pragma once

#include "model/ci_state.h"
#include "ui/kit_widget.h"

class QPainter;

// The dot of a check state in a square of its size times the text scale: a
// filled circle for passed, failed and skipped, a ring for waiting and running,
// in the state's colour for the window's theme.
class CIDot : public KitWidget {
    Q_OBJECT
public:
    CIDot(CIState state, double size, QWidget* parent = nullptr);

    CIState state() const { return m_state; }
    bool isRing() const { return m_state == CIState::waiting || m_state == CIState::running; }
    QColor colour() const;

    // Draws the dot of a state into a square, as the widget does; for lines
    // that paint their own dot.
    static void paint(QPainter& painter, const QRectF& square, CIState state, const Look& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CIState m_state;
    double m_size;
};
