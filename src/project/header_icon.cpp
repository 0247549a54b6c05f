/*
 * Paints an icon glyph with an optional number to its right. Both sizeHint() and paintEvent()
 * measure the glyph with glyphFont(), so the count starts where the hint made room for it.
 */
#include "project/header_icon.h"

#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {
const GSFont countStyle = GSFontStyles::monoStyle(10.5, GSFont::TextStyle::caption2);
constexpr double glyphSize = 15;
constexpr double countGap = 5;
} // namespace

HeaderIcon::HeaderIcon(QChar glyph, std::optional<qint64> count, std::optional<QColor> countHue, const QString& help,
                       QWidget* parent)
    : KitButton(parent), m_glyph(glyph), m_count(count), m_countHue(std::move(countHue))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(help);
    // The button shows no words, so the help text also serves as its name for screen readers.
    setAccessibleName(help);
}

QFont HeaderIcon::glyphFont() const
{
    // The font is built directly from a size, so the look's text scale is applied here.
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), glyphSize * look().textScale);
}

QSize HeaderIcon::sizeHint() const
{
    QSizeF size = KitPainting::textSize(m_glyph, glyphFont());
    // Only an absent count is left out; zero is shown. A glyph 15 wide and a count 12.6 wide give
    // 32.6, so 33.
    if (m_count) {
        const QSizeF count = KitPainting::textSize(QString::number(*m_count), styled(countStyle).font());
        size = QSizeF(size.width() + countGap + count.width(), std::max(size.height(), count.height()));
    }
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void HeaderIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = look().palette;
    const QFont font = glyphFont();
    const QSizeF glyph = KitPainting::textSize(m_glyph, font);
    KitPainting::drawText(painter, QRectF(0, 0, glyph.width() + 1, height()), m_glyph, font,
                          isHovering() ? palette.accent : palette.ink2);
    // Hovering recolours the glyph alone; the count keeps its own hue.
    if (m_count)
        KitPainting::drawText(painter, QRectF(glyph.width() + countGap, 0, width(), height()),
                              QString::number(*m_count), styled(countStyle).font(), m_countHue.value_or(palette.ink2));
}

#include "moc_header_icon.cpp"
