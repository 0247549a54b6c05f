#include "lsp/completion_ranking.h"

#include <QChar>
#include <QtConcurrent/qtconcurrentmap.h>

#include <algorithm>
#include <numeric>

namespace CompletionRanking {

namespace {

bool isUpper(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z';
}

bool isLower(char16_t unit)
{
    return unit >= u'a' && unit <= u'z';
}

bool isAsciiDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Only ASCII letters fold: the list must not reorder by locale.
char16_t folded(char16_t unit)
{
    return isUpper(unit) ? char16_t(unit + (u'a' - u'A')) : unit;
}

bool isSeparator(char16_t unit)
{
    switch (unit) {
    case u' ':
    case u'$':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'_':
        return true;
    }
    return false;
}

bool isWordStart(QStringView text, qsizetype at)
{
    if (at < 1)
        return false;
    const char16_t before = text[at - 1].unicode();
    const char16_t unit = text[at].unicode();
    return isSeparator(before) || (isUpper(unit) && (isLower(before) || isAsciiDigit(before)));
}

// The first position from `from` on whose unit folds to `unit`; with
// `Landing::wordStarts` only the start of the text or a word start qualifies.
std::optional<qsizetype> firstMatch(QStringView text, qsizetype from, char16_t unit, Landing landing)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        if (folded(text[at].unicode()) == folded(unit) &&
            (landing == Landing::anywhere || at == 0 || isWordStart(text, at)))
            return at;
    }
    return std::nullopt;
}

// Sort texts compare by Unicode scalar values, which UTF-16 order breaks for
// characters above the surrogates: at the first unit that differs, a
// surrogate is moved above every other unit, which puts the two texts in
// scalar order without decoding them.
char16_t inScalarOrder(char16_t unit)
{
    if (QChar::isSurrogate(unit))
        return char16_t(unit + 0x2000);
    if (unit > 0xDFFF)
        return char16_t(unit - 0x800);
    return unit;
}

bool scalarLess(QStringView left, QStringView right)
{
    const auto [a, b] = std::ranges::mismatch(left, right);
    if (b == right.end())
        return false;
    if (a == left.end())
        return true;
    return inScalarOrder(a->unicode()) < inScalarOrder(b->unicode());
}

} // namespace

bool isWordCharacter(char16_t unit, Hyphens hyphens)
{
    if (unit < 0x80)
        return isUpper(unit) || isLower(unit) || isAsciiDigit(unit) || unit == u'$' || unit == u'_' ||
               (hyphens == Hyphens::join && unit == u'-');
    const QChar character(unit);
    return !character.isSurrogate() && (character.isLetterOrNumber() || character.isMark());
}

qsizetype wordStart(qsizetype caret, QStringView text, Hyphens hyphens)
{
    qsizetype at = std::clamp<qsizetype>(caret, 0, text.size());
    while (at > 0 && isWordCharacter(text[at - 1].unicode(), hyphens))
        --at;
    return at;
}

std::optional<int> completionScore(QStringView query, QStringView candidate, Landing landing)
{
    const qsizetype length = candidate.size();
    int score = 0;
    qsizetype from = 0;
    std::optional<qsizetype> last;
    for (const QChar queryCharacter : query) {
        const char16_t unit = queryCharacter.unicode();
        std::optional<qsizetype> at;
        if (last && *last + 1 < length) {
            const char16_t next = candidate[*last + 1].unicode();
            // An upper-case letter asks for itself when it would extend a run.
            if (folded(next) == folded(unit) && (!isUpper(unit) || next == unit)) {
                at = *last + 1;
                score += isWordStart(candidate, *at) ? 5 : 0;
            }
        }
        if (!at && landing == Landing::wordStarts) {
            at = firstMatch(candidate, from, unit, Landing::wordStarts);
            if (at)
                score += *at == 0 ? 8 : 5;
        }
        if (!at) {
            at = firstMatch(candidate, from, unit, Landing::anywhere);
            if (!at)
                return std::nullopt;
            score += *at == 0 ? 8 : (isWordStart(candidate, *at) ? 5 : 0);
        }
        if (last && *at == *last + 1)
            score += 3;
        if (candidate[*at] == queryCharacter)
            score += 1;
        score -= int(std::min<qsizetype>(*at - from, 4));
        from = *at + 1;
        last = at;
    }
    if (length == query.size())
        score += 4;
    score -= int(std::min<qsizetype>((length - query.size()) / 8, 3));
    return score;
}

Keys Keys::of(const QList<CompletionItem>& items)
{
    Keys keys;
    keys.m_starts.reserve(2 * items.size());
    for (const CompletionItem& item : items) {
        keys.m_starts.append(keys.m_text.size());
        keys.m_text += item.filterText ? *item.filterText : item.label;
        keys.m_starts.append(keys.m_text.size());
        keys.m_text += item.sortText ? *item.sortText : item.label;
    }
    return keys;
}

Ranking rankCompletions(const Keys& keys, QStringView prefix, const QList<qsizetype>* among)
{
    struct Shown {
        qsizetype index;
        int score;
        QStringView sortKey;
    };
    const qsizetype candidates = among ? among->size() : keys.size();
    // A long list is scored in slices on the pool, the calling thread taking
    // its share, and the slices joined in list order.
    constexpr qsizetype slice = 16384;
    QList<QList<Shown>> slices(std::max<qsizetype>((candidates + slice - 1) / slice, 1));
    const auto score = [&](QList<Shown>& part) {
        const qsizetype begin = (&part - slices.data()) * slice;
        const qsizetype end = std::min(begin + slice, candidates);
        part.reserve(end - begin);
        for (qsizetype candidate = begin; candidate < end; ++candidate) {
            const qsizetype index = among ? (*among)[candidate] : candidate;
            const QStringView matchKey = keys.matchKey(index);
            std::optional<int> score = 0;
            if (!prefix.isEmpty()) {
                if (matchKey.size() < prefix.size())
                    continue;
                score = completionScore(prefix, matchKey, Landing::wordStarts);
                if (!score)
                    score = completionScore(prefix, matchKey, Landing::anywhere);
                if (!score)
                    continue;
            }
            part.append({index, *score, keys.sortKey(index)});
        }
    };
    if (slices.size() > 1)
        QtConcurrent::blockingMap(slices, score);
    else
        score(slices.first());
    QList<Shown> shown;
    if (slices.size() == 1) {
        shown = std::move(slices.first());
    } else {
        shown.reserve(std::accumulate(slices.cbegin(), slices.cend(), qsizetype(0),
                                      [](qsizetype sum, const QList<Shown>& part) { return sum + part.size(); }));
        for (const QList<Shown>& part : std::as_const(slices))
            shown.append(part);
    }
    Ranking ranking;
    ranking.matches.reserve(shown.size());
    for (const Shown& item : shown)
        ranking.matches.append(item.index);
    const auto better = [](const Shown& a, const Shown& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.sortKey != b.sortKey)
            return scalarLess(a.sortKey, b.sortKey);
        return a.index < b.index;
    };
    // The head is found in linear time and only it is sorted.
    const auto head = shown.begin() + std::min(rankedHead, shown.size());
    if (head != shown.end())
        std::nth_element(shown.begin(), head, shown.end(), better);
    std::sort(shown.begin(), head, better);
    ranking.order.reserve(head - shown.begin());
    for (auto item = shown.begin(); item != head; ++item)
        ranking.order.append(item->index);
    return ranking;
}

} // namespace CompletionRanking
