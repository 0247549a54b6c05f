#pragma once

#include "ui/kit_button.h"

#include <functional>

// A small chip of the project page's facts row: a 6-pixel dot and a text, on
// the chip colour, or inside a dashed outline for something missing. The
// repository pill, the missing-repository pill and the service chips are
// made from it.
class FactChip : public KitButton {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const Look&)>;
    enum class Dot { filled, ring };
    enum class Ground { chip, dashed };

    FactChip(QString text, Colour textColour, Dot dot, Colour dotColour, Ground ground, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor dotColour() const { return m_dotColour(look()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Colour m_textColour;
    Dot m_dot;
    Colour m_dotColour;
    Ground m_ground;
};
