#pragma once

#include "ui/kit_button.h"

// A pencil glyph in a 24-pixel square that turns accent under the pointer. The
// glyph keeps its size at every text scale; the whole square takes clicks.
class EditPencil : public KitButton {
    Q_OBJECT
public:
    explicit EditPencil(double size, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
};
