#include "lsp/completion_edit.h"

#include "text/grapheme_bounds.h"

#include <algorithm>
#include <numeric>

namespace {

// Where the contents of the line holding `offset` end, before its terminator.
qsizetype lineContentEnd(const QString& text, qsizetype offset)
{
    qsizetype at = std::min(offset, text.size());
    while (at < text.size() && text[at] != u'\n' && text[at] != u'\r')
        ++at;
    return at;
}

// Where the line holding `offset` begins.
qsizetype lineStart(const QString& text, qsizetype offset)
{
    qsizetype at = std::min(offset, text.size());
    while (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r')
        --at;
    return at;
}

bool overlaps(const TextRange& a, const TextRange& b)
{
    return std::max(a.location, b.location) < std::min(a.end(), b.end());
}

// Where a range of the asked document lies after the later changes. A change
// at the range's start stays behind it, one at its end joins it, and a range
// a change swallows shrinks to where that change put its text.
TextRange carried(TextRange range, const QList<CompletionEdit::Later>& since)
{
    for (const CompletionEdit::Later& change : since) {
        const qsizetype changeEnd = change.range.end();
        const qsizetype shift = change.inserted - change.range.length;
        const auto moved = [&](qsizetype point, qsizetype atChange) {
            if (point < change.range.location)
                return point;
            if (point == change.range.location)
                return atChange;
            return point <= changeEnd ? change.range.location + change.inserted : point + shift;
        };
        const qsizetype from = moved(range.location, change.range.location);
        const qsizetype to = moved(range.end(), change.range.location + change.inserted);
        range = {from, std::max<qsizetype>(to - from, 0)};
    }
    return range;
}

} // namespace

CompletionEdit CompletionEdit::of(const CompletionItem& item, const Asked& asked, const QString& text, qsizetype start,
                                  qsizetype caret)
{
    const LSPLineTable lines = LSPLineTable::of(asked.text);
    // A server's range never splits a character of the text.
    const GraphemeBounds bounds(text);
    const auto current = [&](const LSPRange& range) {
        const TextRange moved = carried(range.textRange(lines), asked.since);
        const qsizetype from = std::min(moved.location, text.size());
        return bounds.widened({from, std::min(moved.length, text.size() - from)});
    };
    const TextRange word{start, std::max<qsizetype>(caret - start, 0)};
    CompletionEdit edit;
    edit.range = word;
    QString inserted = item.insertText.value_or(item.label);
    if (item.textEdit) {
        const TextRange replaced = current(item.textEdit->range);
        const qsizetype from = std::min(caret, replaced.location);
        const qsizetype to = std::max(caret, std::min(text.size(), replaced.end()));
        // A range that starts on an earlier line would take the lines between
        // with it: the word is replaced instead.
        edit.range = from < lineStart(text, caret) ? word : TextRange{from, to - from};
        inserted = item.textEdit->newText;
    }
    const qsizetype lineEnd = lineContentEnd(text, caret);
    if (lineEnd < edit.range.end())
        edit.range.length = std::max<qsizetype>(lineEnd - edit.range.location, 0);

    if (item.isSnippet) {
        Snippet::Expansion expansion = Snippet::parse(inserted);
        edit.text = std::move(expansion.text);
        edit.stops = std::move(expansion.stops);
    } else {
        edit.text = std::move(inserted);
    }

    for (const LSPTextEdit& additional : item.additionalEdits) {
        const TextRange range = current(additional.range);
        const bool startsInside = range.location > edit.range.location && range.location < edit.range.end();
        if (!overlaps(range, edit.range) && !startsInside)
            edit.extraEdits.append({range, additional.newText});
    }
    return edit;
}

CompletionEdit::Combined CompletionEdit::combined(const QString& document) const
{
    // Index 0 is the main change; the others are the extra edits in order.
    QList<qsizetype> order(extraEdits.size() + 1);
    std::iota(order.begin(), order.end(), 0);
    const auto changeAt = [&](qsizetype index) -> TextChange {
        return index == 0 ? TextChange{range, text} : extraEdits[index - 1];
    };
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const qsizetype left = changeAt(a).range.location;
        const qsizetype right = changeAt(b).range.location;
        return left != right ? left < right : a > b;
    });

    // Nothing is applied until the first change that is kept.
    std::optional<qsizetype> from;
    qsizetype done = 0;
    Combined result;
    for (const qsizetype index : order) {
        const TextChange change = changeAt(index);
        // An extra edit around an empty main range would swallow the
        // completion; the completion wins.
        const bool holdsMain =
            index != 0 && change.range.location <= range.location && range.location < change.range.end();
        if ((from && change.range.location < done) || holdsMain)
            continue;
        if (!from)
            done = *(from = change.range.location);
        result.change.text += QStringView(document).sliced(done, change.range.location - done);
        if (index == 0)
            result.insertedAt = *from + result.change.text.size();
        result.change.text += change.text;
        done = change.range.end();
    }
    result.change.range = {*from, done - *from};
    return result;
}
