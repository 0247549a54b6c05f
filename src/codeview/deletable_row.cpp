/*
 * Paints one row of a list of things to delete as a single rounded button. The colour of the
 * circle and border follows the pick, while the height follows from the two fonts and whether
 * there is a second line. sizeHint() and paintEvent() add up the same insets and line heights, so
 * they must change together.
 */
#include "codeview/deletable_row.h"

#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double deletableRowRadius = 8;
constexpr double deletableCircleSize = 7;
constexpr double deletableSpacing = 10;
constexpr double deletableSideInset = 12;
constexpr double deletableLineGap = 2;
constexpr double deletableTagGap = 8;

// One line of the row: its vertical inset depends on the second line.
double deletableVerticalInset(const DeletionList::Row& row)
{
    // Two lines sit tighter, with 8 above and below in place of 10, so a second line adds 4 less
    // than its own height and gap.
    return row.detail ? 8 : 10;
}

const GSFont deletableTitleFont = GSFontStyles::monoStyle(12.5, GSFont::TextStyle::caption);
const GSFont deletableDetailFont = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption2);

QColor deletableToneColour(DeletionList::Tone tone, const Palette& palette)
{
    // There is no default, so a compiler can warn about a tone left out here. The return after the
    // switch serves dim and ends the function for any other value.
    switch (tone) {
    case DeletionList::Tone::danger:
        return palette.danger;
    case DeletionList::Tone::accent:
        return palette.accent;
    case DeletionList::Tone::dim:
        break;
    }
    return palette.dim;
}

} // namespace

DeletableRow::DeletableRow(const DeletionList::Row& row, QWidget* parent) : KitButton(parent), m_row(row)
{
    setToolTip(row.help);
    // The fixed vertical policy holds the row to the height of sizeHint(), however much room the
    // list has.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DeletableRow::setRow(const DeletionList::Row& row)
{
    if (row == m_row)
        return;
    // Compared before m_row is overwritten. Only a second line that comes or goes changes the
    // height; other texts are cut to fit, so a repaint is enough for them.
    const bool resized = row.detail.has_value() != m_row.detail.has_value();
    m_row = row;
    setToolTip(row.help);
    if (resized)
        updateGeometry();
    update();
}

QColor DeletableRow::markColour() const
{
    const Palette& palette = look().palette;
    // A warning shows in the colour only once the row is picked; until then it looks like the
    // others.
    if (!m_row.isSelected)
        return palette.rule;
    return m_row.isWarning ? palette.danger : palette.accent;
}

QSize DeletableRow::sizeHint() const
{
    double text = QFontMetricsF(styled(deletableTitleFont).font()).height();
    if (m_row.detail)
        text += deletableLineGap + QFontMetricsF(styled(deletableDetailFont).font()).height();
    return QSize(240, int(std::ceil(text + 2 * deletableVerticalInset(m_row))));
}

QSize DeletableRow::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void DeletableRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    const QRectF card = QRectF(rect());
    KitPainting::fillRounded(painter, card, deletableRowRadius, isHovering() ? palette.cardh : palette.card);
    const QColor mark = markColour();
    KitPainting::strokeRoundedInside(painter, card, deletableRowRadius, mark);

    double x = deletableSideInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawEllipse(
        QRectF(x, card.center().y() - deletableCircleSize / 2, deletableCircleSize, deletableCircleSize));
    // The text starts at 12 + 7 + 10 = 29.
    x += deletableCircleSize + deletableSpacing;

    // The tag takes its room first and the title gets the rest. In a card 240 wide, a tag 40 wide
    // moves the right edge from 228 to 180, which leaves 180 - 29 = 151 for the text.
    double right = card.width() - deletableSideInset;
    if (m_row.tag) {
        const QFont tagFont = styled(GSFont::label).font();
        const double width = KitPainting::textSize(m_row.tag->text, tagFont).width();
        KitPainting::drawText(painter, QRectF(right - width, 0, width, card.height()), m_row.tag->text, tagFont,
                              deletableToneColour(m_row.tag->tone, palette));
        right -= width + deletableTagGap;
    }
    // In a very narrow card the tag can reach past the start of the text, so the room stops at 0.
    const double room = std::max(0.0, right - x);
    const QFont title = styled(deletableTitleFont).font();
    const double titleHeight = QFontMetricsF(styled(deletableTitleFont).font()).height();
    double y = deletableVerticalInset(m_row);
    KitPainting::drawText(painter, QRectF(x, y, room, titleHeight),
                          QFontMetricsF(title).elidedText(m_row.title, Qt::ElideMiddle, room), title, palette.ink);
    if (m_row.detail) {
        y += titleHeight + deletableLineGap;
        const QFont detail = styled(deletableDetailFont).font();
        KitPainting::drawText(painter, QRectF(x, y, room, QFontMetricsF(styled(deletableDetailFont).font()).height()),
                              QFontMetricsF(detail).elidedText(*m_row.detail, Qt::ElideMiddle, room), detail,
                              palette.dim);
    }
}

#include "moc_deletable_row.cpp"
