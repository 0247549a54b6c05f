#pragma once

#include "ui/gs_font.h"
#include "ui/palette_ground.h"

class QLineEdit;

// A frameless one-line field on a rounded ground of one palette colour, its
// placeholder dimmed; with a border, a 1-point line inside the ground that
// is the accent while the field has the keyboard and the rule otherwise.
class RoundedField : public PaletteGround {
    Q_OBJECT
public:
    enum class Border { none, followsFocus };
    struct Shape {
        QColor Palette::*ground;
        double radius;
        QMargins padding;
        GSFont font;
        Border border = Border::none;
    };

    RoundedField(const QString& placeholder, Shape shape, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    QLineEdit* m_field;
    Shape m_shape;
};
