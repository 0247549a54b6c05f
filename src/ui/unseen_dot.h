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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
};
