/*
 * Paints the rows of a diff and turns pointer and key input into note markers, a selection within
 * one line, and copied text. Content, tokens and notes are set separately, and painting and hit
 * testing both read positions from one cached geometry, so what is drawn and what is clicked
 * agree. That cache is dropped when content, width or look changes and is measured again on the
 * next use. Selections and tokens count in offsets of the line's own text, which are mapped to the
 * text as shown when painting and back again when the pointer is placed.
 */
#include "gate/diff_body_canvas.h"

#include "platform/counted_text.h"
#include "ui/font_faces.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The code face of the whole diff: bands, numbers, signs and lines.
const GSFont diffCodeFont{QString::fromLatin1(FontFaces::mono), 12.5, false, 0, 1.55, GSFont::TextStyle::body};
// Shared by painting and hit testing, so the area that reacts is the area where the glyph is
// centred. It does not grow with the text scale.
constexpr double diffMarkerHeight = 18;
constexpr double diffNotedDotSize = 6;
constexpr double diffPenSize = 9;
const QChar diffNotedDot(0xF111);
const QChar diffPen(0xF304);

} // namespace

DiffBodyCanvas::DiffBodyCanvas(QWidget* parent) : KitWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Long lines wrap, so the height depends on the width the layout gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, Qt sends moves only while a button is held, and the pen would not appear
    // on hover.
    setMouseTracking(true);
    // A click takes the focus so Copy reaches the selection; every other key
    // passes on to the screen around.
    setFocusPolicy(Qt::ClickFocus);
}

void DiffBodyCanvas::setContent(DiffBodyContent content, DiffMode mode)
{
    m_content = std::move(content);
    m_mode = mode;
    // The hovered id and the selected row refer to the old content, so they go with it. The tokens
    // stay: they are looked up by line id, not by row, which lets DiffBody keep the colours on a
    // change of mode and empty them itself for another file.
    m_hovered.reset();
    m_selection.reset();
    relayout();
}

// Expects one list of tokens per line, at the index of the line's id. Colours do not move
// anything, so a repaint is enough and the geometry is kept.
void DiffBodyCanvas::setTokens(QList<QList<Syntax::Token>> tokens)
{
    m_tokens = std::move(tokens);
    update();
}

void DiffBodyCanvas::setNotes(QSet<qint64> notedLines, std::function<void(qint64)> onNote)
{
    m_noted = std::move(notedLines);
    m_onNote = std::move(onNote);
    update();
}

DiffBodyGeometry::Metrics DiffBodyCanvas::metricsFor(double width) const
{
    const Look current = look();
    const GSFontModifier code{diffCodeFont, current.textScale};
    return {.width = width,
            .scale = current.textScale,
            .lineHeight = GSFont::naturalLineHeight(diffCodeFont.face, code.scaledSize()),
            .lineSpacing = code.lineSpacing(),
            .advance = QFontMetricsF(code.font()).horizontalAdvance(u'M')};
}

// Measured again only after a change of content, width or look.
const DiffBodyGeometry& DiffBodyCanvas::geometry() const
{
    // The width is compared here, while changes of content and look reach the cache through
    // relayout. The returned reference points into the cache, so it must not be kept across a
    // relayout or a resize.
    if (!m_geometry || m_geometry->metrics().width != width())
        m_geometry = DiffBodyGeometry(m_content, m_mode, metricsFor(width()));
    return *m_geometry;
}

int DiffBodyCanvas::heightForWidth(int width) const
{
    // The present width uses the cache. Another width is measured in a temporary, so a layout
    // trying out widths does not throw away the geometry that painting needs. Rounding up keeps
    // the last row whole: 100.2 becomes 101.
    if (width == this->width())
        return int(std::ceil(geometry().height()));
    return int(std::ceil(DiffBodyGeometry(m_content, m_mode, metricsFor(width)).height()));
}

QSize DiffBodyCanvas::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

void DiffBodyCanvas::relayout()
{
    // DiffBody answers marksChanged by calling marks() at once, so the old geometry has to be gone
    // before the signal goes out.
    m_geometry.reset();
    updateGeometry();
    update();
    Q_EMIT marksChanged();
}

bool DiffBodyCanvas::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        relayout();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype row = markerRowAt(help->pos());
        if (row < 0) {
            QToolTip::hideText();
            event->ignore();
            // Returning true ends the handling here although the event is ignored, so the base
            // class does not look for a tooltip of its own.
            return true;
        }
        // The number is present here, because markerRowAt returns a row only when showsMarker has
        // found one for it.
        const QString number = QString::number(*noteLineOf(row));
        QToolTip::showText(help->globalPos(),
                           m_noted.contains(*noteLineOf(row)) ? u"A note on line "_s + number
                                                              : u"Note something about line "_s + number,
                           this);
        return true;
    }
    return KitWidget::event(event);
}

void DiffBodyCanvas::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    m_geometry.reset();
    Q_EMIT marksChanged();
}

// Gives the line number a note on this row belongs to. Rows of a split view, headers and cuts have
// none, so markers appear in the unified view alone.
std::optional<qint64> DiffBodyCanvas::noteLineOf(qsizetype row) const
{
    if (row < 0 || row >= m_content.rows.size() || m_content.rows.at(row).kind != DiffBodyContent::Row::Kind::unified)
        return std::nullopt;
    const DiffLine* line = m_content.lineAt(m_content.rows.at(row).left);
    if (!line)
        return std::nullopt;
    // The new number wins where a line has both: a context line with old 10 and new 12 gives 12. A
    // deleted line has no new number and gives its old one.
    return line->newNumber ? line->newNumber : line->oldNumber;
}

bool DiffBodyCanvas::showsMarker(qsizetype row) const
{
    const std::optional<qint64> number = noteLineOf(row);
    // An empty callback hides the markers, those of noted lines included. With one set, a noted
    // line shows its marker all the time and another line only while hovered.
    return m_onNote && number && (m_noted.contains(*number) || m_hovered == m_content.rows.at(row).left);
}

// Returns the row whose marker lies under the point, or -1. On a wrapped row only the top 18
// pixels react, since the marker is painted beside the first piece.
qsizetype DiffBodyCanvas::markerRowAt(QPointF point) const
{
    if (point.x() < 0 || point.x() >= DiffBodyGeometry::markerWidth)
        return -1;
    const qsizetype row = geometry().rowAt(point.y());
    // The order matters: showsMarker refuses a row outside the content before rowRect is asked
    // about it.
    if (!showsMarker(row) || point.y() >= geometry().rowRect(row).top() + diffMarkerHeight)
        return -1;
    return row;
}

void DiffBodyCanvas::setHovered(std::optional<qint64> id)
{
    // Moves arrive far more often than the hovered line changes, so an unchanged id costs no
    // repaint.
    if (id == m_hovered)
        return;
    m_hovered = id;
    update();
}

void DiffBodyCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // A drag stays in the row and side where it began. The caret is worked out against that row
    // even when the pointer has left it, so a selection does not span lines.
    if (m_selection && (event->buttons() & Qt::LeftButton)) {
        m_selection->caret = offsetAt(m_selection->row, m_selection->side, event->position());
        update();
    }
    const qsizetype row = geometry().rowAt(event->position().y());
    // The line's id is remembered, not the row index, and showsMarker compares it with the row's
    // left id.
    if (row < m_content.rows.size() && m_content.rows.at(row).kind == DiffBodyContent::Row::Kind::unified)
        setHovered(m_content.rows.at(row).left);
    else
        setHovered(std::nullopt);
    KitWidget::mouseMoveEvent(event);
}

void DiffBodyCanvas::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    KitWidget::leaveEvent(event);
}

void DiffBodyCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        KitWidget::mousePressEvent(event);
        return;
    }
    // Markers are tried before the code, so starting a note leaves the selection as it is.
    if (const qsizetype row = markerRowAt(event->position()); row >= 0) {
        // The action may replace this view's inputs; it gets a copy.
        const std::function<void(qint64)> onNote = m_onNote;
        onNote(*noteLineOf(row));
        return;
    }
    const qsizetype row = geometry().rowAt(event->position().y());
    // In split mode, with halfWidth() at 400, a press at x 399 falls on the left side and one at
    // 400 on the right. The unified view uses the left side throughout.
    const Side side =
        m_mode == DiffMode::split && event->position().x() >= geometry().halfWidth() ? Side::right : Side::left;
    if (lineOf(row, side)) {
        const qsizetype offset = offsetAt(row, side, event->position());
        // Anchor and caret start equal, so a plain click selects nothing until the pointer is
        // dragged. A press on a band or on an empty split side clears the selection instead.
        m_selection = Selection{row, side, offset, offset};
    } else {
        m_selection.reset();
    }
    update();
}

// Null for a row outside the content, for a row that is not a line, and for a split side that has
// no line, so callers test the result before using it.
const DiffLine* DiffBodyCanvas::lineOf(qsizetype row, Side side) const
{
    if (row < 0 || row >= m_content.rows.size() || !m_content.rows.at(row).isLine())
        return nullptr;
    return m_content.lineAt(side == Side::right ? m_content.rows.at(row).right : m_content.rows.at(row).left);
}

QPointF DiffBodyCanvas::codeOrigin(qsizetype row, Side side) const
{
    const DiffBodyGeometry& rows = geometry();
    return {(side == Side::right ? rows.halfWidth() : 0) + rows.codeLeft(), rows.rowRect(row).top()};
}

// Turns a point into an offset in the line's own text, by way of the offset in the shown text. An
// empty table means that both texts count alike.
qsizetype DiffBodyCanvas::offsetAt(qsizetype row, Side side, QPointF point) const
{
    const DiffLine* line = lineOf(row, side);
    if (!line)
        return 0;
    QList<qsizetype> offsets;
    const QString shown = DiffBodyGeometry::shownText(line->text, &offsets);
    const qsizetype at = geometry().shownOffsetAt(point - codeOrigin(row, side), shown);
    if (offsets.isEmpty())
        return at;
    // Finds the last text offset whose shown offset is not past the point. With a table of 0, 1,
    // 5, 6 and a shown offset of 3, upper_bound stops at the 5, index 2, and the result is 1: a
    // point inside a widened character goes to its start.
    return qsizetype(std::upper_bound(offsets.cbegin(), offsets.cend(), at) - offsets.cbegin()) - 1;
}

std::pair<qsizetype, qsizetype> DiffBodyCanvas::chosenIn(qsizetype row, Side side) const
{
    if (!m_selection || m_selection->row != row || m_selection->side != side)
        return {0, 0};
    // Dragging backwards leaves the caret before the anchor: anchor 9 and caret 4 give 4 and 9.
    // Rows without the selection get 0 and 0, which paints as nothing.
    return std::minmax(m_selection->anchor, m_selection->caret);
}

QString DiffBodyCanvas::selectedText() const
{
    if (!m_selection)
        return QString();
    const auto [from, to] = chosenIn(m_selection->row, m_selection->side);
    const DiffLine* line = lineOf(m_selection->row, m_selection->side);
    // Cut from the line's own text, so the copy holds neither the sign nor any widening done for
    // display.
    return line ? line->text.mid(from, to - from) : QString();
}

void DiffBodyCanvas::copySelection() const
{
    // An empty selection leaves the clipboard as it was.
    if (const QString text = selectedText(); !text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void DiffBodyCanvas::keyPressEvent(QKeyEvent* event)
{
    // With nothing selected, Copy passes to the base class like the other keys.
    if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
        copySelection();
        return;
    }
    KitWidget::keyPressEvent(event);
}

void DiffBodyCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // A right press does not touch the selection, as mousePressEvent handles the left button
    // alone, so the menu acts on what was already chosen.
    QMenu menu(this);
    QAction* copy = menu.addAction(u"Copy"_s, this, &DiffBodyCanvas::copySelection);
    copy->setEnabled(!selectedText().isEmpty());
    menu.exec(event->globalPos());
}

// Used for the sign of a line in the unified view, and for its code as long as no tokens have been
// set.
QColor DiffBodyCanvas::kindColour(DiffLine::Kind kind) const
{
    const Look current = look();
    switch (kind) {
    case DiffLine::Kind::context:
        return current.palette.ink2;
    case DiffLine::Kind::addition:
        return themeGreen(current.theme);
    case DiffLine::Kind::deletion:
        return themeRed(current.theme);
    }
    return current.palette.ink2;
}

QColor DiffBodyCanvas::rowBackground(DiffLine::Kind kind) const
{
    const Look current = look();
    switch (kind) {
    case DiffLine::Kind::context:
        return Qt::transparent;
    case DiffLine::Kind::addition:
        return addedLineBackground(current.theme, current.palette.tint);
    case DiffLine::Kind::deletion:
        return removedLineBackground(current.theme, current.palette.tint);
    }
    return Qt::transparent;
}

void DiffBodyCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The helpers rely on this font: paintBand shortens its text by its metrics and paintCode lays
    // out its pieces with it.
    painter.setFont(GSFontModifier{diffCodeFont, look().textScale}.font());
    const QRectF exposed = event->rect();
    const DiffBodyGeometry& rows = geometry();
    // Starts at the row under the top of the exposed area and stops at the first one below it, so
    // scrolling a long file paints the rows in view and no others.
    for (qsizetype r = rows.rowAt(exposed.top()); r < m_content.rows.size(); ++r) {
        const QRectF rect = rows.rowRect(r);
        if (rect.top() >= exposed.bottom())
            break;
        const DiffBodyContent::Row& row = m_content.rows.at(r);
        switch (row.kind) {
        case DiffBodyContent::Row::Kind::header:
            paintBand(painter, rect, m_content.hunks.at(row.hunk).header);
            break;
        case DiffBodyContent::Row::Kind::cut: {
            const qint64 missing = m_content.missingLines(row);
            paintBand(painter, rect,
                      u"The patch stops here: "_s +
                          countedText(missing, u"more line", u"more lines") +
                          u" of this hunk did not come."_s);
            break;
        }
        case DiffBodyContent::Row::Kind::unified:
            paintUnified(painter, r, exposed);
            break;
        case DiffBodyContent::Row::Kind::split:
            paintSplit(painter, r, exposed);
            break;
        }
    }
}

void DiffBodyCanvas::paintBand(QPainter& painter, const QRectF& rect, const QString& text) const
{
    const Palette& palette = look().palette;
    painter.fillRect(rect, palette.col);
    const QRectF inner = rect.adjusted(DiffBodyGeometry::bandPaddingX, 0, -DiffBodyGeometry::bandPaddingX, 0);
    painter.setPen(palette.dim);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width())));
}

void DiffBodyCanvas::paintNumber(QPainter& painter, double left, double top, std::optional<qint64> number) const
{
    if (!number)
        return;
    const DiffBodyGeometry& rows = geometry();
    painter.setPen(look().palette.dim);
    // The box is one line high, so on a wrapped row the number stands beside the first piece.
    painter.drawText(QRectF(left, top, DiffBodyGeometry::numberWidth * rows.metrics().scale, rows.metrics().lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(*number));
}

void DiffBodyCanvas::paintMarker(QPainter& painter, qsizetype row, double top) const
{
    if (!showsMarker(row))
        return;
    const bool noted = m_noted.contains(*noteLineOf(row));
    // The icon font must not leak out, since the numbers and the code painted next use the
    // painter's current font.
    painter.save();
    painter.setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid),
                                         noted ? diffNotedDotSize : diffPenSize));
    painter.setPen(noted ? look().palette.accent : look().palette.dim);
    painter.drawText(QRectF(0, top, DiffBodyGeometry::markerWidth, diffMarkerHeight), Qt::AlignCenter,
                     QString(noted ? diffNotedDot : diffPen));
    painter.restore();
}

void DiffBodyCanvas::paintUnified(QPainter& painter, qsizetype row, const QRectF& exposed) const
{
    const DiffBodyGeometry& rows = geometry();
    const QRectF rect = rows.rowRect(row);
    // Relies on the left id of a unified row naming a line; paintEvent calls this for that kind of
    // row alone.
    const DiffLine& line = *m_content.lineAt(m_content.rows.at(row).left);
    const double scale = rows.metrics().scale;
    // The ground comes first, as filling it later would cover the marker, numbers and code.
    painter.fillRect(rect, rowBackground(line.kind));
    paintMarker(painter, row, rect.top());
    paintNumber(painter, rows.oldNumberLeft(), rect.top(), line.oldNumber);
    paintNumber(painter, rows.newNumberLeft(), rect.top(), line.newNumber);
    const QString sign = line.kind == DiffLine::Kind::addition   ? u"+"_s
                         : line.kind == DiffLine::Kind::deletion ? u"\u2212"_s
                                                                 : u" "_s;
    painter.setPen(kindColour(line.kind));
    painter.drawText(QRectF(rows.signLeft(), rect.top(), DiffBodyGeometry::signWidth * scale, rows.metrics().lineHeight),
                     Qt::AlignCenter, sign);
    paintCode(painter, line, QPointF(rows.codeLeft(), rect.top()), exposed, chosenIn(row, Side::left));
}

void DiffBodyCanvas::paintSplit(QPainter& painter, qsizetype row, const QRectF& exposed) const
{
    const DiffBodyGeometry& rows = geometry();
    const QRectF rect = rows.rowRect(row);
    const DiffBodyContent::Row& pair = m_content.rows.at(row);
    const Palette& palette = look().palette;
    const double half = rows.halfWidth();
    for (const auto& [left, id, which] :
         {std::tuple(0.0, pair.left, Side::left), std::tuple(half, pair.right, Side::right)}) {
        const QRectF side(rect.left() + left, rect.top(), half, rect.height());
        const DiffLine* line = m_content.lineAt(id);
        // A side without a counterpart is filled with a faint ground, so the rows of both halves
        // stay level.
        if (!line) {
            QColor empty = palette.col;
            empty.setAlphaF(0.4f);
            painter.fillRect(side, empty);
            continue;
        }
        painter.fillRect(side, rowBackground(line->kind));
        // Each half has one number column: old numbers on the left, new ones on the right.
        paintNumber(painter, side.left(), side.top(), which == Side::left ? line->oldNumber : line->newNumber);
        paintCode(painter, *line, QPointF(side.left() + rows.codeLeft(), side.top()), exposed, chosenIn(row, which));
    }
    // Painted last, because it lies on the last pixel of the left half and the grounds would cover
    // it: with a half of 400 it runs from 399 to 400.
    painter.fillRect(QRectF(half - 1, rect.top(), 1, rect.height()), palette.rule);
}

void DiffBodyCanvas::paintCode(QPainter& painter, const DiffLine& line, QPointF topLeft, const QRectF& exposed,
                               std::pair<qsizetype, qsizetype> chosen) const
{
    QList<qsizetype> offsets;
    const QString shown = DiffBodyGeometry::shownText(line.text, &offsets);
    if (shown.isEmpty())
        return;
    const DiffBodyGeometry& rows = geometry();
    const QList<qsizetype> starts = rows.wrapStarts(shown);
    const qsizetype lines = starts.size();
    const double pitch = rows.linePitch();
    // Only the exposed pieces of a wrapped line are laid out. With the line's top at 100, a pitch
    // of 20 and an exposed area from 150 to 185, pieces 2 to 4 are painted, or fewer if the line
    // ends sooner.
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor((exposed.top() - topLeft.y()) / pitch)));
    const qsizetype last =
        std::min<qsizetype>(lines - 1, qsizetype(std::floor((exposed.bottom() - topLeft.y()) / pitch)));
    const bool coloured = !m_tokens.isEmpty();
    const QList<Syntax::Token> none;
    // Once tokens are set, a line whose id lies beyond the list is painted without them in the
    // plain ink, not in its kind's colour.
    const QList<Syntax::Token>& tokens = coloured && line.id < m_tokens.size() ? m_tokens.at(line.id) : none;
    // The inverse of the lookup in offsetAt: from an offset in the line's text to one in the shown
    // text. The table must also have an entry for the end of the text, since ranges may end there.
    const auto shownAt = [&](qsizetype offset) { return offsets.isEmpty() ? offset : offsets.at(offset); };
    const Theme theme = look().theme;
    QColor selectionGround = look().palette.accent;
    selectionGround.setAlphaF(0.3f);
    painter.setPen(coloured ? look().palette.ink2 : kindColour(line.kind));
    for (qsizetype k = first; k <= last; ++k) {
        const qsizetype start = starts.at(k);
        const qsizetype end = k + 1 < lines ? starts.at(k + 1) : shown.size();
        QTextLayout layout(shown.mid(start, end - start), painter.font());
        QList<QTextLayout::FormatRange> formats;
        // Tokens are in order; skip those that end before this piece.
        auto token = std::lower_bound(tokens.cbegin(), tokens.cend(), start, [&](const Syntax::Token& t, qsizetype at) {
            return shownAt(t.range.end()) <= at;
        });
        for (; token != tokens.cend() && shownAt(token->range.location) < end; ++token) {
            // A token that crosses a wrap is clipped to each piece and counted from the piece's
            // start. With a wrap at 80, a token from 70 to 90 colours 70 to 80 of the first piece
            // and 0 to 10 of the second.
            const qsizetype from = std::max(start, shownAt(token->range.location));
            const qsizetype to = std::min(end, shownAt(token->range.end()));
            if (to <= from)
                continue;
            QTextLayout::FormatRange range;
            range.start = int(from - start);
            range.length = int(to - from);
            range.format.setForeground(color(token->kind, theme));
            formats.append(range);
        }
        const qsizetype chosenFrom = std::max(start, shownAt(chosen.first));
        const qsizetype chosenTo = std::min(end, shownAt(chosen.second));
        if (chosenTo > chosenFrom) {
            QTextLayout::FormatRange range;
            range.start = int(chosenFrom - start);
            range.length = int(chosenTo - chosenFrom);
            // Sets the background alone, so selected code keeps its token colours.
            range.format.setBackground(selectionGround);
            formats.append(range);
        }
        layout.setFormats(formats);
        layout.beginLayout();
        QTextLine text = layout.createLine();
        // The line takes as many columns as the piece has characters, so the layout does not wrap
        // again and the breaks stay those of wrapStarts, on which hit testing relies.
        text.setNumColumns(int(end - start));
        layout.endLayout();
        const double top = topLeft.y() + double(k) * pitch;
        // Centres the piece in the line height: a text 14 high in a line of 16 starts 1 pixel
        // lower.
        layout.draw(&painter, QPointF(topLeft.x(), top + (rows.metrics().lineHeight - text.height()) / 2));
    }
}

#include "moc_diff_body_canvas.cpp"
