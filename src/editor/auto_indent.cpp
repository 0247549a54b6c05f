#include "editor/auto_indent.h"

#include "editor/matching_brackets.h"

#include <QMap>

namespace {

bool isBlank(QChar unit)
{
    return unit == u' ' || unit == u'\t';
}

bool isStepOverCloser(QChar unit)
{
    return QStringView(u")]}\"'`").contains(unit);
}

bool isPairFollower(QChar unit)
{
    return QStringView(u";:.,=}])> \t\n").contains(unit);
}

qsizetype startOfLine(QStringView text, qsizetype location)
{
    const qsizetype feed = location > 0 ? text.first(location).lastIndexOf(u'\n') : -1;
    return feed + 1;
}

qsizetype endOfLine(QStringView text, qsizetype location)
{
    const qsizetype feed = text.indexOf(u'\n', location);
    return feed < 0 ? text.size() : feed;
}

} // namespace

namespace AutoIndent {

QString indentUnit(QStringView text)
{
    int tabs = 0;
    int spaces = 0;
    qsizetype previous = 0;
    QMap<qsizetype, int> steps;
    qsizetype start = 0;
    for (int counted = 0; counted < 5000 && start <= text.size(); ++counted) {
        const qsizetype end = endOfLine(text, start);
        const QStringView line = text.sliced(start, end - start);
        start = end + 1;
        qsizetype blanks = 0;
        while (blanks < line.size() && isBlank(line.at(blanks)))
            ++blanks;
        if (blanks == line.size()) {
            if (end >= text.size())
                break;
            continue;
        }
        if (blanks > 0)
            line.at(0) == u'\t' ? ++tabs : ++spaces;
        if (line.at(0) != u'\t' && previous < blanks && blanks - previous <= 8)
            ++steps[blanks - previous];
        previous = blanks;
        if (end >= text.size())
            break;
    }
    if (tabs > spaces)
        return QStringLiteral("\t");
    if (steps.isEmpty())
        return QStringLiteral("    ");
    qsizetype best = steps.firstKey();
    for (auto step = steps.cbegin(); step != steps.cend(); ++step)
        if (step.value() > steps.value(best))
            best = step.key();
    return QString(best, u' ');
}

Edit newline(QStringView text, TextRange selection, QStringView unit, AfterColon afterColon)
{
    const qsizetype location = selection.location;
    const qsizetype lineStart = startOfLine(text, location);
    qsizetype indentEnd = lineStart;
    while (indentEnd < location && isBlank(text.at(indentEnd)))
        ++indentEnd;
    const QString indent = text.sliced(lineStart, indentEnd - lineStart).toString();
    std::optional<QChar> last;
    for (qsizetype at = location - 1; at >= indentEnd; --at) {
        if (!isBlank(text.at(at))) {
            last = text.at(at);
            break;
        }
    }
    qsizetype end = location + selection.length;
    while (end < text.size() && isBlank(text.at(end)))
        ++end;
    const std::optional<QChar> next = end < text.size() ? std::optional(text.at(end)) : std::nullopt;
    const std::optional<QChar> closer = last ? bracketCloser(*last) : std::nullopt;
    const TextRange range{location, end - location};
    if (closer && next == closer) {
        const QString opened = u'\n' + indent + unit.toString();
        return {range, opened + u'\n' + indent, location + opened.size()};
    }
    const bool deeper = closer.has_value() || (last == u':' && afterColon == AfterColon::indent);
    const QString replacement = u'\n' + indent + (deeper ? unit.toString() : QString());
    return {range, replacement, location + replacement.size()};
}

std::optional<Edit> tab(QStringView text, TextRange selection, QStringView unit)
{
    if (unit == u"\t" || text.sliced(selection.location, selection.length).contains(u'\n'))
        return std::nullopt;
    const qsizetype column = selection.location - startOfLine(text, selection.location);
    const qsizetype width = unit.size();
    const QString spaces(width - column % width, u' ');
    return Edit{selection, spaces, selection.location + spaces.size()};
}

std::optional<Edit> closingBracket(QStringView typed, QStringView text, TextRange selection,
                                   const std::function<QString()>& unit)
{
    if (selection.length != 0 || typed.size() != 1)
        return std::nullopt;
    const QChar closer = typed.at(0);
    if (!bracketOpener(closer))
        return std::nullopt;
    const qsizetype location = selection.location;
    const qsizetype lineStart = startOfLine(text, location);
    if (lineStart >= location)
        return std::nullopt;
    const QStringView current = text.sliced(lineStart, location - lineStart);
    if (!std::ranges::all_of(current, isBlank))
        return std::nullopt;
    const std::optional<qsizetype> match = openingBracketBefore(text, lineStart, closer);
    QString target;
    if (match && lineStart > 0) {
        const qsizetype matchStart = startOfLine(text, *match);
        qsizetype blanks = matchStart;
        while (blanks < text.size() && isBlank(text.at(blanks)))
            ++blanks;
        target = text.sliced(matchStart, blanks - matchStart).toString();
    } else {
        const QString step = unit();
        target = current.endsWith(step) ? current.chopped(step.size()).toString() : current.chopped(1).toString();
    }
    if (target == current)
        return std::nullopt;
    const QString replacement = target + closer;
    return Edit{{lineStart, location - lineStart}, replacement, lineStart + replacement.size()};
}

std::optional<qsizetype> stepOver(QStringView text, TextRange selection)
{
    const qsizetype location = selection.location;
    if (selection.length != 0 || location >= text.size() || !isStepOverCloser(text.at(location)))
        return std::nullopt;
    const QStringView before = text.sliced(startOfLine(text, location), location - startOfLine(text, location));
    const bool hasText = std::ranges::any_of(before, [](QChar unit) { return !unit.isSpace(); });
    return hasText ? std::optional(location + 1) : std::nullopt;
}

std::optional<LineEdits::Edit> pairing(QStringView typed, QStringView text, TextRange selection,
                                       const QSet<QChar>& quotes)
{
    if (typed.size() != 1)
        return std::nullopt;
    const QChar unit = typed.at(0);
    const bool isQuote = quotes.contains(unit);
    const std::optional<QChar> closer = isQuote ? std::optional(unit) : bracketCloser(unit);
    const qsizetype location = selection.location;
    if (selection.length > 0) {
        if (!closer)
            return std::nullopt;
        const QString wrapped = unit + text.sliced(location, selection.length).toString() + *closer;
        return LineEdits::Edit{selection, wrapped, {location + 1, selection.length}};
    }
    const std::optional<QChar> next = location < text.size() ? std::optional(text.at(location)) : std::nullopt;
    const std::optional<QChar> previous = location > 0 ? std::optional(text.at(location - 1)) : std::nullopt;
    const qsizetype lineStart = startOfLine(text, location);
    const qsizetype lineEnd = std::min(endOfLine(text, location) + 1, text.size());
    const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
    const std::optional<QChar> openerOfTyped = bracketOpener(unit);
    if (next == unit && (openerOfTyped || isQuote)) {
        const bool balanced = isQuote ? line.count(unit) % 2 == 0 : line.count(*openerOfTyped) == line.count(unit);
        if (!balanced)
            return std::nullopt;
        return LineEdits::Edit{{location, 1}, QString(unit), {location + 1, 0}};
    }
    if (!closer)
        return std::nullopt;
    if (next && !isPairFollower(*next))
        return std::nullopt;
    if (isQuote) {
        if (previous) {
            const QChar p = *previous;
            const bool word = (p.unicode() < 0x80 && (p.isLetterOrNumber() || p == u'_' || p == u'\\')) ||
                              p.unicode() > 0x7f || p == unit;
            if (word)
                return std::nullopt;
        }
        if (text.sliced(lineStart, location - lineStart).count(unit) % 2 != 0)
            return std::nullopt;
    }
    return LineEdits::Edit{{location, 0}, QString(unit) + *closer, {location + 1, 0}};
}

std::optional<LineEdits::Edit> deletePair(QStringView text, TextRange selection, const QSet<QChar>& quotes)
{
    const qsizetype location = selection.location;
    if (selection.length != 0 || location < 1 || location >= text.size())
        return std::nullopt;
    const QChar previous = text.at(location - 1);
    const QChar next = text.at(location);
    const bool bracketPair = bracketCloser(previous) == next;
    const bool quotePair = previous == next && quotes.contains(previous);
    if (!bracketPair && !quotePair)
        return std::nullopt;
    return LineEdits::Edit{{location - 1, 2}, QString(), {location - 1, 0}};
}

} // namespace AutoIndent
