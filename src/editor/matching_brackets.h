#pragma once

#include "text/text_range.h"

#include <QList>
#include <QStringView>

#include <optional>

// The three bracket kinds of code, "(", "[" and "{", with their partners.
std::optional<QChar> bracketCloser(QChar opener);
std::optional<QChar> bracketOpener(QChar closer);

// The opener that `closer` at `position` would close: the nearest unmatched
// one of its kind in the 50,000 units before `position`, counting only that
// kind; strings and comments count like any text.
std::optional<qsizetype> openingBracketBefore(QStringView text, qsizetype position, QChar closer);

// The bracket beside a caret and its partner: the unit before the caret is
// tried first, then the one at it. An opener looks forward and a closer
// backward, each over at most 50,000 units. Answers the opening bracket then
// the closing one, each one unit long, or nothing.
QList<TextRange> matchingBrackets(qsizetype caret, QStringView text);
