/*
 * Paints the accent button in one of two states, with fill and text colour switched together by
 * the button's own enabled setting.
 */
#include "ui/accent_button.h"

#include "ui/kit_painting.h"

#include <QPainter>

QColor onAccentInk(Theme theme)
{
    return theme == Theme::light ? QColor(Qt::white) : QColor(0x00, 0x1F, 0x1F);
}

void AccentButton::paintEvent(QPaintEvent*)
{
    // One copy of the look serves the whole paint, so the fill and the ink on it come from the
    // same theme.
    const Look look = this->look();
    // Only the button's own setting decides the look, not an enclosing container's.
    const bool enabled = !testAttribute(Qt::WA_ForceDisabled);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), radius(), enabled ? look.palette.accent : look.palette.rule);
    KitPainting::drawText(painter, contentRect(), title(), styled(titleFont()).font(),
                          enabled ? onAccentInk(look.theme) : look.palette.dim);
}

#include "moc_accent_button.cpp"
