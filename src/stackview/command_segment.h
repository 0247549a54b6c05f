#pragma once

#include "ui/kit_button.h"

#include <QColor>
#include <QString>

// A button segment at the right end of a command block: one glyph on a teal
// wash that deepens under the pointer, with a hairline along its leading edge.
class CommandSegment : public KitButton {
    Q_OBJECT
public:
    CommandSegment(QString glyph, QString label, QString tip, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void setGlyph(QString glyph, QColor colour);
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    QColor m_colour;
};
