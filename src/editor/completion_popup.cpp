/*
 * Lays out and paints the completion rows and the card for the selected item. Each change of
 * selection runs updateDetail, which fills or hides the card and ends in relayout, so measureWidth
 * has to come first wherever the width may change. The Rows child holds no state of its own: it
 * paints from the popup's fields and hands clicks and wheel steps back. The card's side is settled
 * only in arrangeDetail and then holds for later layouts until that is called again. Before a
 * style is set the rows paint nothing and the card stays hidden.
 */
#include "editor/completion_popup.h"

#include "editor/card_text.h"
#include "editor/info_popup.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int rowsMargin = 4;
constexpr int iconColumn = 22;
constexpr int detailGap = 6;
constexpr QSize detailLargest{380, 320};
// The fewest lines of a details card worth showing below the list.
constexpr int fewestLinesBelow = 4;

// The kind icons' face a little smaller than the editor's text, or the
// editor's own font when the icon face is not on this computer.
QFont iconFont(const DiffEditorStyle& style)
{
    const QString face = QString::fromLatin1(FontFaces::iconSolid);
    const auto known = FontFaces::face(face);
    if (!known || !QFontDatabase::hasFamily(known->family))
        return style.font;
    // The ratio of platform points to nominal size, taken at 12 so the minimum and the reduction
    // scale alike. At a ratio of 1, a 13-point editor font gives 10.5, while a 10-point one would
    // give 7.5 and is raised to 9.
    const double perPoint = GSFont::platformFont(face, 12).pointSizeF() / 12;
    QFont font = GSFont::platformFont(face, 9);
    font.setPointSizeF(std::max(9 * perPoint, style.font.pointSizeF() - 2.5 * perPoint));
    return font;
}

} // namespace

// The visible rows, painted; clicks and the wheel land here.
class CompletionPopup::Rows : public QWidget {
public:
    explicit Rows(CompletionPopup* owner) : QWidget(owner), m_owner(owner) { setCursor(Qt::ArrowCursor); }

    // The row under a point, when there is one.
    std::optional<int> rowAt(QPointF point) const
    {
        const double offset = point.y() - rowsMargin;
        // Tested before the division, since truncation toward zero would turn a point in the top
        // margin into row 0.
        if (offset < 0)
            return std::nullopt;
        const int visible = int(offset / m_owner->rowHeight());
        const int row = m_owner->m_top + visible;
        // The first test keeps the bottom margin from counting as an eleventh row: with rows 21
        // high, an offset of 211 gives 10. The second covers the space after the last item.
        if (visible >= visibleRows || row >= m_owner->m_items.size())
            return std::nullopt;
        return row;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_owner->m_style)
            return;
        const DiffEditorStyle& style = *m_owner->m_style;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        // The half-pixel inset puts the one-pixel border drawn at the end on pixel centres.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(frame, style.gutterBackground);
        painter.setClipPath(frame);
        const QFont icons = iconFont(style);
        const QFontMetricsF metrics(style.font);
        const int height = m_owner->rowHeight();
        const int last = std::min<int>(m_owner->m_top + visibleRows, int(m_owner->m_items.size()));
        for (int row = m_owner->m_top; row < last; ++row) {
            const CompletionItem& item = m_owner->m_items[row];
            const QRectF line(rowsMargin, rowsMargin + (row - m_owner->m_top) * height, width() - 2 * rowsMargin,
                              height);
            if (row == m_owner->m_selected) {
                QColor highlight = style.accent;
                highlight.setAlphaF(0.22f);
                QPainterPath selectedPath;
                selectedPath.addRoundedRect(line, 4, 4);
                painter.fillPath(selectedPath, highlight);
            }
            const Glyph glyph = kindGlyph(item.kind);
            painter.setFont(icons);
            painter.setPen(style.syntaxColor(glyph.colour));
            painter.drawText(QRectF(line.left(), line.top(), iconColumn, line.height()), Qt::AlignCenter,
                             QString(QChar(glyph.glyph)));

            painter.setFont(style.font);
            const double labelStart = line.left() + iconColumn + 4;
            double descriptionWidth = 0;
            if (item.description && !item.description->isEmpty()) {
                descriptionWidth = std::min(line.width() / 2, metrics.horizontalAdvance(*item.description));
                painter.setPen(style.gutterInk);
                painter.drawText(QRectF(line.right() - descriptionWidth - 6, line.top(), descriptionWidth, height),
                                 Qt::AlignRight | Qt::AlignVCenter,
                                 metrics.elidedText(*item.description, Qt::ElideRight, descriptionWidth));
            }
            const double labelWidth = std::max(0.0, line.right() - labelStart - descriptionWidth - 12);
            QFont labelFont = style.font;
            labelFont.setStrikeOut(item.deprecated);
            painter.setFont(labelFont);
            painter.setPen(style.ink);
            painter.drawText(QRectF(labelStart, line.top(), labelWidth, height), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(item.label, Qt::ElideRight, labelWidth));
        }
        // The clip runs along the centre of the border, so with it still set the outer half of the
        // stroke would be lost.
        painter.setClipping(false);
        painter.setPen(QPen(style.rule, 1));
        painter.drawPath(frame);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (const std::optional<int> row = rowAt(event->position()))
            m_owner->choose(*row);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Qt gives the angle in eighths of a degree. A usual notch of 120 becomes 15 degrees and
        // one row, 240 becomes three, and smaller movements still scroll one row. A purely
        // horizontal movement has no y part and is ignored.
        const double delta = event->angleDelta().y() / 8.0;
        if (delta == 0)
            return;
        const int steps = std::max(1, int(std::abs(delta) * 0.125));
        m_owner->scrollRows(delta > 0 ? -steps : steps);
    }

private:
    CompletionPopup* m_owner;
};

CompletionPopup::CompletionPopup(QWidget* parent)
    : QWidget(parent), m_rows(new Rows(this)), m_detail(new InfoPopup(this))
{
    // An explicit hide keeps the card from appearing together with the popup before it has text.
    // The layout methods ask isHidden to decide whether to leave room for it.
    m_detail->hide();
}

CompletionPopup::~CompletionPopup() = default;

void CompletionPopup::setStyle(const DiffEditorStyle& style)
{
    // Stored first, because the row height, the width and the card's text are all worked out from
    // it.
    m_style = style;
    m_detail->apply(style);
    measureWidth();
    updateDetail();
    m_rows->update();
}

// Fills the popup without making it visible, and without calling onSelect.
void CompletionPopup::show(const QList<CompletionItem>& items, int row)
{
    m_items = items;
    // An empty list is handled apart because std::clamp needs its upper bound not to be below the
    // lower one. Row 12 of five items becomes row 4.
    m_selected = m_items.isEmpty() ? 0 : std::clamp<int>(row, 0, int(m_items.size()) - 1);
    // Row 9 still fits with the list unscrolled; row 12 puts row 3 at the top and itself on the
    // last line.
    m_top = m_selected < visibleRows - 1 ? 0 : m_selected - (visibleRows - 1);
    measureWidth();
    updateDetail();
    m_rows->update();
}

// This name hides QWidget::move on a CompletionPopup, so code that means to position the widget
// has to name the base class or use setGeometry.
void CompletionPopup::move(int step)
{
    if (m_items.isEmpty())
        return;
    const int count = int(m_items.size());
    // Adding the count keeps the remainder from going negative: from row 0 of five, a step of -1
    // gives (0 - 1 + 5) % 5 = 4. A step of 10 from row 3 stops at 4 instead.
    if (step == 1 || step == -1)
        m_selected = (m_selected + step + count) % count;
    else
        m_selected = std::min(count - 1, std::max(0, m_selected + step));
    // Scrolls just far enough to show the selection, which also brings it back after the wheel has
    // scrolled it out of view.
    if (m_selected < m_top)
        m_top = m_selected;
    if (m_selected >= m_top + visibleRows)
        m_top = m_selected - (visibleRows - 1);
    updateDetail();
    m_rows->update();
    // Called last, when the popup is consistent again, so the handler may call replace for this
    // row. It also runs when a larger step was stopped at an end and the selection stayed the
    // same.
    if (onSelect)
        onSelect(m_selected);
}

void CompletionPopup::replace(int row, const CompletionItem& item)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row] = item;
    // measureWidth looks at the first 200 items only, so a later row cannot change the width.
    if (row < 200)
        measureWidth();
    if (row == m_selected)
        updateDetail();
    m_rows->update();
}

void CompletionPopup::choose(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_selected = row;
    updateDetail();
    m_rows->update();
    // Nothing here reads the list after this call, so the handler is free to refill it.
    if (onAccept)
        onAccept(row);
}

void CompletionPopup::scrollRows(int steps)
{
    // The last page stays full: 25 items allow a top row of at most 15, and ten or fewer do not
    // scroll.
    m_top = std::min(std::max(0, m_top + steps), std::max(0, int(m_items.size()) - visibleRows));
    m_rows->update();
}

int CompletionPopup::rowHeight() const
{
    return m_style ? int(std::round(m_style->lineHeight)) + 2 : 21;
}

int CompletionPopup::listWidth() const
{
    return m_listWidth;
}

void CompletionPopup::measureWidth()
{
    if (!m_style) {
        m_listWidth = 300;
        return;
    }
    const QFontMetricsF metrics(m_style->font);
    double widest = 0;
    // The limit bounds the cost of measuring a very long list; wider items further down are elided
    // when painted.
    for (const CompletionItem& item : m_items.first(std::min<qsizetype>(m_items.size(), 200))) {
        double width = metrics.horizontalAdvance(item.label);
        if (item.description && !item.description->isEmpty())
            width += metrics.horizontalAdvance(*item.description) + 16;
        widest = std::max(widest, width);
    }
    // The 24 makes up for what painting takes away: 8 for the two margins, 4 after the icon and 12
    // held back from the label. The widest label without a description therefore fits whole, up to
    // the limit of 480. An empty list ends at 240.
    const double width = m_items.isEmpty() ? 46 : widest + iconColumn + 24;
    m_listWidth = int(std::ceil(std::clamp(width, 240.0, 480.0)));
}

QSize CompletionPopup::detailSize() const
{
    const QSize card = m_detail->fittingSize();
    const int height = std::min(detailLargest.height(), card.height());
    return {std::min(detailLargest.width(), card.width()), m_detailHeight ? std::min(*m_detailHeight, height) : height};
}

void CompletionPopup::arrangeDetail(const Room& room)
{
    // Cleared before detailSize is asked, or a height cut for an earlier position would be taken
    // for the card's full height.
    m_detailHeight.reset();
    const QSize card = detailSize();
    const bool fitsRight = room.x + listWidth() + detailGap + card.width() <= room.right;
    const bool fitsLeft = room.x - detailGap - card.width() >= room.left;
    // Below the rows the card may be cut short, down to a few lines.
    const int under = room.below - rowsHeight() - detailGap;
    // A card shorter than four rows needs only its own height. With rows 21 high, a card of 200
    // needs 84 and one of 40 needs 40.
    const bool fitsBelow = under >= std::min(card.height(), fewestLinesBelow * rowHeight());
    const DetailSide side = m_detail->isHidden() || fitsRight ? DetailSide::right
                            : fitsLeft                        ? DetailSide::left
                            : fitsBelow                       ? DetailSide::below
                                                              : DetailSide::right;
    m_detailSide = side;
    // The card moves left until its right edge meets the room's, but not past the room's left
    // edge. With x 700, right 1000 and a card 380 wide it starts at 620, so the rows begin 80 into
    // the popup.
    m_belowReach = side == DetailSide::below ? std::max(0, room.x - std::max(room.left, room.right - card.width())) : 0;
    if (side == DetailSide::below && under < card.height())
        m_detailHeight = under;
    relayout();
}

int CompletionPopup::listLeft() const
{
    // The side may still be left or below from an earlier arrangement, so a hidden card has to be
    // ruled out before it is read.
    if (m_detail->isHidden())
        return 0;
    switch (m_detailSide) {
    case DetailSide::right:
        return 0;
    case DetailSide::left:
        return detailSize().width() + detailGap;
    case DetailSide::below:
        return m_belowReach;
    }
    return 0;
}

int CompletionPopup::rowsHeight() const
{
    return rowHeight() * std::min<int>(int(m_items.size()), visibleRows) + 2 * rowsMargin;
}

QSize CompletionPopup::fittingSize() const
{
    if (m_detail->isHidden())
        return {listWidth(), rowsHeight()};
    const QSize card = detailSize();
    if (m_detailSide == DetailSide::below)
        return {std::max(m_belowReach + listWidth(), card.width()), rowsHeight() + detailGap + card.height()};
    return {listWidth() + card.width() + detailGap, std::max(card.height(), rowsHeight())};
}

void CompletionPopup::updateDetail()
{
    // The range test also catches an empty list, where the selection is 0.
    if (!m_style || m_selected < 0 || m_selected >= m_items.size()) {
        m_detail->hide();
        relayout();
        return;
    }
    const CompletionItem& item = m_items[m_selected];
    CardText text;
    if (item.detail && !item.detail->isEmpty()) {
        QTextCharFormat format;
        format.setFont(m_style->font);
        format.setForeground(m_style->ink);
        text.append(*item.detail, format);
    }
    if (item.documentation) {
        const CardText documentation = CardText::render(*item.documentation, *m_style, 1200);
        // The blank line goes in only between two parts that both have text, so a card with one
        // part does not begin or end with a gap.
        if (!text.text.isEmpty() && !documentation.text.isEmpty()) {
            QTextCharFormat format;
            format.setFont(CardText::bodyFont(*m_style));
            text.append(u"\n\n"_s, format);
        }
        text.append(documentation);
    }
    m_detail->setText(text);
    m_detail->setVisible(!text.text.isEmpty());
    relayout();
}

void CompletionPopup::relayout()
{
    const int left = listLeft();
    m_rows->setGeometry(left, 0, listWidth(), rowsHeight());
    if (m_detail->isHidden())
        return;
    const QPoint card = m_detailSide == DetailSide::right  ? QPoint(listWidth() + detailGap, 0)
                        : m_detailSide == DetailSide::left ? QPoint(0, 0)
                                                           : QPoint(0, rowsHeight() + detailGap);
    m_detail->setGeometry(QRect(card, detailSize()));
}

void CompletionPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

CompletionPopup::Glyph CompletionPopup::kindGlyph(std::optional<qint64> kind)
{
    // A missing kind counts as 1, which has no case of its own and shares the default glyph with
    // numbers not listed here.
    switch (kind.value_or(1)) {
    case 2:
    case 3:
    case 4:
        return {u'\uF121', SyntaxKind::function};
    case 5:
    case 6:
    case 10:
        return {u'\uF02B', SyntaxKind::property};
    case 7:
    case 8:
    case 22:
    case 25:
        return {u'\uF1B2', SyntaxKind::type};
    case 9:
        return {u'\uF07B', SyntaxKind::type};
    case 11:
        return {u'\uF545', SyntaxKind::number};
    case 12:
        return {u'\uF292', SyntaxKind::number};
    case 13:
        return {u'\uF0CB', SyntaxKind::type};
    case 14:
        return {u'\uF084', SyntaxKind::keyword};
    case 15:
        return {u'\uF0C4', SyntaxKind::string};
    case 16:
        return {u'\uF53F', SyntaxKind::string};
    case 17:
    case 19:
        return {u'\uF15B', SyntaxKind::string};
    case 18:
        return {u'\uF0C1', SyntaxKind::tag};
    case 20:
    case 21:
        return {u'\uF292', SyntaxKind::constant};
    case 23:
        return {u'\uF0E7', SyntaxKind::keyword};
    case 24:
        return {u'\uF069', SyntaxKind::keyword};
    default:
        return {u'\uF031', SyntaxKind::property};
    }
}

#include "moc_completion_popup.cpp"
