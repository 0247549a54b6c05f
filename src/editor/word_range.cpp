/*
 * Finds the identifier around a position and the places where a word stands alone. occurrenceWord
 * turns a caret or a selection into a word by way of wordRange; wholeWordRanges then finds such a
 * word in a text. The two judge characters differently: wordRange takes in letters of other
 * scripts, while wholeWordRanges looks only for ASCII neighbours. Positions and lengths count
 * UTF-16 units, and nothing is kept between calls.
 */
#include "editor/word_range.h"

namespace {

bool isPlainWordUnit(QChar unit)
{
    // A character outside the basic plane is two surrogate units, neither a letter by itself, so
    // both halves count as word units; an emoji built of them counts too.
    return unit.isLetterOrNumber() || unit == u'$' || unit == u'_' || unit.isSurrogate();
}

bool isWordAt(QStringView text, qsizetype index, Hyphens hyphens)
{
    const QChar unit = text.at(index);
    if (isPlainWordUnit(unit))
        return true;
    return hyphens == Hyphens::join && unit == u'-' && index + 1 < text.size() &&
           (isPlainWordUnit(text.at(index + 1)) || text.at(index + 1) == u'-');
}

// The boundary of a whole word is ASCII only: a letter of another script
// next to the word does not stop a match.
bool isBoundaryUnit(QChar unit, Hyphens hyphens)
{
    const char16_t code = unit.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9') ||
           code == u'_' || code == u'$' || (hyphens == Hyphens::join && code == u'-');
}

constexpr qsizetype longestMarkedSelection = 100;

} // namespace

std::optional<TextRange> wordRange(QStringView text, qsizetype index, Hyphens hyphens)
{
    if (index < 0 || index >= text.size() || !isWordAt(text, index, hyphens))
        return std::nullopt;
    // Backwards every dash of a run before the word is taken in; forwards a
    // dash joins only when a word character follows it.
    qsizetype start = index;
    while (start > 0 && isWordAt(text, start - 1, hyphens))
        --start;
    // With hyphens joined in "a--b", a start at b takes in all four units, while a start at a ends
    // right after it, because the first dash is followed by another dash.
    qsizetype end = index + 1;
    while (end < text.size() &&
           (isPlainWordUnit(text.at(end)) || (hyphens == Hyphens::join && text.at(end) == u'-' &&
                                              end + 1 < text.size() && isPlainWordUnit(text.at(end + 1)))))
        ++end;
    return TextRange{start, end - start};
}

QList<TextRange> wholeWordRanges(QStringView word, QStringView text, Hyphens hyphens, qsizetype limit)
{
    QList<TextRange> ranges;
    if (word.isEmpty())
        return ranges;
    qsizetype from = 0;
    while (ranges.size() < limit) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0)
            break;
        const qsizetype end = at + word.size();
        const bool free = (at == 0 || !isBoundaryUnit(text.at(at - 1), hyphens)) &&
                          (end == text.size() || !isBoundaryUnit(text.at(end), hyphens));
        if (free) {
            ranges.append({at, word.size()});
            from = end;
        } else {
            // Moves on by one unit only, as a free match may overlap the rejected one: "a a" in
            // "xa a a" fails at 1 behind the x and is found at 3.
            from = at + 1;
        }
    }
    return ranges;
}

std::optional<QString> occurrenceWord(TextRange selection, QStringView text, Hyphens hyphens)
{
    if (selection.length == 0) {
        // A caret behind the last letter of "foo" is at 3, past the end, so the second try at 2
        // finds the word. For a caret at 0 that try asks for -1, which wordRange turns down.
        std::optional<TextRange> word = wordRange(text, selection.location, hyphens);
        if (!word)
            word = wordRange(text, selection.location - 1, hyphens);
        if (!word || word->length < 2)
            return std::nullopt;
        const QStringView found = text.sliced(word->location, word->length);
        if (std::all_of(found.begin(), found.end(), [](QChar unit) { return unit.isNumber() || unit == u'-'; }))
            return std::nullopt;
        return found.toString();
    }
    if (selection.length > longestMarkedSelection || selection.end() > text.size())
        return std::nullopt;
    // An empty result differs from the selection as well. With "fo" selected in "foo", wordRange
    // gives length 3 instead of 2, so nothing is marked.
    if (wordRange(text, selection.location, hyphens) != selection)
        return std::nullopt;
    return text.sliced(selection.location, selection.length).toString();
}
