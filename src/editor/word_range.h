#pragma once

#include "text/hyphens.h"
#include "text/text_range.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The identifier around a position: ASCII letters and digits, "$", "_",
// other letters and digits and surrogate halves, and, where hyphens join
// words, a "-" inside a word. None when the character at the position is not
// a word character.
std::optional<TextRange> wordRange(QStringView text, qsizetype index, Hyphens hyphens);

// Where `word` stands as a whole identifier: not touching an ASCII letter,
// digit, "_" or "$" (or "-" where hyphens join words) on either side; at most
// `limit` places, in text order.
QList<TextRange> wholeWordRanges(QStringView word, QStringView text, Hyphens hyphens, qsizetype limit);

// The word whose other places the editor marks for a selection: for a caret
// the identifier at it or just before it, at least two units long and not
// only digits and dashes; for a selection of up to 100 units the selection
// when it is exactly one identifier. None otherwise.
std::optional<QString> occurrenceWord(TextRange selection, QStringView text, Hyphens hyphens);
