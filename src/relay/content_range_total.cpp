/*
 * Takes what follows the header's last slash and accepts it only if all of it parses as a number.
 */
#include "relay/content_range_total.h"

#include <charconv>

std::optional<qint64> contentRangeTotal(const std::optional<QByteArray>& header)
{
    if (!header)
        return std::nullopt;
    const qsizetype slash = header->lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    QByteArrayView text = QByteArrayView(*header).sliced(slash + 1);
    // from_chars takes a "-" but not a "+", and neither alone.
    if (text.startsWith('+'))
        text = text.sliced(1);
    if (text.isEmpty() || text.startsWith('+') || (text.startsWith('-') && text.size() == 1))
        return std::nullopt;
    qint64 total = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), total);
    // Both checks are needed: "*" or an overflow sets the error, while "12x" parses as 12 and
    // stops before the end.
    if (error != std::errc() || end != text.end())
        return std::nullopt;
    return total;
}
