/*
 * Measures and draws a capsule holding a glyph and a label side by side. The size and the drawing
 * are static, so a widget can draw pills without creating child widgets; the pill widget goes
 * through the same two functions. Both measure the glyph with the same font and share the gap and
 * padding, and must change together or the label no longer fits.
 */
#include "screenkit/eligibility_pill.h"

#include "stack/stack_color.h"
#include "ui/icon_font.h"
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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_content.label);
}

QSize EligibilityPill::sizeFor(const Content& content, const QFont& label)
{
    const QSizeF glyph = KitPainting::textSize(content.glyph, iconFont(content.glyph, pillGlyphSize));
    const QSizeF words = KitPainting::textSize(content.label, label);
    // A glyph 9 wide and a label 40 wide need 9 + 5 + 40 + 18 = 72; heights of 9 and 14 need 14 +
    // 6 = 20.
    return {int(std::ceil(glyph.width() + pillGap + words.width() + 2 * pillHorizontalPadding)),
            int(std::ceil(std::max(glyph.height(), words.height()) + 2 * pillVerticalPadding))};
}

void EligibilityPill::paint(QPainter& painter, const QRectF& area, const Content& content, const QFont& label)
{
    KitPainting::fillRounded(painter, area, KitPainting::capsuleRadius(area),
                             StackColor::faded(StackColor::stackDeep, 0.7));
    const QFont glyphFont = iconFont(content.glyph, pillGlyphSize);
    const QRectF inner = area.adjusted(pillHorizontalPadding, 0, -pillHorizontalPadding, 0);
    KitPainting::drawText(painter, inner, content.glyph, glyphFont, content.hue);
    const double glyphWidth = KitPainting::textSize(content.glyph, glyphFont).width();
    // The label starts after the glyph's measured width and the gap, the same sum that sizeFor
    // reserved.
    KitPainting::drawText(painter, inner.adjusted(glyphWidth + pillGap, 0, 0, 0), content.label, label, content.hue);
}

QSize EligibilityPill::sizeHint() const
{
    return sizeFor(m_content, styled(GSFont::label).font());
}

void EligibilityPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Set here because the static paint does not turn it on itself.
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()), m_content, styled(GSFont::label).font());
}

#include "moc_eligibility_pill.cpp"
