#include "lsp/text_change.h"

#include <algorithm>
#include <cstring>

namespace {

// Whole files come through here on every edit: compare 256 units at a time
// while a whole block fits, then unit by unit.
constexpr qsizetype block = 256;

qsizetype commonPrefix(const QChar* a, const QChar* b, qsizetype limit)
{
    qsizetype n = 0;
    while (n + block <= limit && std::memcmp(a + n, b + n, block * sizeof(QChar)) == 0)
        n += block;
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

qsizetype commonSuffix(const QChar* aEnd, const QChar* bEnd, qsizetype limit)
{
    qsizetype n = 0;
    while (n + block <= limit && std::memcmp(aEnd - n - block, bEnd - n - block, block * sizeof(QChar)) == 0)
        n += block;
    while (n < limit && aEnd[-n - 1] == bEnd[-n - 1])
        ++n;
    return n;
}

// True when `at` falls between a carriage return and the line feed after it.
bool splitsLineEnd(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n';
}

bool isAt(const QString& text, qsizetype at, char16_t unit)
{
    return at >= 0 && at < text.size() && text[at] == unit;
}

} // namespace

TextChange TextChange::keepingLineEnds(const QString& old, TextChange change)
{
    qsizetype start = change.range.location;
    qsizetype end = change.range.end();
    QString& text = change.text;
    if (splitsLineEnd(old, start)) {
        --start;
        text.prepend(u'\r');
    }
    if (splitsLineEnd(old, end)) {
        ++end;
        text.append(u'\n');
    }
    // The first unit after the start and the last before the end, once the
    // change is made.
    const auto first = [&] { return text.isEmpty() ? (end < old.size() ? old[end] : QChar()) : text.front(); };
    if (isAt(old, start - 1, u'\r') && first() == u'\n') {
        --start;
        text.prepend(u'\r');
    }
    const auto last = [&] { return text.isEmpty() ? (start > 0 ? old[start - 1] : QChar()) : text.back(); };
    if (isAt(old, end, u'\n') && last() == u'\r') {
        ++end;
        text.append(u'\n');
    }
    change.range = {start, end - start};
    return change;
}

std::optional<TextChange> TextChange::between(const QString& old, const QString& now)
{
    const qsizetype oldLength = old.size();
    const qsizetype m = std::min(oldLength, now.size());
    qsizetype p = commonPrefix(old.constData(), now.constData(), m);
    qsizetype s = commonSuffix(old.constData() + oldLength, now.constData() + now.size(), m - p);
    if (p > 0 && p < oldLength && old[p].isLowSurrogate())
        --p;
    if (s > 0 && old[oldLength - s].isLowSurrogate() && p < oldLength - s)
        --s;
    const TextRange range{p, oldLength - p - s};
    QString text = now.mid(p, now.size() - p - s);
    if (range.length == 0 && text.isEmpty())
        return std::nullopt;
    return keepingLineEnds(old, TextChange{range, std::move(text)});
}
