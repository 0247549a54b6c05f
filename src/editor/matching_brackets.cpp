/*
 * Pairs brackets by counting the depth of one kind over a bounded stretch of text, with no parsing
 * and no state between calls. matchingBrackets scans forward itself from an opener and hands any
 * other unit to openingBracketBefore, which gives nothing for a unit that closes no pair.
 */
#include "editor/matching_brackets.h"

#include <utility>

namespace {

constexpr qsizetype bracketReach = 50000;
constexpr std::pair<char16_t, char16_t> bracketPairs[]{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}};

} // namespace

std::optional<QChar> bracketCloser(QChar opener)
{
    for (const auto& [open, close] : bracketPairs)
        if (opener == open)
            return QChar(close);
    return std::nullopt;
}

std::optional<QChar> bracketOpener(QChar closer)
{
    for (const auto& [open, close] : bracketPairs)
        if (closer == close)
            return QChar(open);
    return std::nullopt;
}

std::optional<qsizetype> openingBracketBefore(QStringView text, qsizetype position, QChar closer)
{
    const std::optional<QChar> opener = bracketOpener(closer);
    if (!opener)
        return std::nullopt;
    int depth = 0;
    // In "(())" with a closer at 3, the ")" at 2 raises the depth to 1, the "(" at 1 takes it back
    // to 0, and the "(" at 0 is the partner.
    for (qsizetype at = std::min(position, text.size()) - 1; at >= std::max<qsizetype>(0, position - bracketReach);
         --at) {
        if (text.at(at) == closer)
            ++depth;
        else if (text.at(at) == *opener && depth-- == 0)
            return at;
    }
    return std::nullopt;
}

QList<TextRange> matchingBrackets(qsizetype caret, QStringView text)
{
    // A bracket without a partner doesn't end the search: in "a)(b)" with the caret at 2, the ")"
    // at 1 finds nothing, so the "(" at 2 is tried and pairs with 4.
    for (const qsizetype at : {caret - 1, caret}) {
        if (at < 0 || at >= text.size())
            continue;
        const QChar unit = text.at(at);
        if (const std::optional<QChar> closer = bracketCloser(unit)) {
            int depth = 0;
            for (qsizetype index = at + 1; index < std::min(text.size(), at + bracketReach); ++index) {
                if (text.at(index) == unit)
                    ++depth;
                else if (text.at(index) == *closer && depth-- == 0)
                    return {{at, 1}, {index, 1}};
            }
        } else if (const std::optional<qsizetype> opener = openingBracketBefore(text, at, unit)) {
            return {{*opener, 1}, {at, 1}};
        }
    }
    return {};
}
