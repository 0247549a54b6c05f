#pragma once

#include "text/text_range.h"

#include <QStringView>

#include <optional>

// The identifier around a position: ASCII letters and digits, "$", "_",
// other letters and digits and surrogate halves, and "-" followed by a word
// character where hyphens join words. None when the character at the
// position is not a word character.
std::optional<TextRange> wordRange(QStringView text, qsizetype index, bool hyphens);
