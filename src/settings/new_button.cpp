/*
 * Hands its fixed font, padding and corner radius to TitledButton, then paints the title and the
 * border itself from what the base gives back.
 */
#include "settings/new_button.h"

#include "ui/kit_painting.h"

#include <QPainter>

namespace {

const GSFont newButtonFont = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2, 0.08);
constexpr double newButtonAcross = 8;
constexpr double newButtonDown = 4;
constexpr double newButtonRadius = 4;

} // namespace

NewButton::NewButton(QString title, QWidget* parent)
    : TitledButton(std::move(title), newButtonFont, newButtonAcross, newButtonDown, newButtonRadius, parent)
{}

void NewButton::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    // Chosen afresh at each paint and used for both the title and the border, so the two cannot
    // differ.
    const QColor colour = isHovering() ? look.palette.accent : look.palette.ink2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::drawText(painter, contentRect(), title(), styled(titleFont()).font(), colour);
    KitPainting::strokeRoundedInside(painter, rect(), radius(), colour);
}

#include "moc_new_button.cpp"
