#pragma once

#include "ui/kit_widget.h"

// The product's wordmark, "^tavrin" followed by an accent "_". It always keeps
// its full size: a narrower container gets it spilling over, never wrapped or
// cut short.
class Wordmark : public KitWidget {
    Q_OBJECT
public:
    explicit Wordmark(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
