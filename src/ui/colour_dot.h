#pragma once

#include "ui/kit_widget.h"

#include <QColor>

#include <functional>

// A filled circle of a fixed diameter, whatever the text scale: the marks of
// the strips and tabs that something needs a look.
class ColourDot : public KitWidget {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const Look&)>;

    ColourDot(int diameter, Colour colour, QWidget* parent = nullptr);

    void setColour(Colour colour);
    QColor colour() const { return m_colour(look()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colour m_colour;
};
