/*
 * Joins one file's text view, gutter and ruler to its model. An edit arrives through the host
 * callbacks and leads to a new diff, at once for small texts and after a pause for large ones;
 * applyDiff then measures the blocks before it updates what stands on them. Hunk stepping shares
 * the current hunk's index, which a reveal or a fresh load clears. Reveals and first steps asked
 * for before there is a height wait for laidOut. Taking back a hunk and resolving a conflict both
 * go through replaceText, which narrows a whole new text to one edit.
 */
#include "editor/diff_editor_view.h"

#include "editor/editor_assistant.h"
#include "editor/editor_context_menu.h"
#include "editor/line_gutter.h"
#include "editor/unified_text_view.h"
#include "text/grapheme_bounds.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace {

QColor knobColor(const DiffEditorStyle& style)
{
    QColor colour = style.ink;
    colour.setAlphaF(0.5f);
    return colour;
}

} // namespace

DiffEditorView& DiffEditorView::make(DiffEditorProxy& proxy, const DiffEditorStyle& style, Wrapping wrapping)
{
    // The cast gives null both for a handle without a view and for a view of another type, so
    // either leads to a new one. An existing view is returned as it is, without `style` or
    // `wrapping` applied; DiffEditor::setEditor sets both afterwards.
    if (auto* existing = dynamic_cast<DiffEditorView*>(proxy.view()))
        return *existing;
    auto view = std::make_unique<DiffEditorView>(&proxy, style, wrapping);
    // The handle outlives its view and may get or drop its language help at
    // any time; the assistant asks it at each use.
    view->setAssist([&proxy] { return proxy.assist.get(); });
    // The reference is taken before the handle gets ownership, because `view` is null after the
    // move.
    DiffEditorView& made = *view;
    proxy.attach(std::move(view));
    return made;
}

DiffEditorView::DiffEditorView(DiffEditorProxy* proxy, const DiffEditorStyle& style, Wrapping wrapping)
    : m_proxy(proxy), m_style(style),
      m_model(m_style, {[this] { m_text->viewport()->update(); },
                        [view = QPointer(this)](qsizetype index, ConflictChoice choice) {
                            // A press that is delivered after the view is gone finds a null
                            // pointer here and does nothing.
                            if (view)
                                view->resolveConflict(index, choice);
                        },
                        [this](DiffRefresh::Worked worked) { applyDiff(std::move(worked)); }}),
      m_text(new UnifiedTextView(
          this, {m_model.buffer,
                 m_model.rows,
                 m_style,
                 m_model.language,
                 m_model.blocks,
                 {m_model.colours, m_model.base, m_model.diff, m_model.marks, m_model.conflicts.regions()},
                 *this})),
      m_gutter(new LineGutter(this, {m_style, m_model.base, m_model.diff, m_model.blocks, m_model.marks, *m_text,
                                     m_current, *this})),
      m_ruler(new OverviewRuler(this, {m_style, m_model.marks, *m_text}))
{
    // The ruler lies under the text view, whose scroller draws only its knob.
    m_ruler->stackUnder(m_text);
    m_text->setKnobColor(knobColor(m_style));
    setFocusProxy(m_text);
    m_text->setWrapping(wrapping == Wrapping::on);
    refreshDiff();
}

DiffEditorView::~DiffEditorView() = default;

void DiffEditorView::setAssist(std::function<LanguageAssist*()> source)
{
    // The assistant is made once, so a later source is ignored.
    if (m_assistant)
        return;
    m_assistant = std::make_unique<EditorAssistant>(*this, *m_text, m_style, std::move(source));
    // An opener set before the assistant existed was kept in the member, so setAssist and
    // setOpenLink may come in either order.
    if (m_openLink)
        m_assistant->openLink = m_openLink;
}

void DiffEditorView::setOpenLink(std::function<void(const QUrl&)> open)
{
    m_openLink = std::move(open);
    if (m_assistant)
        m_assistant->openLink = m_openLink;
}

void DiffEditorView::textTyped(const QString& typed)
{
    if (m_assistant)
        m_assistant->textInserted(typed);
}

void DiffEditorView::textWillChange(TextRange range, qsizetype inserted, Undoing undoing)
{
    if (m_assistant)
        m_assistant->textWillChange(range, inserted, undoing);
}

QList<TextRange> DiffEditorView::placeholders() const
{
    QList<TextRange> ranges = m_assistant ? m_assistant->placeholderRanges() : QList<TextRange>();
    std::ranges::sort(ranges, {}, &TextRange::location);
    return ranges;
}

void DiffEditorView::contextMenuAt(QPoint global)
{
    EditorContextMenu::open(*m_text, m_assistant.get(), global);
}

void DiffEditorView::setWraps(bool wraps)
{
    if (wraps == m_model.rows.wraps())
        return;
    m_text->setWrapping(wraps);
    // Removed base lines wrap at the same width as the text, so their heights have to be measured
    // again, which applyDiff does.
    refreshDiff();
    m_text->ensureVisible(m_model.buffer.selection().position);
}

void DiffEditorView::rowsMoved()
{
    // The heights of the removed lines depend on the rows' width. They come first because the
    // conflict bars and the text's geometry below build on where the blocks stand. The diff itself
    // still holds, since no text changed.
    m_model.blocks.measure();
    dropMarks();
    m_text->updateGeometryRanges();
    m_text->viewport()->update();
    m_gutter->update();
    layoutConflictBars();
    m_text->ensureVisible(m_model.buffer.selection().position);
}

void DiffEditorView::setStyle(const DiffEditorStyle& style)
{
    if (style == m_style)
        return;
    // The blocks refer to this very member, so they see the new line height from here on. It has
    // to be assigned before the widest line and the rows are measured again, or those would still
    // use the old font.
    m_style = style;
    m_text->setKnobColor(knobColor(m_style));
    m_text->measureWidest();
    m_text->relayRows();
    refreshDiff();
    // The gutter is as wide as its columns need in its font, so a new style can move the text's
    // left edge.
    layoutChildren();
    if (m_assistant)
        m_assistant->setStyle(m_style);
}

void DiffEditorView::load(const QString& base, const QString& working, const std::optional<SyntaxLanguage>& language,
                          Access access, Scroll scroll)
{
    // Read before the text is replaced, since the old position is what Scroll::kept goes back to.
    const QPointF origin = m_text->scrollOrigin();
    m_model.language = language;
    m_model.base = TextLines(base);
    m_model.colours.textReplaced();
    // A text loaded as its own base, unedited, is one text: it stays in one
    // copy until the first edit, and the base takes the text's colours.
    m_text->resetText(working, m_model.base.holds(working) ? UnifiedTextView::Storage::shared
                                                            : UnifiedTextView::Storage::own);
    m_model.colours.colourBase();
    m_text->setEditable(access == Access::editable);
    refreshDiff();
    if (scroll == Scroll::kept) {
        m_text->scrollTo(origin);
        return;
    }
    // With no current hunk, the step below picks by scroll position, and from the top that is the
    // first hunk.
    m_current.reset();
    m_text->scrollTo({0, 0});
    if (m_model.diff.hunks.isEmpty())
        return;
    // A step places the hunk a third of the way down the view, which needs a height; without one
    // it waits for laidOut.
    if (visibleHeight() > 0)
        stepHunk(1);
    else
        m_onLayout.stepsHunk = true;
}

void DiffEditorView::setBase(const QString& base)
{
    m_model.base = TextLines(base);
    m_model.colours.colourBase();
    refreshDiff();
}

QString DiffEditorView::text() const
{
    return m_text->text();
}

int DiffEditorView::lineCount() const
{
    // A buffer without lines still counts as one line for the handle.
    return int(std::max<qsizetype>(m_model.buffer.lineCount(), 1));
}

bool DiffEditorView::replaceText(const QString& text, const QString& actionName)
{
    // Only the part that differs is replaced, found by trimming the common start and end. From
    // "a\nb\nc" to "a\nX\nc" both prefix and suffix are 2, so the range is {2, 1} and the
    // replacement is "X".
    const QString& old = m_text->text();
    const qsizetype shorter = std::min(old.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old.at(prefix) == text.at(prefix))
        ++prefix;
    // The suffix stops where the prefix ended, so the two cannot overlap in the shorter text. From
    // "aa" to "aaa" the prefix is 2 and the suffix 0, which inserts one "a" at the end.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    // The change takes whole characters of the old text, never a part of one:
    // the same units before and after it stay the same on both sides.
    const GraphemeBounds bounds(old);
    prefix = bounds.start(prefix);
    suffix = old.size() - bounds.end(old.size() - suffix);
    const TextRange range{prefix, old.size() - prefix - suffix};
    const QString replacement = text.mid(prefix, text.size() - prefix - suffix);
    // Equal texts end here, without an edit.
    if (range.length == 0 && replacement.isEmpty())
        return false;
    const QPointF origin = m_text->scrollOrigin();
    // The selection stays where it was in the text around the change.
    const qsizetype delta = replacement.size() - range.length;
    // Offsets before the change stay, those after it shift by the difference in length, and those
    // inside go to the end of the replacement. With {2, 3} replaced by five units, 2 stays 2, 4
    // becomes 7 and 5 becomes 7.
    auto moved = [&](qsizetype offset) {
        if (offset <= range.location)
            return offset;
        if (offset >= range.end())
            return offset + delta;
        return range.location + replacement.size();
    };
    const EditorBuffer::Selection selection = m_model.buffer.selection();
    m_text->applyEdit(range, replacement, {moved(selection.anchor), moved(selection.position)}, actionName);
    m_text->scrollTo(origin);
    return true;
}

void DiffEditorView::reveal(int line, TextRange range)
{
    const EditorBuffer& buffer = m_model.buffer;
    if (line < 1 || line > buffer.lineCount())
        return;
    // Without a height there is nothing to scroll within, so the request is kept for laidOut. A
    // later one replaces it, and a waiting hunk step is called off so that it does not scroll away
    // from the revealed line.
    if (visibleHeight() <= 0) {
        m_onLayout.reveal = DiffEditorProxy::Reveal{line, range};
        m_onLayout.stepsHunk = false;
        return;
    }
    const qsizetype length = buffer.text().size();
    // The range counts from the start of its line, and both ends are held within the text. In a
    // text of 10 units with the line at 8, {1, 5} selects from 9 to 10.
    const qsizetype location = std::min(length, buffer.blockStart(line - 1) + range.location);
    // The next step then starts from the place revealed, not from the hunk stepped to before.
    m_current.reset();
    scrollToY(std::max(m_model.blocks.lineTop(line - 1) - visibleHeight() / 3, 0.0));
    // Goes back to the left edge first, so that ensureVisible moves sideways just as far as the
    // selection needs.
    m_text->scrollTo({0, m_text->scrollOrigin().y()});
    m_text->select({location, location + std::min(length - location, range.length)});
    // The selection took whole characters; the flash shows what it took.
    const TextRange selected = buffer.selection().range();
    m_text->ensureVisible(selected.location);
    m_text->setFocus();
    m_text->flash(selected);
    reportHunks();
}

void DiffEditorView::goToLine(int line)
{
    const EditorBuffer& buffer = m_model.buffer;
    const qsizetype lines = buffer.lineCount();
    // Unlike reveal, which ignores a line outside the text, this takes the nearest one: in a text
    // of 10 lines, 0 goes to 1 and 99 to 10.
    line = int(std::clamp<qsizetype>(line, 1, std::max<qsizetype>(lines, 1)));
    if (lines == 0) {
        m_text->select({buffer.text().size(), buffer.text().size()});
        return;
    }
    const qsizetype start = buffer.blockStart(line - 1);
    reveal(line, {0, std::max<qsizetype>(buffer.blockEnd(line - 1) - start, 0)});
}

void DiffEditorView::stepHunk(int step)
{
    const QList<LineHunk>& hunks = m_model.diff.hunks;
    if (hunks.isEmpty())
        return;
    const QList<HunkFrame>& frames = m_model.blocks.hunkFrames();
    const auto count = int(hunks.size());
    int target = 0;
    if (m_current) {
        // Steps stop at the first and last hunk instead of going round: of three hunks, a step of
        // 1 from index 2 stays at 2.
        target = std::clamp(*m_current + step, 0, count - 1);
    } else {
        // With no current hunk the view's top decides, and just the direction of the step counts.
        // For frames at 100, 400 and 900 with the top at 500, forward takes index 2 and backward
        // index 1. When no frame lies that way, forward takes the last hunk and backward the
        // first.
        const double y = m_text->scrollOrigin().y();
        if (step >= 1) {
            target = count - 1;
            for (int index = 0; index < count; ++index) {
                if (frames.at(index).top >= y) {
                    target = index;
                    break;
                }
            }
        } else {
            target = 0;
            for (int index = count - 1; index >= 0; --index) {
                if (frames.at(index).top < y) {
                    target = index;
                    break;
                }
            }
        }
    }
    m_current = target;
    scrollToY(std::max(frames.at(target).top - visibleHeight() / 3, 0.0));
    m_gutter->update();
    reportHunks();
}

void DiffEditorView::showIssues(const QList<SyntaxIssue>& issues)
{
    if (!m_model.marks.setIssues(issues))
        return;
    dropMarks();
    m_gutter->update();
    m_text->viewport()->update();
}

void DiffEditorView::layIssues()
{
    if (m_model.marks.layIssues())
        m_text->viewport()->update();
}

void DiffEditorView::refreshOccurrences()
{
    if (m_model.marks.refreshOccurrences(m_text->hyphens()))
        m_text->viewport()->update();
}

// A view not yet in a shown window takes focus once it is shown: moving it
// into its window would drop focus given before.
void DiffEditorView::focus()
{
    if (m_text->isVisible())
        m_text->setFocus();
    else
        m_onLayout.focuses = true;
}

void DiffEditorView::takeBackChange(const LineHunk& hunk)
{
    const QString& current = m_text->text();
    const TextLines working(current);
    // These are views into the text, and the restored lines are views into the base. The result is
    // put together as a string of its own before replaceText changes the text.
    QList<QStringView> lines = working.lines();
    const QList<QStringView>& baseLines = m_model.base.lines();
    // While typing goes on in a large text the diff is older than the text, so the hunk's
    // positions are held within the lists.
    const qsizetype from = std::clamp<qsizetype>(hunk.newStart, 0, lines.size());
    lines.remove(from, std::clamp<qsizetype>(hunk.newCount, 0, lines.size() - from));
    const qsizetype oldFrom = std::clamp<qsizetype>(hunk.oldStart, 0, baseLines.size());
    const QList<QStringView> restored =
        baseLines.mid(oldFrom, std::clamp<qsizetype>(hunk.oldCount, 0, baseLines.size() - oldFrom));
    // Each line goes in one place further on, which keeps the base's order. If a hunk at 2
    // replaced two base lines with one, that one is removed and the two go in at 2 and 3.
    for (qsizetype index = 0; index < restored.size(); ++index)
        lines.insert(from + index, restored.at(index));
    QStringList joined;
    joined.reserve(lines.size());
    for (const QStringView line : lines)
        joined.append(line.toString());
    QString result = joined.join(u'\n');
    // The lines diff without their final line feed. A hunk that reaches the
    // end of the text also reaches the end of the base, so the text ends as
    // the base does; before the end the text keeps its own ending.
    const bool reachesEnd = hunk.newStart + hunk.newCount >= working.lines().size();
    const bool endsWithFeed = TextLines::endsWithLineFeed(reachesEnd ? m_model.base.text() : current);
    // A text left with no lines stays empty instead of becoming a single line feed.
    if (endsWithFeed && !lines.isEmpty())
        result.append(u'\n');
    replaceText(result, QStringLiteral("Take Back Change"));
}

void DiffEditorView::refreshDiff()
{
    m_model.refresh.now();
}

void DiffEditorView::applyDiff(DiffRefresh::Worked worked)
{
    m_model.refresh.taken();
    m_model.diff = std::move(worked.diff);
    // The index may point past the end of a shorter list of hunks; it is then dropped, and the
    // next step goes by the scroll position.
    if (m_current && *m_current >= m_model.diff.hunks.size())
        m_current.reset();
    // Measured right after the new diff is in place, because the marks, bars and frames take their
    // positions from the blocks.
    m_model.blocks.measure();
    dropMarks();
    m_text->updateGeometryRanges();
    m_text->viewport()->update();
    layoutChildren();
    m_gutter->update();
    layIssues();
    refreshOccurrences();
    refreshConflicts(std::move(worked.conflicts));
    reportHunks();
}

void DiffEditorView::refreshConflicts(QList<ConflictRegion> regions)
{
    if (!m_model.conflicts.take(std::move(regions))) {
        // The regions need no new report, but the rows around them may have moved, so the bars are
        // still placed again.
        layoutConflictBars();
        return;
    }
    if (m_proxy && m_proxy->onConflicts)
        m_proxy->onConflicts(int(m_model.conflicts.regions().size()));
    layoutConflictBars();
    m_text->viewport()->update();
}

void DiffEditorView::layoutConflictBars()
{
    m_model.conflicts.layOutBars(*m_text->viewport(), m_text->scrollOrigin().y());
}

void DiffEditorView::resolveConflict(qsizetype index, ConflictChoice choice)
{
    const QList<ConflictRegion>& regions = m_model.conflicts.regions();
    if (!m_text->isEditable() || index < 0 || index >= regions.size())
        return;
    replaceText(ConflictRegion::resolve(m_text->text(), regions.at(index), choice),
                EditorConflicts::choiceName(choice));
    m_text->setFocus();
}

void DiffEditorView::nextConflict()
{
    const std::optional<qsizetype> next = m_model.conflicts.stepNext(m_text->scrollOrigin().y());
    if (!next)
        return;
    const qsizetype line = m_model.conflicts.regions().at(*next).start;
    scrollToY(std::max(m_model.blocks.lineTop(line) - visibleHeight() / 3, 0.0));
    // The start of a line is asked for just when the text has that line; otherwise the view
    // scrolls and the selection stays.
    if (line < m_model.buffer.lineCount()) {
        const qsizetype start = m_model.buffer.blockStart(line);
        m_text->select({start, start});
    }
}

std::optional<LineSelection> DiffEditorView::currentSelection() const
{
    const EditorBuffer& buffer = m_model.buffer;
    const TextRange range = buffer.selection().range();
    const qsizetype lines = buffer.lineCount();
    if (range.length == 0 || lines == 0)
        return std::nullopt;
    // The empty block after a final line feed is not a line, so an offset there counts as the last
    // line. The 1 is added because the handle counts from 1.
    auto lineOf = [&](qsizetype offset) { return std::min(buffer.blockAt(offset), lines - 1) + 1; };
    return LineSelection{int(lineOf(range.location)), int(lineOf(std::max(range.location, range.end() - 1))),
                         buffer.text().mid(range.location, range.length)};
}

void DiffEditorView::textDidChange()
{
    if (m_assistant)
        m_assistant->textDidChange();
    m_model.colours.textChanged();
    if (m_proxy && m_proxy->onEdit) {
        // What changed, so that nobody has to find it again by comparing
        // whole texts.
        const EditorBuffer::LastChange& last = m_model.buffer.lastChange();
        // The range is in the old text and the string comes from the new one; both start at the
        // same location. Replacing "b" in "abc" with "XY" reports {1, 1} and "XY". When the buffer
        // recorded no range, the handle gets none.
        m_proxy->onEdit(last.replaced ? std::optional(TextChange{
                                            *last.replaced, m_text->text().mid(last.replaced->location, last.inserted)})
                                      : std::nullopt);
    }
    // Either branch below arranges its own diff, so one still waiting from an earlier change is
    // called off.
    m_model.refresh.stopPause();
    // Both sides have to be small, since a long base makes the diff costly even for a short text.
    if (!SyntaxColours::isLarge(m_model.diff.newCount) && !SyntaxColours::isLarge(m_model.base.lineCount())) {
        refreshDiff();
        return;
    }
    // Until typing pauses the old diff and colours stand, moved with the
    // lines the change added or removed.
    m_model.colours.shiftWithChange();
    // The diff is unchanged, so the removed lines keep their measured heights and just the frames
    // are worked out again.
    m_model.blocks.dropFrames();
    dropMarks();
    m_text->updateGeometryRanges();
    m_gutter->update();
    m_model.refresh.afterPause();
}

void DiffEditorView::selectionDidChange()
{
    if (m_assistant)
        m_assistant->selectionChanged();
    refreshOccurrences();
    if (m_proxy && m_proxy->onSelection)
        m_proxy->onSelection(currentSelection());
}

void DiffEditorView::scrolled()
{
    if (m_assistant)
        m_assistant->scrolled();
    // The bars are placed in the viewport by the scroll offset, so they have to be placed again
    // whenever it changes.
    if (!m_model.conflicts.bars().isEmpty())
        layoutConflictBars();
    m_gutter->update();
}

void DiffEditorView::laidOut()
{
    // Focus needs the text view to be visible, not to have a height, so it is handled before the
    // height check.
    if (m_onLayout.focuses && m_text->isVisible()) {
        m_onLayout.focuses = false;
        m_text->setFocus();
    }
    layoutConflictBars();
    if (visibleHeight() <= 0)
        return;
    if (m_onLayout.reveal) {
        // Copied out and cleared first, so that a layout brought on by the reveal does not run it
        // a second time.
        const DiffEditorProxy::Reveal pending = *m_onLayout.reveal;
        m_onLayout.reveal.reset();
        reveal(pending.line, pending.range);
    } else if (m_onLayout.stepsHunk) {
        m_onLayout.stepsHunk = false;
        stepHunk(1);
    }
}

void DiffEditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void DiffEditorView::layoutChildren()
{
    // Room for two columns plus a fixed 32: columns 20 wide give a gutter of 72.
    const int gutterWidth = int(2 * m_gutter->columnWidth() + 32);
    const QRect gutter(0, 0, gutterWidth, height());
    if (m_gutter->geometry() != gutter)
        m_gutter->setGeometry(gutter);
    // A view narrower than its gutter leaves the text a width of 0, never a negative one.
    const QRect text(gutterWidth, 0, std::max(0, width() - gutterWidth), height());
    if (m_text->geometry() != text)
        m_text->setGeometry(text);
    // The ruler shares the text view's right edge instead of taking width from it.
    const QRect ruler(width() - OverviewRuler::breadth, 0, OverviewRuler::breadth, height());
    if (m_ruler->geometry() != ruler) {
        m_ruler->setGeometry(ruler);
        // Marks worked out for the old height no longer fit the ruler.
        dropMarks();
    }
}

void DiffEditorView::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), m_style.background);
}

void DiffEditorView::setFindString(std::optional<QString> find)
{
    if (!m_model.marks.setFindString(std::move(find)))
        return;
    dropMarks();
    m_text->viewport()->update();
}

void DiffEditorView::dropMarks()
{
    // Where the blocks have moved, this comes after they are measured or their frames dropped, so
    // that marks are worked out from the new positions.
    m_model.marks.drop();
    m_ruler->update();
}

void DiffEditorView::scrollToY(double y)
{
    m_text->scrollTo({m_text->scrollOrigin().x(), y});
    m_gutter->update();
}

double DiffEditorView::visibleHeight() const
{
    return m_text->visibleHeight();
}

void DiffEditorView::reportHunks()
{
    if (m_proxy && m_proxy->onHunks)
        m_proxy->onHunks(int(m_model.diff.hunks.size()), m_current);
}

#include "moc_diff_editor_view.cpp"
