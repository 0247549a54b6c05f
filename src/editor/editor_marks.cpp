/*
 * Works out what is marked in the text and on the ruler: issue underlines, occurrences of the
 * selected word, bracket pairs, find matches and ruler ticks. The underlines, occurrences and
 * brackets are computed when asked for and report whether they changed. Ruler marks and find
 * matches are instead built on first use and kept until `drop` clears them, so whatever they are
 * built from must not change without a `drop`.
 */
#include "editor/editor_marks.h"

#include "editor/diff_blocks.h"
#include "editor/editor_buffer.h"
#include "editor/issue_range.h"
#include "editor/matching_brackets.h"
#include "editor/text_finder.h"
#include "editor/word_range.h"
#include "text/grapheme_bounds.h"
#include "text/unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Larger texts get no occurrence or bracket marks, so moving the caret stays
// cheap.
constexpr qsizetype longestMarkedText = 399999;
constexpr qsizetype mostOccurrences = 1000;

} // namespace

// Drops the ruler marks even when the underlines come out the same, because the ruler ticks are
// made from the issues themselves.
bool EditorMarks::setIssues(const QList<SyntaxIssue>& issues)
{
    if (issues == m_issues)
        return false;
    m_issues = issues;
    layIssues();
    drop();
    return true;
}

// The underlines are laid from the issues' line numbers, at every re-diff and
// for new issues only, so edits that shift lines keep each issue on its line
// number until the owner sends new ones.
bool EditorMarks::layIssues()
{
    QList<Underline> underlines;
    const EditorBuffer& buffer = m_sources.buffer;
    const GraphemeBounds characters(buffer.text());
    // Warnings are laid before errors, so errors come later in the list; runs merge only within
    // one severity.
    for (const SyntaxIssue::Severity severity : {SyntaxIssue::Severity::warning, SyntaxIssue::Severity::error}) {
        QList<TextRange> ranges;
        for (const SyntaxIssue& issue : m_issues)
            if (issue.severity == severity)
                if (const auto range = issueRange(issue, buffer.text(), buffer.blockStarts(), characters))
                    ranges.append(*range);
        // The merge below looks only at the last run, so it needs the ranges in order of location.
        std::ranges::sort(ranges, {}, &TextRange::location);
        const qsizetype first = underlines.size();
        for (const TextRange& range : ranges) {
            // Overlapping and touching ranges join: 10 to 15 and 12 to 22 become one run at 10 of
            // length 22 - 10 = 12. `first` keeps an error from joining the last warning.
            if (underlines.size() > first && range.location <= underlines.back().range.end()) {
                TextRange& run = underlines.back().range;
                run.length = std::max(run.end(), range.end()) - run.location;
            } else {
                underlines.append({range, severity});
            }
        }
    }
    if (underlines == m_underlines)
        return false;
    m_underlines = std::move(underlines);
    return true;
}

bool EditorMarks::refreshOccurrences(Hyphens hyphens)
{
    const EditorBuffer& buffer = m_sources.buffer;
    const QString& text = buffer.text();
    QList<TextRange> occurrences;
    QList<TextRange> brackets;
    // Over the limit both lists stay empty, which also clears marks left from a shorter text.
    if (text.size() <= longestMarkedText) {
        const TextRange selected = buffer.selection().range();
        if (const std::optional<QString> word = occurrenceWord(selected, text, hyphens)) {
            occurrences = wholeWordRanges(*word, text, hyphens, mostOccurrences);
            // A word that stands once is not marked.
            if (occurrences.size() < 2)
                occurrences.clear();
        }
        // Brackets are matched only for a bare caret, not for a selection.
        if (selected.length == 0)
            brackets = matchingBrackets(selected.location, text);
    }
    if (occurrences == m_occurrences && brackets == m_bracketPair)
        return false;
    m_occurrences = std::move(occurrences);
    m_bracketPair = std::move(brackets);
    return true;
}

bool EditorMarks::setFindString(std::optional<QString> find)
{
    if (find == m_findString)
        return false;
    m_findString = std::move(find);
    drop();
    return true;
}

void EditorMarks::drop()
{
    m_marks.reset();
    m_findMatches.reset();
}

const QList<TextRange>& EditorMarks::findMatches() const
{
    // An unset optional means not searched yet, while an empty list is a finished search without
    // matches and is not repeated.
    if (!m_findMatches)
        m_findMatches = m_findString ? TextFinder::matches(m_sources.buffer.text(), *m_findString, findMarkLimit)
                                     : QList<TextRange>();
    return *m_findMatches;
}

const QList<RulerMark>& EditorMarks::rulerMarks(double visibleHeight) const
{
    // The cache does not remember the height it was built for; another `visibleHeight` takes
    // effect only after `drop`.
    if (m_marks)
        return *m_marks;
    const DiffBlocks& blocks = m_sources.blocks;
    QList<RulerMark> marks;
    // Marks are fractions of this height. Text shorter than the view is measured against the view:
    // a line at 100 in a view of 400 sits at 0.25.
    const double height = std::max(blocks.contentHeight(), visibleHeight);
    const qsizetype lines = m_sources.buffer.lineCount();
    if (visibleHeight <= 0) {
        m_marks = marks;
        return *m_marks;
    }
    // Takes a line counted from 0. A line past the end maps to the full height, so a hunk reaching
    // the last line extends to the bottom.
    auto position = [&](qsizetype line) {
        if (lines == 0)
            return blocks.blockTop(0);
        return line < lines ? blocks.lineTop(line) : height;
    };
    using Kind = RulerMark::Kind;
    for (const LineHunk& hunk : m_sources.diff.hunks) {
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
    const double pixels = visibleHeight;
    // The extra entry takes a position of exactly 1, which would otherwise fall past the end.
    std::vector<std::uint8_t> ticked(std::size_t(pixels) + 1);
    for (const SyntaxIssue& issue : m_issues) {
        if (issue.line <= 0)
            continue;
        const double at = position(issue.line - 1) / height;
        const bool error = issue.severity == SyntaxIssue::Severity::error;
        // Each severity has its own bit, so an error and a warning on the same pixel both get a
        // tick, but a second error there does not.
        const std::uint8_t bit = error ? 1 : 2;
        std::uint8_t& pixel = ticked[std::clamp<std::size_t>(std::size_t(at * pixels), 0, ticked.size() - 1)];
        if (pixel & bit)
            continue;
        pixel |= bit;
        marks.append({at, at, error ? Kind::error : Kind::warning});
    }
    if (m_findString) {
        for (const TextRange& match : findMatches()) {
            // Placed by the block holding the match's start, so several matches in one block share
            // a position.
            const double at = blocks.blockTop(m_sources.buffer.blockAt(match.location)) / height;
            marks.append({at, at, Kind::match});
        }
    }
    m_marks = std::move(marks);
    return *m_marks;
}
