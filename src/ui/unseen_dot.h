#pragma once

#include "ui/kit_widget.h"

// A small accent dot marking something added since the user last opened it.
// It grows with the text scale.
class UnseenDot : public KitWidget {
    Q_OBJECT
public:
    explicit UnseenDot(double size, QWidget* parent = nullptr);

    // The diameter at the current text scale.
    double diameter() const { return m_size * look().textScale; }
    QSize sizeHint() const override;
    // Shows the dot centred in `box` of its parent, or hides it when `box` is
    // empty: how a painted card places the mark it lays out with its own.
    void showIn(const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
};
