/*
 * Draws a small capsule holding a glyph and a label, both in the hue its content carries.
 * sizeHint() and paintEvent() rely on the same fonts, gap and horizontal padding, so a change in
 * one has to be made in the other.
 */
#include "stack/eligibility_pill.h"

#include "ui/icon_font.h"
#include "stack/stack_color.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {

// The glyph keeps its size at every text scale.
constexpr double pillGlyphSize = 9;
constexpr double pillGap = 5;
constexpr double pillHorizontalPadding = 9;
constexpr double pillVerticalPadding = 3;

} // namespace

EligibilityPill::EligibilityPill(Content content, QWidget* parent) : KitWidget(parent), m_content(std::move(content))
{
    // Fixed both ways, so a layout neither stretches nor squeezes the pill away from its size
    // hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_content.label);
}

QSize EligibilityPill::sizeHint() const
{
    const QSizeF glyph = KitPainting::textSize(m_content.glyph, iconFont(m_content.glyph, pillGlyphSize));
    const QSizeF label = KitPainting::textSize(m_content.label, styled(GSFont::label).font());
    // Rounded up so that no fraction of a pixel is lost: a glyph 9.2 wide and a label 40.5 wide
    // give 9.2 + 5 + 40.5 + 18 = 72.7, so 73.
    return {int(std::ceil(glyph.width() + pillGap + label.width() + 2 * pillHorizontalPadding)),
            int(std::ceil(std::max(glyph.height(), label.height()) + 2 * pillVerticalPadding))};
}

void EligibilityPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    KitPainting::fillRounded(painter, area, KitPainting::capsuleRadius(area), StackColor::faded(StackColor::ink, 0.7));
    const QFont glyphFont = iconFont(m_content.glyph, pillGlyphSize);
    const QRectF inner = area.adjusted(pillHorizontalPadding, 0, -pillHorizontalPadding, 0);
    KitPainting::drawText(painter, inner, m_content.glyph, glyphFont, m_content.hue);
    const double glyphWidth = KitPainting::textSize(m_content.glyph, glyphFont).width();
    KitPainting::drawText(painter, inner.adjusted(glyphWidth + pillGap, 0, 0, 0), m_content.label,
                          styled(GSFont::label).font(), m_content.hue);
}
