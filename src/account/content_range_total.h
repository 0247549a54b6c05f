#pragma once

#include <QByteArray>

#include <optional>

// How many rows a row table reply holds by its "Content-Range" header, when
// the range there starts at `first`: "1000-1999/5000" from 1000 gives 1000,
// "*/5000" none at all; nothing for a header without such a range.
std::optional<qsizetype> contentRangeRows(const QByteArray& header, qsizetype first);

// The total row count a row table reply states after the last "/" of its
// "Content-Range" header ("0-999/1234" gives 1234); none without a header,
// without a "/", for "*", or for anything but a decimal number that fits in
// 64 bits with an optional sign.
std::optional<qint64> contentRangeTotal(const std::optional<QByteArray>& header);
// The same of a header whose absence reads as empty.
inline std::optional<qint64> contentRangeTotal(const QByteArray& header)
{
    return header.isEmpty() ? std::nullopt : contentRangeTotal(std::optional(header));
}
