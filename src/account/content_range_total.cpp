#include "account/content_range_total.h"

#include <algorithm>
#include <charconv>

std::optional<qint64> contentRangeTotal(const std::optional<QByteArray>& header)
{
    if (!header)
        return std::nullopt;
    const qsizetype slash = header->lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    QByteArrayView text = QByteArrayView(*header).sliced(slash + 1);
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
