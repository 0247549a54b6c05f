#pragma once

#include "ui/kit_widget.h"

#include <Qt>

// A 1-pixel rule in the palette's rule colour, as long as its container
// offers. Its thickness does not follow the text scale.
class Hairline : public KitWidget {
    Q_OBJECT
public:
    explicit Hairline(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
