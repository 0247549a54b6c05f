#pragma once

#include <QString>

#include <optional>

// The number a text writes, as QString::toDouble reads it (white space around
// it allowed); none for a text that is no number, or for infinity or NaN.
std::optional<double> finiteNumber(const QString& text);
