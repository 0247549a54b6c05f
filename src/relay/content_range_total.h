#pragma once

#include <QByteArray>

#include <optional>

// The total row count a row table reply states after the last "/" of its
// "Content-Range" header ("0-999/1234" gives 1234); none without a header,
// without a "/", for "*", or for anything but a decimal number that fits in
// 64 bits with an optional sign.
std::optional<qint64> contentRangeTotal(const std::optional<QByteArray>& header);
