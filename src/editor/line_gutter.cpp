/*
 * Paints two columns of line numbers, the tint and signs of changed lines and a button for each
 * hunk, and answers the mouse over them. It keeps no geometry: rows come from the shared blocks in
 * content coordinates, and the scroll origin is taken off before painting or comparing with the
 * pointer. Moves store the index of the hovered hunk for the paint to read; a press looks the hunk
 * up again and hands it to the host. Frames and hunks are matched by index, so both lists must be
 * in the same order.
 */
#include "editor/line_gutter.h"

#include "editor/diff_blocks.h"
#include "editor/diff_editor_style.h"
#include "editor/editor_marks.h"
#include "editor/gutter_host.h"
#include "editor/unified_text_view.h"
#include "text/text_lines.h"
#include "text/unified_diff.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {

constexpr double buttonWidth = 18;
constexpr double glyphColumn = 15;

} // namespace

LineGutter::LineGutter(QWidget* parent, Parts parts) : QWidget(parent), m_parts(parts)
{
    // Without tracking, moves would arrive only with a button held, and neither hovering nor the
    // tooltips would work.
    setMouseTracking(true);
    // The paint fills its whole ground itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double LineGutter::columnWidth() const
{
    // Both columns share the width of the longer text's highest number, with room for at least
    // three digits: 80 lines take 3, 1200 take 4. The gutter therefore needs more width when a
    // text grows from 999 to 1000 lines.
    const qsizetype lines = std::max<qsizetype>({m_parts.base.lineCount(), m_parts.diff.newCount, 1});
    const int digits = std::max(3, int(QString::number(lines).size()));
    return std::ceil(QFontMetricsF(m_parts.style.gutterFont).horizontalAdvance(QString(digits, u'8')) + 6);
}

double LineGutter::visibleOrigin() const
{
    return m_parts.text.scrollOrigin().y();
}

bool LineGutter::isEditable() const
{
    return m_parts.text.isEditable();
}

std::optional<int> LineGutter::hunkAt(QPointF point) const
{
    // A text that cannot be edited has no buttons; the paint leaves them out by the same test.
    if (!isEditable())
        return std::nullopt;
    const QList<HunkFrame>& frames = m_parts.blocks.hunkFrames();
    const double origin = visibleOrigin();
    for (qsizetype index = 0; index < frames.size(); ++index) {
        // Only the hunk's first row answers, not its whole height. A hunk at 300 with the text
        // scrolled by 250 and rows 20 high has its button from 50 to 70.
        const QRectF button(0, frames.at(index).top - origin, buttonWidth, m_parts.style.lineHeight);
        if (button.contains(point))
            return int(index);
    }
    return std::nullopt;
}

std::optional<QString> LineGutter::issueTooltip(double y) const
{
    std::optional<QString> tip;
    const double origin = visibleOrigin();
    for (const SyntaxIssue& issue : m_parts.marks.issues()) {
        // Issue lines count from 1. One that names a line outside the text is passed over before
        // its row is looked up.
        const qsizetype line = issue.line - 1;
        if (line < 0 || line >= m_parts.diff.newCount)
            continue;
        // The row's top edge belongs to it and its bottom edge does not.
        if (m_parts.blocks.lineTop(line) - origin > y || y >= m_parts.blocks.lineBottom(line) - origin)
            continue;
        if (tip)
            *tip += u'\n';
        else
            tip.emplace();
        *tip += SyntaxIssue::shortened(issue.message, SyntaxIssue::messageLimit);
        // Past the limit the rest would be cut away anyway.
        if (tip->size() > tooltipLimit)
            break;
    }
    if (!tip)
        return std::nullopt;
    // Each message was shortened by itself; the joined text can still exceed the limit and is cut
    // once more.
    return SyntaxIssue::shortened(*tip, tooltipLimit);
}

void LineGutter::paintEvent(QPaintEvent* event)
{
    const DiffEditorStyle& style = m_parts.style;
    const UnifiedDiff& diff = m_parts.diff;
    const double origin = visibleOrigin();
    const double lineHeight = style.lineHeight;
    const double w = width();
    const double column = columnWidth();
    const QRectF dirty = event->rect();
    QPainter painter(this);
    painter.fillRect(rect(), style.gutterBackground);
    painter.fillRect(QRectF(w - 1, 0, 1, height()), style.rule);

    // Every string sits on the baseline of the text's row.
    const double baselineLift = QFontMetricsF(style.font).descent();
    // Aligns the text's right end and sets its baseline by the editor font, whatever font it is
    // drawn in. With rows 20 high, a descent of 4 and an ascent of 9, it is drawn at top + 7, so
    // its baseline lies at top + 16.
    auto drawRight = [&](const QString& text, const QFont& font, const QColor& colour, double right, double top) {
        const std::shared_ptr<const QTextLayout> label = m_labels.layout({.text = text, .font = font});
        const QTextLine line = label->lineAt(0);
        painter.setPen(colour);
        label->draw(&painter, QPointF(right - line.naturalTextWidth(), top + lineHeight - baselineLift - line.ascent()));
    };

    const QList<HunkFrame>& frames = m_parts.blocks.hunkFrames();
    for (qsizetype index = 0; index < diff.hunks.size() && index < frames.size(); ++index) {
        const LineHunk& hunk = diff.hunks.at(index);
        const HunkFrame& frame = frames.at(index);
        // Hunks wholly above or below the area to repaint are skipped.
        if (frame.bottom - origin < dirty.top() || frame.top - origin > dirty.bottom())
            continue;
        const double top = frame.top - origin;
        // The list of tops ends with the block's end, so three removed rows have four entries and
        // the last closes the tint. The tint starts right of the button and stops before the rule:
        // in a gutter 80 wide it runs from 18 to 79.
        if (hunk.oldCount > 0)
            painter.fillRect(QRectF(18, top, w - 19, frame.removedTops.last() - frame.top), style.removedRow);
        if (hunk.newCount > 0)
            painter.fillRect(QRectF(18, frame.addedTop - origin, w - 19, frame.bottom - frame.addedTop),
                             style.addedRow);
        for (qsizetype row = 0; row < hunk.oldCount; ++row) {
            const double rowTop = frame.removedTops.at(row) - origin;
            // Hunk starts count from 0, so a start of 4 numbers its first removed row 5. Removed
            // rows are numbered in the left column only, having no line in the working text.
            drawRight(QString::number(hunk.oldStart + 1 + row), style.gutterFont, style.gutterInk, column + 15, rowTop);
            drawRight(QStringLiteral("\u2212"), style.font, style.removedSign, w - 4, rowTop);
        }
        for (qsizetype line = hunk.newStart; line < hunk.newStart + hunk.newCount; ++line)
            drawRight(QStringLiteral("+"), style.font, style.addedSign, w - 4, m_parts.blocks.lineTop(line) - origin);
        // The bar marking the current hunk fills 15 to 17, between the glyph and the tint, and is
        // at least one row high.
        if (m_parts.current == index)
            painter.fillRect(QRectF(glyphColumn, top, 2, std::max(frame.bottom - frame.top, lineHeight)), style.accent);
        if (isEditable()) {
            QFont glyphFont;
            glyphFont.setPointSizeF(style.font.pointSizeF());
            const bool hovered = m_hovered == index;
            glyphFont.setBold(hovered);
            const QString glyph = QStringLiteral("\u21BA");
            const QFontMetricsF metrics(glyphFont);
            painter.setFont(glyphFont);
            painter.setPen(hovered ? style.accent : style.gutterInk);
            // Centred in the 15 left of the bar; a wider glyph starts at 0 rather than being cut
            // on its left.
            const double x = std::max(0.0, (glyphColumn - metrics.horizontalAdvance(glyph)) / 2);
            // Text is drawn from its baseline, so the ascent is added to the centred top.
            const double y = top + (lineHeight - metrics.height()) / 2 + metrics.ascent();
            painter.drawText(QPointF(x, y), glyph);
        }
    }

    // Both sets hold numbers counted from 1. The error set is asked first below, so a line with an
    // error and a warning takes the error's colour.
    QSet<int> errorLines;
    QSet<int> warningLines;
    for (const SyntaxIssue& issue : m_parts.marks.issues())
        (issue.severity == SyntaxIssue::Severity::error ? errorLines : warningLines).insert(issue.line);
    const qsizetype first = m_parts.blocks.blockAtY(origin + dirty.top());
    // The row at the bottom edge is included, hence the 1: rows 40 to 60 give a `last` of 61, held
    // to the number of lines.
    const qsizetype last = std::min<qsizetype>(m_parts.blocks.blockAtY(origin + dirty.bottom()) + 1, diff.newCount);
    for (qsizetype line = first; line < last; ++line) {
        const double top = m_parts.blocks.lineTop(line) - origin;
        // A line without an old number leaves the left column blank.
        if (const std::optional<qint64> old = diff.oldNumber(line))
            drawRight(QString::number(*old), style.gutterFont, style.gutterInk, column + 15, top);
        const int number = int(line + 1);
        const QColor& colour = errorLines.contains(number)     ? style.error
                               : warningLines.contains(number) ? style.warning
                                                               : style.gutterInk;
        drawRight(QString::number(number), style.gutterFont, colour, 2 * column + 15, top);
    }
    m_labels.paintEnded();
}

void LineGutter::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> hit = hunkAt(event->position());
    // Moves arrive constantly, so the gutter is repainted only when another hunk, or none, is
    // hovered.
    if (hit != m_hovered) {
        m_hovered = hit;
        update();
    }
    setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hit)
        setToolTip(QStringLiteral("Take back this change \u2014 the removed lines return, the added ones go"));
    else
        setToolTip(issueTooltip(event->position().y()).value_or(QString()));
}

void LineGutter::mousePressEvent(QMouseEvent* event)
{
    const std::optional<int> hit = hunkAt(event->position());
    if (!hit)
        return;
    m_parts.host.takeBackChange(m_parts.diff.hunks.at(*hit));
    // The hunk taken back may be gone, and its index may now name another one; the next move finds
    // out anew.
    m_hovered.reset();
    update();
}

void LineGutter::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // No more moves come once the pointer has left, so the highlight has to be dropped here.
    m_hovered.reset();
    update();
}

#include "moc_line_gutter.cpp"
