/*
 * Reads the two halves of a "Content-Range" header: the row range before the slash and the total
 * after it. Text that isn't wholly a number in range gives none, never a partial value.
 */
#include "account/content_range_total.h"

#include <algorithm>
#include <charconv>

namespace {

// A number of decimal digits only.
std::optional<qsizetype> digitsValue(QByteArrayView text)
{
    // from_chars accepts a leading "-" and stops quietly at the first other character, so "-5" and
    // "12x" are caught by the digit and end checks.
    qsizetype value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
    if (text.isEmpty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }) ||
        error != std::errc() || end != text.end())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qsizetype> contentRangeRows(const QByteArray& header, qsizetype first)
{
    const qsizetype slash = header.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const QByteArrayView range = QByteArrayView(header).first(slash);
    if (range == "*")
        return 0;
    const qsizetype dash = range.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    const std::optional<qsizetype> start = digitsValue(range.first(dash));
    const std::optional<qsizetype> end = digitsValue(range.sliced(dash + 1));
    // A range starting elsewhere than the caller asked counts as no range: "0-999" read with first
    // 1000 gives none.
    if (!start || !end || *start != first || *end < *start)
        return std::nullopt;
    // Both ends are inclusive: "0-0" is one row.
    return *end - *start + 1;
}

std::optional<qint64> contentRangeTotal(const std::optional<QByteArray>& header)
{
    if (!header)
        return std::nullopt;
    const qsizetype slash = header->lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    QByteArrayView text = QByteArrayView(*header).sliced(slash + 1);
    // The sign is set aside only for the digit check, so a lone "-" is refused; a minus stays in
    // the text for from_chars to apply.
    const bool signed_ = !text.isEmpty() && (text.front() == '+' || text.front() == '-');
    const QByteArrayView digits = signed_ ? text.sliced(1) : text;
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes a "-" but not a "+".
    if (text.front() == '+')
        text = digits;
    qint64 total = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), total);
    if (error != std::errc() || end != text.end())
        return std::nullopt;
    return total;
}
