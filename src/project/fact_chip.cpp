/*
 * Paints a fixed-size chip in three layers: the ground, the dot, then the text. The colours are
 * functions of the current look and are called at each paint, so a new look needs no new chip.
 * sizeHint() and paintEvent() lay out from the same constants and have to agree.
 */
#include "project/fact_chip.h"

#include "ui/kit_painting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const GSFont factStyle = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption);
constexpr double chipPadX = 10;
constexpr double chipPadY = 5;
constexpr double chipDotSide = 6;
constexpr double dotGap = 8;
constexpr double chipRadius = 5;
} // namespace

FactChip::FactChip(QString text, Colour textColour, Dot dot, Colour dotColour, Ground ground, QWidget* parent)
    : KitButton(parent), m_text(std::move(text)), m_textColour(std::move(textColour)), m_dot(dot),
      m_dotColour(std::move(dotColour)), m_ground(ground)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FactChip::sizeHint() const
{
    const QSizeF text = KitPainting::textSize(m_text, styled(factStyle).font());
    // Rounded up so the text isn't cut: a text 60.3 wide gives 20 + 6 + 8 + 60.3 = 94.3, so 95.
    return {int(std::ceil(2 * chipPadX + chipDotSide + dotGap + text.width())),
            int(std::ceil(2 * chipPadY + std::max(text.height(), chipDotSide)))};
}

void FactChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    const QRectF box = rect();
    if (m_ground == Ground::chip) {
        KitPainting::fillRounded(painter, box, chipRadius, current.palette.chip);
    } else {
        QPen pen(current.palette.rule, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths count in pen widths, here one pixel.
        pen.setDashPattern({3, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the whole one-pixel stroke inside the widget.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), chipRadius, chipRadius);
    }
    const QRectF dot(chipPadX, (height() - chipDotSide) / 2, chipDotSide, chipDotSide);
    if (m_dot == Dot::filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColour());
        painter.drawEllipse(dot);
    } else {
        painter.setPen(QPen(dotColour(), 1));
        painter.setBrush(Qt::NoBrush);
        // A five-pixel path with a one-pixel stroke comes out as wide as the filled dot.
        painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    KitPainting::drawText(painter, QRectF(chipPadX + chipDotSide + dotGap, 0, width(), height()), m_text,
                          styled(factStyle).font(), m_textColour(current));
}

#include "moc_fact_chip.cpp"
