#pragma once

#include "text/text_range.h"
#include "text/toward.h"

#include <QList>
#include <QString>

#include <optional>

// Where a plain search string occurs in a text: letter case aside, without
// overlaps, in UTF-16 units as the text views count them.
namespace TextFinder {

// At most `limit` matches, the first ones, when a limit is given.
QList<TextRange> matches(const QString& text, const QString& query, std::optional<qsizetype> limit = std::nullopt);

// The match after the selection, or before it, going round; none when there
// is no match.
std::optional<qsizetype> step(const QList<TextRange>& matches, TextRange selection, Toward toward);

} // namespace TextFinder
