#pragma once

#include "ui/kit_widget.h"

// A 1-pixel rule in the palette's rule colour, as long as its container
// offers. Its thickness does not follow the text scale.
class Hairline : public KitWidget {
    Q_OBJECT
public:
    explicit Hairline(bool horizontal, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool horizontal_;
};
