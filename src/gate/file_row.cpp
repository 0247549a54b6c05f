/*
 * Paints one file's row by hand from the state given to the constructor. No method here changes
 * that state later, so a new state needs a new widget. sizeHint and paintEvent work out the same
 * two-line layout from the constants below, so a change to the layout in one has to be made in the
 * other as well. The mark, its colour and its tooltip each combine isRead and wasReadBefore in
 * their own way.
 */
#include "gate/file_row.h"

#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const GSFont fileRowMarkFont = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption2);
const GSFont fileRowNameFont{
    QString::fromLatin1(FontFaces::sansMedium), 11.5, false, 0, std::nullopt, GSFont::TextStyle::caption};
// The tag is the same amber in both themes.
const QColor fileRowTagColor(232, 160, 32);
constexpr double fileRowMarkWidth = 11;
constexpr double fileRowSpacing = 8;
constexpr double fileRowLineGap = 4;
// Added to fileRowLeading. It equals the mark's width plus the spacing, 11 + 8 = 19, so the counts
// start exactly below the name; changing either of those means changing this too.
constexpr double fileRowCountsInset = 19;
constexpr double fileRowTop = 9;
constexpr double fileRowLeading = 13;
constexpr double fileRowTrailing = 10;
constexpr double fileRowRadius = 7;
constexpr double fileRowBarWidth = 3;

} // namespace

FileRow::FileRow(State state, QWidget* parent) : KitButton(parent), m_state(std::move(state))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Setting it once is enough, because the state stays the same for the life of the row.
    setToolTip(readMarkTooltip());
}

QString FileRow::readMark() const
{
    return m_state.isRead || m_state.wasReadBefore ? u"\u2713"_s : u"\u00b7"_s;
}

// An unread file is dim even when it was read before, so a check mark can appear in dim. A read at
// this head has the full accent, and one that was also read at an earlier head has the accent at
// 55 % opacity.
QColor FileRow::readMarkColor() const
{
    const Palette palette = look().palette;
    if (!m_state.isRead)
        return palette.dim;
    QColor colour = palette.accent;
    if (m_state.wasReadBefore)
        colour.setAlphaF(0.55f);
    return colour;
}

QString FileRow::readMarkTooltip() const
{
    // Both flags are needed: a file read earlier but not now shows a check mark and no tooltip.
    if (!m_state.isRead || !m_state.wasReadBefore)
        return QString();
    return u"Read at "_s + m_state.priorHead.value_or(u"the last head"_s) +
           u", and unchanged since, so the read carried over."_s;
}

QString FileRow::tag(const GateFile& file)
{
    if (std::holds_alternative<ChangedFile::TooLarge>(file.availability))
        return u"TOO LARGE"_s;
    // The name only picks the wording here. A file with a binary extension that does have a diff
    // gets no tag.
    if (std::holds_alternative<ChangedFile::NoTextualDiff>(file.availability))
        return file.looksBinary ? u"BINARY"_s : u"NO DIFF"_s;
    return QString();
}

QSize FileRow::sizeHint() const
{
    const double first = std::max(KitPainting::textSize(readMark(), styled(fileRowMarkFont).font()).height(),
                                  KitPainting::textSize(m_state.file.path, styled(fileRowNameFont).font()).height());
    // Any count would do for the height; "+0" stands in for the second line, whose width does not
    // enter the hint.
    const double second = KitPainting::textSize(u"+0"_s, styled(GSFont::monoSmall).font()).height();
    const double height = fileRowTop * 2 + first + fileRowLineGap + second;
    const double nameWidth = KitPainting::textSize(m_state.file.shortPath(), styled(fileRowNameFont).font()).width();
    return {int(std::ceil(fileRowLeading + fileRowMarkWidth + fileRowSpacing + nameWidth + fileRowTrailing)),
            int(std::ceil(height))};
}

QSize FileRow::minimumSizeHint() const
{
    return sizeHint();
}

void FileRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    const Palette& palette = current.palette;
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, fileRowRadius, fileRowRadius);
    // The fills below are plain rectangles; the clip is what rounds their corners, the read bar's
    // included.
    painter.setClipPath(clip);
    // The active colour wins over hovering. With neither, nothing is filled and the ground behind
    // the row shows.
    if (m_state.isActive)
        painter.fillRect(area, palette.cardh);
    else if (isHovering())
        painter.fillRect(area, palette.card);

    const QFont markFont = styled(fileRowMarkFont).font();
    const QFont nameFont = styled(fileRowNameFont).font();
    const QFont countFont = styled(GSFont::monoSmall).font();
    const double firstHeight = std::max(KitPainting::textSize(readMark(), markFont).height(),
                                        KitPainting::textSize(m_state.file.path, nameFont).height());
    const QRectF first(fileRowLeading, fileRowTop, area.width() - fileRowLeading - fileRowTrailing, firstHeight);
    KitPainting::drawText(painter, QRectF(first.left(), first.top(), fileRowMarkWidth, first.height()), readMark(),
                          markFont, readMarkColor());
    const double nameLeft = first.left() + fileRowMarkWidth + fileRowSpacing;
    // A row narrower than its insets would give a negative width, so it stops at zero.
    const double nameWidth = std::max(0.0, first.right() - nameLeft);
    const QString name = QFontMetricsF(nameFont).elidedText(m_state.file.shortPath(), Qt::ElideLeft, nameWidth);
    KitPainting::drawText(painter, QRectF(nameLeft, first.top(), nameWidth, first.height()), name, nameFont,
                          m_state.isActive ? palette.ink : palette.ink2);

    const double secondTop = first.bottom() + fileRowLineGap;
    double x = fileRowLeading + fileRowCountsInset;
    // Draws one piece of the second line and moves x past it, so the order of the calls is the
    // order on screen. The height comes from the count font even for the tag, which keeps all
    // pieces in one band.
    const auto drawPiece = [&](const QString& text, const QFont& font, const QColor& colour) {
        const QSizeF size = KitPainting::textSize(text, font);
        const double height = KitPainting::textSize(u"+0"_s, countFont).height();
        KitPainting::drawText(painter, QRectF(x, secondTop, size.width(), height), text, font, colour);
        x += size.width() + fileRowSpacing;
    };
    drawPiece(u"+"_s + QString::number(m_state.file.additions), countFont, themeGreen(current.theme));
    drawPiece(u"\u2212"_s + QString::number(m_state.file.deletions), countFont, themeRed(current.theme));
    if (const QString shown = tag(m_state.file); !shown.isEmpty())
        drawPiece(shown, styled(GSFont::label).font(), fileRowTagColor);

    if (m_state.isRead)
        painter.fillRect(QRectF(0, 0, fileRowBarWidth, area.height()), palette.accent);
}

#include "moc_file_row.cpp"
