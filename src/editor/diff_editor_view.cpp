#include "editor/diff_editor_view.h"

#include "editor/bracket_pair.h"
#include "editor/code_scroller.h"
#include "editor/conflict_bar.h"
#include "editor/editor_assistant.h"
#include "editor/issue_range.h"
#include "editor/line_gutter.h"
#include "editor/text_finder.h"
#include "editor/unified_text_view.h"
#include "editor/word_range.h"
#include "platform/background_work.h"
#include "text/line_tokens.h"
#include "text/private_copy.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <vector>

// A large text's diff against the base and its conflict regions, worked out
// on the pool once typing pauses.
struct WorkedOutDiff {
    UnifiedDiff diff;
    QList<ConflictRegion> conflicts;
};

namespace {

// Both texts up to this many lines re-diff at every edit; larger ones once
// typing pauses.
constexpr qint64 largestEagerDiff = 3999;
constexpr int pauseBeforeDiff = 250;
// Larger texts get no occurrence or bracket marks, so moving the caret stays
// cheap.
constexpr qsizetype longestMarkedText = 399999;
constexpr qsizetype mostOccurrences = 1000;

// Lets go of a large text's old colours on the pool: tens of thousands of
// lists take a while to free.
void releaseOnPool(QList<QList<Syntax::Token>> old)
{
    if (old.size() <= largestEagerDiff)
        return;
    QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
}

QColor knobColor(const DiffEditorStyle& style)
{
    QColor colour = style.ink;
    colour.setAlphaF(0.5f);
    return colour;
}

} // namespace

DiffEditorView& DiffEditorView::make(DiffEditorProxy& proxy, const DiffEditorStyle& style, bool wraps)
{
    if (auto* existing = dynamic_cast<DiffEditorView*>(proxy.view()))
        return *existing;
    auto view = std::make_unique<DiffEditorView>(&proxy, style, wraps);
    // The handle outlives its view and may get or drop its language help at
    // any time; the assistant asks it at each use.
    view->setAssist([&proxy] { return proxy.assist.get(); });
    DiffEditorView& made = *view;
    proxy.attach(std::move(view));
    return made;
}

DiffEditorView::DiffEditorView(DiffEditorProxy* proxy, const DiffEditorStyle& style, bool wraps)
    : m_proxy(proxy), m_style(style), m_wraps(wraps), m_text(new UnifiedTextView(this)), m_gutter(new LineGutter(this)),
      m_ruler(new OverviewRuler(this))
{
    // The ruler lies under the text view, whose scroller draws only its knob.
    m_ruler->stackUnder(m_text);
    m_text->setKnobColor(knobColor(m_style));
    m_relayout.setSingleShot(true);
    m_relayout.setInterval(pauseBeforeDiff);
    connect(&m_relayout, &QTimer::timeout, this, &DiffEditorView::refreshDiffOnPool);
    setFocusProxy(m_text);
    m_text->setWrapping(m_wraps);
    refreshDiff();
}

DiffEditorView::~DiffEditorView() = default;

void DiffEditorView::setAssist(std::function<LanguageAssist*()> source)
{
    if (m_assistant)
        return;
    m_assistant = std::make_unique<EditorAssistant>(*this, *m_text, m_style, std::move(source));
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

void DiffEditorView::setWraps(bool wraps)
{
    if (wraps == m_wraps)
        return;
    m_wraps = wraps;
    applyWrapping();
}

void DiffEditorView::applyWrapping()
{
    m_text->setWrapping(m_wraps);
    refreshDiff();
    m_text->ensureVisible(m_text->buffer().selection().position);
}

void DiffEditorView::rowsMoved()
{
    measureRemovedLines();
    m_frames.reset();
    dropMarks();
    m_text->updateGeometryRanges();
    m_text->viewport()->update();
    m_gutter->update();
    layoutConflictBars();
    m_text->ensureVisible(m_text->buffer().selection().position);
}

void DiffEditorView::setStyle(const DiffEditorStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_text->setKnobColor(knobColor(m_style));
    m_text->measureWidest();
    m_text->relayRows();
    refreshDiff();
    layoutChildren();
    if (m_assistant)
        m_assistant->setStyle(m_style);
}

void DiffEditorView::load(const QString& base, const QString& working, const std::optional<SyntaxLanguage>& language,
                          Access access, Scroll scroll)
{
    const QPointF origin = m_text->scrollOrigin();
    m_language = language;
    m_base = TextLines(base);
    colourBase();
    m_workingSyntax.clear();
    ++m_textGeneration;
    m_text->resetText(working);
    m_text->setEditable(access == Access::editable);
    refreshDiff();
    if (scroll == Scroll::kept) {
        m_text->scrollTo(origin);
        return;
    }
    m_current.reset();
    m_text->scrollTo({0, 0});
    if (m_diff.hunks.isEmpty())
        return;
    if (visibleHeight() > 0)
        stepHunk(1);
    else
        m_stepsOnLayout = true;
}

void DiffEditorView::setBase(const QString& base)
{
    m_base = TextLines(base);
    colourBase();
    refreshDiff();
}

QString DiffEditorView::text() const
{
    return m_text->text();
}

int DiffEditorView::lineCount() const
{
    return int(std::max<qsizetype>(m_text->buffer().lineCount(), 1));
}

bool DiffEditorView::replaceText(const QString& text, const QString& actionName)
{
    const QString& old = m_text->text();
    const qsizetype shorter = std::min(old.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old.at(prefix) == text.at(prefix))
        ++prefix;
    // Never cut a surrogate pair in two.
    if (prefix > 0 && prefix < shorter && old.at(prefix - 1).isHighSurrogate())
        --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    if (suffix > 0 && suffix < shorter - prefix && old.at(old.size() - suffix).isLowSurrogate())
        --suffix;
    const TextRange range{prefix, old.size() - prefix - suffix};
    const QString replacement = text.mid(prefix, text.size() - prefix - suffix);
    if (range.length == 0 && replacement.isEmpty())
        return false;
    const QPointF origin = m_text->scrollOrigin();
    // The selection stays where it was in the text around the change.
    const qsizetype delta = replacement.size() - range.length;
    auto moved = [&](qsizetype offset) {
        if (offset <= range.location)
            return offset;
        if (offset >= range.end())
            return offset + delta;
        return range.location + replacement.size();
    };
    const EditorBuffer::Selection selection = m_text->buffer().selection();
    m_text->applyEdit(range, replacement, {moved(selection.anchor), moved(selection.position)}, actionName);
    m_text->scrollTo(origin);
    return true;
}

void DiffEditorView::reveal(int line, TextRange range)
{
    const EditorBuffer& buffer = m_text->buffer();
    if (line < 1 || line > buffer.lineCount())
        return;
    if (visibleHeight() <= 0) {
        m_revealOnLayout = DiffEditorProxy::Reveal{line, range};
        m_stepsOnLayout = false;
        return;
    }
    const qsizetype length = buffer.text().size();
    const qsizetype location = std::min(length, buffer.blockStart(line - 1) + range.location);
    m_current.reset();
    scrollToY(std::max(lineTop(line - 1) - visibleHeight() / 3, 0.0));
    m_text->scrollTo({0, m_text->scrollOrigin().y()});
    const qsizetype selected = std::min(length - location, range.length);
    m_text->select({location, location + selected});
    m_text->ensureVisible(location);
    m_text->setFocus();
    m_text->flash({location, selected});
    reportHunks();
}

void DiffEditorView::goToLine(int line)
{
    const EditorBuffer& buffer = m_text->buffer();
    const qsizetype lines = buffer.lineCount();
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
    const QList<LineHunk>& hunks = m_diff.hunks;
    if (hunks.isEmpty())
        return;
    const QList<HunkFrame>& frames = hunkFrames();
    const auto count = int(hunks.size());
    int target = 0;
    if (m_current) {
        target = std::clamp(*m_current + step, 0, count - 1);
    } else {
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
    if (issues == m_issues)
        return;
    m_issues = issues;
    layIssues();
    dropMarks();
    m_gutter->update();
}

// The underlines are laid from the issues' line numbers, at every re-diff and
// for new issues only, so edits that shift lines keep each issue on its line
// number until the owner sends new ones.
void DiffEditorView::layIssues()
{
    QList<Underline> underlines;
    const EditorBuffer& buffer = m_text->buffer();
    for (const SyntaxIssue::Severity severity : {SyntaxIssue::Severity::warning, SyntaxIssue::Severity::error}) {
        QList<TextRange> ranges;
        for (const SyntaxIssue& issue : m_issues)
            if (issue.severity == severity)
                if (const auto range = issueRange(issue, buffer.text(), buffer.blockStarts()))
                    ranges.append(*range);
        std::ranges::sort(ranges, {}, &TextRange::location);
        const qsizetype first = underlines.size();
        for (const TextRange& range : ranges) {
            if (underlines.size() > first && range.location <= underlines.back().range.end()) {
                TextRange& run = underlines.back().range;
                run.length = std::max(run.end(), range.end()) - run.location;
            } else {
                underlines.append({range, severity});
            }
        }
    }
    if (underlines == m_underlines)
        return;
    m_underlines = std::move(underlines);
    m_text->viewport()->update();
}

void DiffEditorView::refreshOccurrences()
{
    const EditorBuffer& buffer = m_text->buffer();
    const QString& text = buffer.text();
    QList<TextRange> occurrences;
    QList<TextRange> brackets;
    if (text.size() <= longestMarkedText) {
        const TextRange selected = buffer.selection().range();
        if (const std::optional<QString> word = occurrenceWord(selected, text, hyphens())) {
            occurrences = wholeWordRanges(*word, text, hyphens(), mostOccurrences);
            // A word that stands once is not marked.
            if (occurrences.size() < 2)
                occurrences.clear();
        }
        if (selected.length == 0)
            brackets = matchingBrackets(selected.location, text);
    }
    if (occurrences == m_occurrences && brackets == m_bracketPair)
        return;
    m_occurrences = std::move(occurrences);
    m_bracketPair = std::move(brackets);
    m_text->viewport()->update();
}

// A view not yet in a shown window takes focus once it is shown: moving it
// into its window would drop focus given before.
void DiffEditorView::focus()
{
    if (m_text->isVisible())
        m_text->setFocus();
    else
        m_focusOnShow = true;
}

void DiffEditorView::takeBackChange(const LineHunk& hunk)
{
    const QString& current = m_text->text();
    const TextLines working(current);
    QList<QStringView> lines = working.lines();
    const QList<QStringView>& baseLines = m_base.lines();
    const qsizetype from = std::clamp<qsizetype>(hunk.newStart, 0, lines.size());
    lines.remove(from, std::clamp<qsizetype>(hunk.newCount, 0, lines.size() - from));
    const qsizetype oldFrom = std::clamp<qsizetype>(hunk.oldStart, 0, baseLines.size());
    const QList<QStringView> restored =
        baseLines.mid(oldFrom, std::clamp<qsizetype>(hunk.oldCount, 0, baseLines.size() - oldFrom));
    for (qsizetype index = 0; index < restored.size(); ++index)
        lines.insert(from + index, restored.at(index));
    QStringList joined;
    joined.reserve(lines.size());
    for (const QStringView line : lines)
        joined.append(line.toString());
    QString result = joined.join(u'\n');
    const bool endsWithFeed =
        current.isEmpty() ? TextLines::endsWithLineFeed(m_base.text()) : TextLines::endsWithLineFeed(current);
    if (endsWithFeed && !lines.isEmpty())
        result.append(u'\n');
    replaceText(result, QStringLiteral("Take Back Change"));
}

void DiffEditorView::refreshDiff()
{
    const QString& text = m_text->text();
    applyDiff({UnifiedDiff(m_base, TextLines(text)), ConflictRegion::find(text)});
    colourWorkingText();
}

// The colours are worked out beside the diff, each taken as it comes.
void DiffEditorView::refreshDiffOnPool()
{
    m_relayout.stop();
    const quint64 round = ++m_diffRound;
    const quint64 generation = m_textGeneration;
    runInBackground(
        this,
        [base = m_base, text = m_text->text()]() mutable {
            const TextLines lines(privateCopy(text));
            return WorkedOutDiff{UnifiedDiff(base, lines), ConflictRegion::find(lines.text())};
        },
        [this, round, generation](WorkedOutDiff worked) {
            if (round == m_diffRound && generation == m_textGeneration)
                applyDiff(std::move(worked));
        });
    colourWorkingText();
}

void DiffEditorView::colourWorkingText()
{
    const EditorBuffer& buffer = m_text->buffer();
    colour(buffer.text(), buffer.blockStarts(), m_textGeneration, [this](QList<QList<Syntax::Token>> tokens) {
        releaseOnPool(std::exchange(m_workingSyntax, std::move(tokens)));
    });
}

void DiffEditorView::applyDiff(WorkedOutDiff worked)
{
    m_relayout.stop();
    // A diff under way on the pool is of an older text or base.
    ++m_diffRound;
    m_diff = std::move(worked.diff);
    if (m_current && *m_current >= m_diff.hunks.size())
        m_current.reset();
    measureRemovedLines();
    m_frames.reset();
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

void DiffEditorView::measureRemovedLines()
{
    m_removedHeights.clear();
    m_removedBefore.clear();
    m_removedTotal = 0;
    const QList<QStringView>& lines = m_base.lines();
    for (const LineHunk& hunk : m_diff.hunks) {
        if (hunk.oldCount == 0)
            continue;
        for (qsizetype line = hunk.oldStart; line < hunk.oldStart + hunk.oldCount; ++line) {
            const qsizetype rows = line < lines.size() ? m_text->rowBreaks(lines.at(line)).size() + 1 : 1;
            const double height = m_style.lineHeight * double(rows);
            if (rows > 1)
                m_removedHeights.insert(line, height);
            m_removedTotal += height;
        }
        m_removedBefore.append({hunk.newStart, m_removedTotal});
    }
}

void DiffEditorView::refreshConflicts(QList<ConflictRegion> regions)
{
    if (m_conflictStep && *m_conflictStep >= regions.size())
        m_conflictStep.reset();
    if (regions == m_conflicts) {
        layoutConflictBars();
        return;
    }
    m_conflicts = std::move(regions);
    if (m_proxy && m_proxy->onConflicts)
        m_proxy->onConflicts(int(m_conflicts.size()));
    layoutConflictBars();
    m_text->viewport()->update();
}

// One bar per region, over its first marker line across the visible width;
// the bars live in the text's viewport and are placed again at every scroll,
// so they follow the text up and down and stay put sideways.
void DiffEditorView::layoutConflictBars()
{
    while (m_conflictBars.size() > m_conflicts.size())
        delete m_conflictBars.takeLast();
    while (m_conflictBars.size() < m_conflicts.size()) {
        auto* bar = new ConflictBar(m_text->viewport());
        bar->show();
        m_conflictBars.append(bar);
    }
    const double top = m_text->scrollOrigin().y();
    const int width = m_text->viewport()->width();
    for (qsizetype index = 0; index < m_conflicts.size(); ++index) {
        ConflictBar* bar = m_conflictBars.at(index);
        bar->configure(m_conflicts.at(index), m_style, [view = QPointer(this), index](ConflictChoice choice) {
            if (view)
                view->resolveConflict(index, choice);
        });
        const QRect frame = QRectF(0, lineTop(m_conflicts.at(index).start) - top, width, m_style.lineHeight).toRect();
        if (bar->geometry() != frame)
            bar->setGeometry(frame);
    }
}

void DiffEditorView::resolveConflict(qsizetype index, ConflictChoice choice)
{
    if (!m_text->isEditable() || index < 0 || index >= m_conflicts.size())
        return;
    QString name;
    switch (choice) {
    case ConflictChoice::current:
        name = QStringLiteral("Accept Current Change");
        break;
    case ConflictChoice::incoming:
        name = QStringLiteral("Accept Incoming Change");
        break;
    case ConflictChoice::both:
        name = QStringLiteral("Accept Both Changes");
        break;
    }
    replaceText(ConflictRegion::resolve(m_text->text(), m_conflicts.at(index), choice), name);
    m_text->setFocus();
}

void DiffEditorView::nextConflict()
{
    if (m_conflicts.isEmpty())
        return;
    const auto count = m_conflicts.size();
    qsizetype next = 0;
    if (m_conflictStep) {
        next = (*m_conflictStep + 1) % count;
    } else {
        const double top = m_text->scrollOrigin().y();
        for (qsizetype index = 0; index < count; ++index) {
            if (lineTop(m_conflicts.at(index).start) >= top) {
                next = index;
                break;
            }
        }
    }
    m_conflictStep = next;
    const qsizetype line = m_conflicts.at(next).start;
    scrollToY(std::max(lineTop(line) - visibleHeight() / 3, 0.0));
    if (line < m_text->buffer().lineCount()) {
        const qsizetype start = m_text->buffer().blockStart(line);
        m_text->select({start, start});
    }
}

// A large text is coloured on the pool so it shows and takes keys at once;
// its colours are taken only while the text is still the one they were made
// for (`generation` has not moved on). Until then the colours it had stay.
void DiffEditorView::colour(const QString& text, const QList<qsizetype>& starts, const quint64& generation,
                            const std::function<void(QList<QList<Syntax::Token>>)>& store)
{
    if (!m_language) {
        store({});
        return;
    }
    if (starts.size() <= largestEagerDiff) {
        store(tokensByLine(text, starts, *m_language));
        return;
    }
    const quint64 startedAt = generation;
    runInBackground(
        this,
        [text = QString(text), starts = QList(starts), language = *m_language]() mutable {
            return tokensByLine(privateCopy(text), privateCopy(starts), language);
        },
        [this, &generation, startedAt, store](QList<QList<Syntax::Token>> tokens) {
            if (generation != startedAt)
                return;
            store(std::move(tokens));
            m_text->viewport()->update();
        });
}

void DiffEditorView::colourBase()
{
    ++m_baseGeneration;
    m_baseSyntax.clear();
    QList<qsizetype> starts;
    starts.reserve(m_base.lines().size());
    for (const QStringView line : m_base.lines())
        starts.append(line.data() - m_base.text().constData());
    colour(m_base.text(), starts, m_baseGeneration, [this](QList<QList<Syntax::Token>> tokens) {
        releaseOnPool(std::exchange(m_baseSyntax, std::move(tokens)));
    });
}

std::optional<LineSelection> DiffEditorView::currentSelection() const
{
    const EditorBuffer& buffer = m_text->buffer();
    const TextRange range = buffer.selection().range();
    const qsizetype lines = buffer.lineCount();
    if (range.length == 0 || lines == 0)
        return std::nullopt;
    auto lineOf = [&](qsizetype offset) { return std::min(buffer.blockAt(offset), lines - 1) + 1; };
    return LineSelection{int(lineOf(range.location)), int(lineOf(std::max(range.location, range.end() - 1))),
                         buffer.text().mid(range.location, range.length)};
}

double DiffEditorView::blockTop(qsizetype block) const
{
    // The removed lines of every hunk at or above this block stand above it.
    const auto after = std::upper_bound(m_removedBefore.cbegin(), m_removedBefore.cend(), block,
                                        [](qsizetype value, const auto& entry) { return value < entry.first; });
    const double removed = after == m_removedBefore.cbegin() ? 0 : std::prev(after)->second;
    return textInset + double(block + m_text->extraRowsBefore(block)) * m_style.lineHeight + removed;
}

double DiffEditorView::blockBottom(qsizetype block) const
{
    return blockTop(block) + double(m_text->rowCount(block)) * m_style.lineHeight;
}

double DiffEditorView::lineTop(qsizetype line) const
{
    if (line < 0 || line >= m_text->buffer().lineCount())
        return textInset;
    return blockTop(line);
}

double DiffEditorView::lineBottom(qsizetype line) const
{
    if (line < 0 || line >= m_text->buffer().lineCount())
        return textInset;
    return blockBottom(line);
}

qsizetype DiffEditorView::blockAtY(double y) const
{
    qsizetype low = 0;
    qsizetype high = m_text->buffer().blockCount() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (blockTop(middle) <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

double DiffEditorView::contentHeight() const
{
    return 2 * textInset + double(m_text->buffer().blockCount() + m_text->extraRows()) * m_style.lineHeight +
           m_removedTotal;
}

const QList<HunkFrame>& DiffEditorView::hunkFrames() const
{
    if (m_frames)
        return *m_frames;
    QList<HunkFrame> frames;
    frames.reserve(m_diff.hunks.size());
    const double lineHeight = m_style.lineHeight;
    for (const LineHunk& hunk : m_diff.hunks) {
        HunkFrame frame;
        double removed = 0;
        for (qsizetype line = hunk.oldStart; line < hunk.oldStart + hunk.oldCount; ++line)
            removed += m_removedHeights.value(line, lineHeight);
        frame.top = blockTop(hunk.newStart) - removed;
        double top = frame.top;
        for (qsizetype line = hunk.oldStart; line < hunk.oldStart + hunk.oldCount; ++line) {
            frame.removedTops.append(top);
            top += m_removedHeights.value(line, lineHeight);
        }
        frame.removedTops.append(top);
        frame.addedTop = top;
        frame.bottom = hunk.newCount > 0 ? blockBottom(hunk.newStart + hunk.newCount - 1) : frame.addedTop;
        frames.append(frame);
    }
    m_frames = std::move(frames);
    return *m_frames;
}

const QList<Syntax::Token>& DiffEditorView::baseLineTokens(qsizetype line) const
{
    static const QList<Syntax::Token> none;
    return line < m_baseSyntax.size() ? m_baseSyntax.at(line) : none;
}

const QList<Syntax::Token>& DiffEditorView::workingBlockTokens(qsizetype block) const
{
    static const QList<Syntax::Token> none;
    return block < m_workingSyntax.size() ? m_workingSyntax.at(block) : none;
}

void DiffEditorView::textDidChange()
{
    if (m_assistant)
        m_assistant->textDidChange();
    ++m_textGeneration;
    if (m_proxy && m_proxy->onEdit) {
        // What changed, so that nobody has to find it again by comparing
        // whole texts.
        const EditorBuffer::LastChange& last = m_text->buffer().lastChange();
        m_proxy->onEdit(last.replaced ? std::optional(TextChange{*last.replaced, m_text->text().mid(
                                                                                     last.replaced->location,
                                                                                     last.inserted)})
                                      : std::nullopt);
    }
    m_relayout.stop();
    if (m_diff.newCount <= largestEagerDiff && m_base.lines().size() <= largestEagerDiff) {
        refreshDiff();
        return;
    }
    // Until typing pauses the old diff and colours stand, moved with the
    // lines the change added or removed.
    const EditorBuffer::LastChange& change = m_text->buffer().lastChange();
    if (!m_workingSyntax.isEmpty()) {
        m_workingSyntax.remove(std::min(change.changedBlock + 1, m_workingSyntax.size()),
                               std::min(change.removedBlocks, m_workingSyntax.size() - change.changedBlock - 1));
        m_workingSyntax.insert(std::min(change.changedBlock + 1, m_workingSyntax.size()), change.addedBlocks, {});
        if (m_workingSyntax.size() != m_text->buffer().blockCount())
            m_workingSyntax.clear();
    }
    m_frames.reset();
    dropMarks();
    m_text->updateGeometryRanges();
    m_gutter->update();
    m_relayout.start();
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
    if (!m_conflictBars.isEmpty())
        layoutConflictBars();
    m_gutter->update();
}

void DiffEditorView::laidOut()
{
    if (m_focusOnShow && m_text->isVisible()) {
        m_focusOnShow = false;
        m_text->setFocus();
    }
    layoutConflictBars();
    if (visibleHeight() <= 0)
        return;
    if (m_revealOnLayout) {
        const DiffEditorProxy::Reveal pending = *m_revealOnLayout;
        m_revealOnLayout.reset();
        reveal(pending.line, pending.range);
    } else if (m_stepsOnLayout) {
        m_stepsOnLayout = false;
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
    const int gutterWidth = int(2 * m_gutter->columnWidth() + 32);
    const QRect gutter(0, 0, gutterWidth, height());
    if (m_gutter->geometry() != gutter)
        m_gutter->setGeometry(gutter);
    const QRect text(gutterWidth, 0, std::max(0, width() - gutterWidth), height());
    if (m_text->geometry() != text)
        m_text->setGeometry(text);
    const QRect ruler(width() - OverviewRuler::breadth, 0, OverviewRuler::breadth, height());
    if (m_ruler->geometry() != ruler) {
        m_ruler->setGeometry(ruler);
        dropMarks();
    }
}

void DiffEditorView::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), m_style.background);
}

void DiffEditorView::setFindString(std::optional<QString> find)
{
    if (find == m_findString)
        return;
    m_findString = std::move(find);
    dropMarks();
    m_text->viewport()->update();
}

void DiffEditorView::dropMarks()
{
    m_marks.reset();
    m_findMatches.reset();
    m_ruler->update();
}

const QList<TextRange>& DiffEditorView::findMatches() const
{
    if (!m_findMatches)
        m_findMatches = m_findString ? TextFinder::matches(m_text->text(), *m_findString, findMarkLimit)
                                     : QList<TextRange>();
    return *m_findMatches;
}

const QList<OverviewRuler::Mark>& DiffEditorView::computeMarks() const
{
    if (m_marks)
        return *m_marks;
    QList<OverviewRuler::Mark> marks;
    const double height = std::max(contentHeight(), visibleHeight());
    const qsizetype lines = m_text->buffer().lineCount();
    if (visibleHeight() <= 0) {
        m_marks = marks;
        return *m_marks;
    }
    auto position = [&](qsizetype line) {
        if (lines == 0)
            return blockTop(0);
        return line < lines ? lineTop(line) : height;
    };
    using Kind = OverviewRuler::Mark::Kind;
    for (const LineHunk& hunk : m_diff.hunks) {
        if (hunk.newCount > 0) {
            const double from = position(hunk.newStart);
            marks.append(
                {from / height, std::max(position(hunk.newStart + hunk.newCount), from + 1) / height, Kind::added});
        }
        if (hunk.oldCount > hunk.newCount || (hunk.oldCount == 0 && hunk.newCount == 0)) {
            const double at = position(hunk.newStart + hunk.newCount) / height;
            marks.append({at, at, Kind::removed});
        }
    }
    // One tick for each pixel of the ruler and severity, however many
    // issues fall on it.
    const double pixels = visibleHeight();
    std::vector<std::uint8_t> ticked(std::size_t(pixels) + 1);
    for (const SyntaxIssue& issue : m_issues) {
        if (issue.line <= 0)
            continue;
        const double at = position(issue.line - 1) / height;
        const bool error = issue.severity == SyntaxIssue::Severity::error;
        const std::uint8_t bit = error ? 1 : 2;
        std::uint8_t& pixel = ticked[std::clamp<std::size_t>(std::size_t(at * pixels), 0, ticked.size() - 1)];
        if (pixel & bit)
            continue;
        pixel |= bit;
        marks.append({at, at, error ? Kind::error : Kind::warning});
    }
    if (m_findString) {
        for (const TextRange& match : findMatches()) {
            const double at = blockTop(m_text->buffer().blockAt(match.location)) / height;
            marks.append({at, at, Kind::match});
        }
    }
    m_marks = std::move(marks);
    return *m_marks;
}

void DiffEditorView::scrollToY(double y)
{
    m_text->scrollTo({m_text->scrollOrigin().x(), y});
    m_gutter->update();
}

// A view that was never shown has no height yet, whatever its default size.
double DiffEditorView::visibleHeight() const
{
    return m_text->isVisible() ? m_text->viewport()->height() : 0;
}

void DiffEditorView::reportHunks()
{
    if (m_proxy && m_proxy->onHunks)
        m_proxy->onHunks(int(m_diff.hunks.size()), m_current);
}
