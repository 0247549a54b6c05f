/*
 * Sizes and paints a button that shows a single glyph. The width follows the glyph while the
 * height is left to the layout, so the segment can fill its row from top to bottom. A subclass
 * changes the glyph and its colour through setGlyph(), which asks for a repaint.
 */
#include "stackview/command_segment.h"

#include "stack/stack_color.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double segmentGlyphSize = 11;
constexpr double segmentPadding = 11;
constexpr double segmentMinimumGlyphWidth = 12;

QFont segmentGlyphFont()
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), segmentGlyphSize);
}

} // namespace

CommandSegment::CommandSegment(QString glyph, QString label, QString tip, QWidget* parent)
    : KitButton(parent), m_glyph(std::move(glyph)), m_colour(StackColor::stackPaper)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAccessibleName(label);
    setToolTip(tip);
    setCursor(Qt::PointingHandCursor);
}

void CommandSegment::setGlyph(QString glyph, QColor colour)
{
    m_glyph = std::move(glyph);
    m_colour = std::move(colour);
    update();
}

QSize CommandSegment::sizeHint() const
{
    const QSizeF glyph = KitPainting::textSize(m_glyph, segmentGlyphFont());
    // A glyph 9 wide counts as 12, giving 12 + 22 = 34; one 14.2 wide gives 36.2, rounded up to
    // 37.
    return {int(std::ceil(std::max(glyph.width(), segmentMinimumGlyphWidth) + 2 * segmentPadding)),
            int(std::ceil(glyph.height()))};
}

void CommandSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StackColor::faded(StackColor::stackTeal, isHovering() ? 0.34 : 0.18));
    painter.fillRect(QRectF(0, 0, 1, height()), StackColor::faded(StackColor::stackSlate, 0.28));
    painter.setFont(segmentGlyphFont());
    painter.setPen(m_colour);
    painter.drawText(rect(), Qt::AlignCenter, m_glyph);
}

#include "moc_command_segment.cpp"
