/*
 * Draws a chevron button whose direction, tooltip and accessible name all follow from the sign of
 * its step. Clicks come from the button base class. The paint does not look at the enabled state,
 * so a faint look has to come from outside, as ChangeStepper's opacity effect does.
 */
#include "screenkit/change_step_button.h"

#include "ui/command_keys.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Font Awesome's "chevron-up" and "chevron-down".
constexpr char32_t chevronUpGlyph = 0xF077;
constexpr char32_t chevronDownGlyph = 0xF078;

} // namespace

ChangeStepButton::ChangeStepButton(int step, QWidget* parent) : KitButton(parent), m_step(step)
{
    setFixedSize(28, 26);
    using CommandKeys::Command;
    setToolTip((step < 0 ? QStringLiteral("Previous change  ") : QStringLiteral("Next change  ")) +
               CommandKeys::printed(CommandKeys::keys(step < 0 ? Command::previousChange : Command::nextChange)));
    // The face is a bare icon glyph, so assistive tools need the name in words.
    setAccessibleName(step < 0 ? QStringLiteral("Previous change") : QStringLiteral("Next change"));
}

void ChangeStepButton::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(card, palette.cardh);
    painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 11));
    painter.setPen(palette.ink);
    const char32_t glyph = m_step < 0 ? chevronUpGlyph : chevronDownGlyph;
    // The length of 1 is required, because a single char32_t has no terminator to stop at.
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
}

#include "moc_change_step_button.cpp"
