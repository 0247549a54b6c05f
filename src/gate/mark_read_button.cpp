/*
 * Draws and measures a one-row button made of a glyph, a word and, while the file is unread, a key
 * hint in a small chip. Measuring and painting take their glyph and fonts from the same helper at
 * the current text scale and share the spacing and inset constants, so the size asked for fits
 * what is painted. The read flag is set once, in the constructor, and decides the enabled state,
 * the texts and the colours; a file that has since been read therefore needs a new button.
 */
#include "gate/mark_read_button.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString markReadCheckGlyph = QString(QChar(0xf00c));
const QString markReadCircleCheckGlyph = QString(QChar(0xf058));
const GSFont markReadHintFont = GSFontStyles::monoStyle(9, GSFont::TextStyle::caption2, 0.08);
constexpr double markReadGlyphSize = 11;
constexpr double markReadSpacing = 7;
constexpr double markReadInsetX = 11;
constexpr double markReadInsetY = 6;
constexpr double markReadRadius = 7;
constexpr double markReadHintInsetX = 4;
constexpr double markReadHintInsetY = 1;
constexpr double markReadHintRadius = 3;

// What the button lays out in a row: glyph, word and, unread, the key hint.
struct MarkReadPieces {
    QString glyph;
    QFont glyphFont;
    QFont wordFont;
    QFont hintFont;
};

} // namespace

MarkReadButton::MarkReadButton(Reading reading, QWidget* parent)
    : KitButton(parent), m_isRead(reading == Reading::read)
{
    // Fixed both ways, so a layout neither stretches nor squeezes the row, which is painted from
    // the left edge.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setEnabled(!m_isRead);
    setToolTip(m_isRead ? u"Already read"_s : u"Mark this file read and move to the next"_s);
}

QString MarkReadButton::word() const
{
    return m_isRead ? u"READ"_s : u"MARK READ"_s;
}

// The hint font is filled in for a read button too, though both callers leave it unused then.
static MarkReadPieces markReadPieces(const MarkReadButton& button, double scale)
{
    return {button.isRead() ? markReadCircleCheckGlyph : markReadCheckGlyph,
            GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), markReadGlyphSize * scale),
            GSFontModifier{GSFont::sectionLabelTight, scale}.font(), GSFontModifier{markReadHintFont, scale}.font()};
}

QSize MarkReadButton::sizeHint() const
{
    const MarkReadPieces pieces = markReadPieces(*this, look().textScale);
    const QSizeF glyph = KitPainting::textSize(pieces.glyph, pieces.glyphFont);
    const QSizeF word = KitPainting::textSize(this->word(), pieces.wordFont);
    double width = glyph.width() + markReadSpacing + word.width();
    double height = std::max(glyph.height(), word.height());
    // Only an unread button reserves room for the hint: a gap of 7 and 4 on either side of the
    // text, so 15 more than the text's own width.
    if (!m_isRead) {
        const QSizeF hint = KitPainting::textSize(u"SPACE"_s, pieces.hintFont);
        width += markReadSpacing + hint.width() + 2 * markReadHintInsetX;
        height = std::max(height, hint.height() + 2 * markReadHintInsetY);
    }
    // Rounded up, since a QSize holds whole numbers: pieces 80.2 wide come to 102.2 with both
    // insets and ask for 103. Cutting the fraction off would leave the last piece short of room.
    return {int(std::ceil(width + 2 * markReadInsetX)), int(std::ceil(height + 2 * markReadInsetY))};
}

void MarkReadButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    const Palette& palette = current.palette;
    QColor fill = palette.cardh;
    // Being read wins over hovering, so a read button keeps the solid accent under the pointer; an
    // unread one takes only a faint accent there.
    if (m_isRead) {
        fill = palette.accent;
    } else if (isHovering()) {
        fill = palette.accent;
        fill.setAlphaF(0.22f);
    }
    KitPainting::fillRounded(painter, rect(), markReadRadius, fill);

    // On the accent fill the text takes the colour that reads on it.
    const QColor onAccent = current.theme == Theme::light ? QColor(Qt::white) : QColor(0, 31, 31);
    const MarkReadPieces pieces = markReadPieces(*this, current.textScale);
    const QRectF inner = QRectF(rect()).adjusted(markReadInsetX, markReadInsetY, -markReadInsetX, -markReadInsetY);
    double x = inner.left();
    // Draws one piece at x, then moves x past it and the gap. The calls must therefore come in
    // reading order, and after the last one x is where the hint's chip begins.
    const auto draw = [&](const QString& text, const QFont& font, const QColor& colour) {
        const double width = KitPainting::textSize(text, font).width();
        KitPainting::drawText(painter, QRectF(x, inner.top(), width, inner.height()), text, font, colour);
        x += width + markReadSpacing;
    };
    draw(pieces.glyph, pieces.glyphFont, m_isRead ? onAccent : palette.accent);
    draw(word(), pieces.wordFont, m_isRead ? onAccent : palette.ink);
    if (m_isRead)
        return;
    const QSizeF hint = KitPainting::textSize(u"SPACE"_s, pieces.hintFont);
    // Centres the chip on the row: a hint 10 high gives a chip 12 high that starts 6 above the
    // middle.
    const QRectF chip(x, inner.center().y() - hint.height() / 2 - markReadHintInsetY,
                      hint.width() + 2 * markReadHintInsetX, hint.height() + 2 * markReadHintInsetY);
    KitPainting::fillRounded(painter, chip, markReadHintRadius, palette.sunk);
    KitPainting::drawText(painter, chip.adjusted(markReadHintInsetX, 0, 0, 0), u"SPACE"_s, pieces.hintFont,
                          palette.dim);
}

#include "moc_mark_read_button.cpp"
