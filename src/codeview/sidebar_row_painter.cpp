/*
 * Paints the rows of the file tree and works out where their parts lie. Horizontal positions build
 * on indent() and nameLeft() from the left and on letterRect() and markRect() from the right, and
 * the name gets what remains between. The rectangle and text helpers are separate from the
 * painting, so a caller can find the same spots that paintFile draws on. The painting functions
 * set pen, brush and font without restoring them, so each one sets what it needs before it draws.
 */
#include "codeview/sidebar_row_painter.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double rowChevronWidth = 10;
constexpr double rowGlyphWidth = 14;
constexpr double rowGap = 6;
constexpr double rowTrailing = 16;
constexpr double rowLetterWidth = 12;
constexpr double rowMarkSize = 6;

QFont rowIconFont(const char* face, double size)
{
    return GSFont::platformFont(QString::fromLatin1(face), size);
}

// Halves the colour's own alpha rather than setting a fixed one: 1.0 becomes 0.5 and 0.6 becomes
// 0.3.
QColor halfOf(QColor colour)
{
    colour.setAlphaF(colour.alphaF() / 2);
    return colour;
}

QString statusLetter(FileStatus status)
{
    switch (status) {
    case FileStatus::modified:
        return QStringLiteral("M");
    case FileStatus::added:
        return QStringLiteral("A");
    case FileStatus::deleted:
        return QStringLiteral("D");
    case FileStatus::renamed:
        return QStringLiteral("R");
    // These two are spelled out instead of using a default, so a compiler that checks switches
    // over enums can report a status added later.
    case FileStatus::unchanged:
    case FileStatus::ignored:
        break;
    }
    return {};
}

} // namespace

// Each level moves a row 14 to the right, after a margin of 12: depth 0 starts at 12, depth 2 at
// 40.
double SidebarRowPainter::indent(int depth)
{
    return depth * 14 + 12;
}

// At depth 0 this is 12 + 10 + 6 + 14 + 6 = 48, at depth 1 it is 62. Files use it too and leave
// the chevron's slot blank, so their names line up with those of folders at the same depth.
double SidebarRowPainter::nameLeft(int depth)
{
    return indent(depth) + rowChevronWidth + rowGap + rowGlyphWidth + rowGap;
}

// A name font 15.2 high gives 16 + 10 = 26. With a font lower than the glyph slot, the slot's 14
// counts and the row is 24 high.
double SidebarRowPainter::rowHeight(const QFont& nameFont)
{
    return std::ceil(std::max(QFontMetricsF(nameFont).height(), rowGlyphWidth)) + 10;
}

// The slot is as high as the line, so centring in it also centres the glyph vertically in the row.
void SidebarRowPainter::paintGlyph(QPainter& painter, const QRectF& line, int depth, Glyph glyph, const Look& look)
{
    const QRectF slot(line.left() + indent(depth) + rowChevronWidth + rowGap, line.top(), rowGlyphWidth, line.height());
    // An open folder is drawn in outline, a closed one filled.
    painter.setFont(rowIconFont(glyph == Glyph::closedFolder ? FontFaces::iconSolid : FontFaces::iconRegular, 11));
    painter.setPen(look.palette.ink3);
    painter.drawText(slot, Qt::AlignCenter, QString(QChar(glyph == Glyph::file ? 0xF15B : 0xF07B)));
}

void SidebarRowPainter::paintFolder(QPainter& painter, const QRectF& row, const QString& name, int depth,
                                    FolderLook state, const Look& look, const QFont& nameFont)
{
    if (state.hovered)
        painter.fillRect(row, halfOf(look.palette.cardh));
    const QRectF chevron(row.left() + indent(depth), row.top(), rowChevronWidth, row.height());
    KitPainting::drawChevron(painter, chevron,
                             state.isOpen ? KitPainting::ChevronPoint::down : KitPainting::ChevronPoint::right,
                             look.palette.dim);
    paintGlyph(painter, row, depth, state.isOpen ? Glyph::openFolder : Glyph::closedFolder, look);
    const QRectF text(row.left() + nameLeft(depth), row.top(), row.width() - nameLeft(depth) - rowTrailing,
                      row.height());
    // A long chain loses its beginning, so the folder itself stays in view.
    KitPainting::drawText(painter, text, QFontMetricsF(nameFont).elidedText(name, Qt::ElideLeft, text.width()),
                          nameFont, look.palette.ink2);
}

// In a row from 0 to 240 the letter's slot runs from 212 to 224. An unchanged file has no slot,
// which lets its mark and name reach further right.
std::optional<QRectF> SidebarRowPainter::letterRect(const QRectF& row, const CodeFile& file)
{
    if (!file.isChanged())
        return std::nullopt;
    return QRectF(row.right() - rowTrailing - rowLetterWidth, row.top(), rowLetterWidth, row.height());
}

std::optional<QRectF> SidebarRowPainter::markRect(const QRectF& row, const CodeFile& file, const FileLook& state)
{
    if (!state.hasErrors && !state.isNew)
        return std::nullopt;
    const std::optional<QRectF> letter = letterRect(row, file);
    // In a row from 0 to 240 the mark covers 200 to 206 beside a letter, and 218 to 224 without
    // one.
    const double right = letter ? letter->left() - rowGap : row.right() - rowTrailing;
    return QRectF(right - rowMarkSize, row.center().y() - rowMarkSize / 2, rowMarkSize, rowMarkSize);
}

QString SidebarRowPainter::statusText(const CodeFile& file)
{
    switch (file.status) {
    case FileStatus::modified:
        return QStringLiteral("Modified");
    case FileStatus::added:
        return QStringLiteral("Added");
    case FileStatus::deleted:
        return QStringLiteral("Deleted");
    case FileStatus::renamed:
        // A moved file without a known origin reads "Moved from elsewhere".
        return QStringLiteral("Moved from ") + file.origin.value_or(QStringLiteral("elsewhere"));
    case FileStatus::unchanged:
    case FileStatus::ignored:
        break;
    }
    return {};
}

QString SidebarRowPainter::markText(const FileLook& state)
{
    // Errors come before newness, in the same order as paintFile picks the dot's colour, so text
    // and dot agree.
    if (state.hasErrors)
        return QStringLiteral("Syntax errors — see its tab");
    if (state.isNew)
        return QStringLiteral("Changed since you last had it open");
    return {};
}

// Works from back to front: the fill, the selection's bar, the glyph, the name, then the mark and
// the letter. Selection wins over hover for the fill.
void SidebarRowPainter::paintFile(QPainter& painter, const QRectF& row, const CodeFile& file, const QString& name,
                                  int depth, const FileLook& state, const Look& look, const QFont& nameFont)
{
    const Palette& palette = look.palette;
    if (state.selected)
        painter.fillRect(row, palette.card);
    else if (state.hovered)
        painter.fillRect(row, halfOf(palette.cardh));
    // Has to follow the fill, which would otherwise cover this bar along the left edge.
    if (state.selected)
        painter.fillRect(QRectF(row.left(), row.top(), 2, row.height()), palette.accent);
    paintGlyph(painter, row, depth, Glyph::file, look);

    const std::optional<QRectF> letter = letterRect(row, file);
    const std::optional<QRectF> mark = markRect(row, file, state);
    double end = row.right() - rowTrailing;
    // The mark is tested first because it lies left of the letter when both are there. In a row
    // from 0 to 240 at depth 0, the name is 200 - 6 - 48 = 146 wide with both, and 224 - 6 - 48 =
    // 170 with neither.
    if (mark)
        end = mark->left();
    else if (letter)
        end = letter->left();
    // Deep nesting or a narrow sidebar can put the name's start beyond its end; the width then
    // stays at 0 instead of going negative.
    const QRectF text(row.left() + nameLeft(depth), row.top(),
                      std::max(0.0, end - rowGap - row.left() - nameLeft(depth)), row.height());
    QFont font = nameFont;
    font.setStrikeOut(file.status == FileStatus::deleted);
    // The middle is cut out of a long name, so both its beginning and its extension stay readable.
    // It is measured with the same font it is drawn in, strike-out included.
    KitPainting::drawText(painter, text, QFontMetricsF(font).elidedText(name, Qt::ElideMiddle, text.width()), font,
                          file.isChanged() ? palette.ink : palette.ink3);
    if (mark) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state.hasErrors ? themeRed(look.theme) : palette.accent);
        painter.drawEllipse(*mark);
    }
    if (letter) {
        painter.setFont(GSFontModifier{GSFont::monoTiny, look.textScale}.font());
        painter.setPen(themeGreen(look.theme));
        painter.drawText(*letter, Qt::AlignCenter, statusLetter(file.status));
    }
}

// Draws two outlines that touch without overlapping, as a pen's width is centred on its path. At
// the sides the accent line covers 1 to 3 from the edge and the inner one 3 to 4; at top and
// bottom they cover 0 to 2 and 2 to 3. The inner line, in the panel's colour, parts the ring from
// the row's own fill.
void SidebarRowPainter::paintKeyedRing(QPainter& painter, const QRectF& row, const Palette& palette)
{
    // Without this, a brush left from earlier painting, such as a mark's, would fill the ring and
    // hide the row.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.accent, 2));
    painter.drawRoundedRect(row.adjusted(2, 1, -2, -1), 4, 4);
    painter.setPen(QPen(palette.panel, 1));
    painter.drawRoundedRect(row.adjusted(3.5, 2.5, -3.5, -2.5), 3, 3);
}
