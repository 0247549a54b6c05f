#pragma once

#include "lsp/completion_item.h"
#include "text/hyphens.h"

#include <QList>
#include <QStringView>

#include <optional>

// How an open completion list narrows and reorders itself as the user keeps
// typing, without asking the server again: a fuzzy subsequence match over
// UTF-16 units that rewards the start of the text, word starts, runs of
// adjacent letters and exact case, and penalises gaps and length.
namespace CompletionRanking {

// Whether a unit belongs to an identifier; "-" only where the server's
// language writes hyphenated words. Units outside the Basic Multilingual
// Plane never count, since a surrogate alone is no letter.
bool isWordCharacter(char16_t unit, Hyphens hyphens);

// Where the identifier that ends at the caret begins; a caret past the end
// counts as the end.
qsizetype wordStart(qsizetype caret, QStringView text, Hyphens hyphens);

// Where a query unit may land in a candidate.
enum class Landing { anywhere, wordStarts };

// The score of `query` against `candidate`, or nothing when the query is not a
// case-folded subsequence that the chosen strategy finds. With
// `Landing::wordStarts` each unit first looks for a word start to land on.
std::optional<int> completionScore(QStringView query, QStringView candidate, Landing landing);

// The indices of the items to show for the typed prefix, best first; equal
// scores by sort text, then by list position, so the order is total.
QList<qsizetype> rankCompletions(const QList<CompletionItem>& items, QStringView prefix);

} // namespace CompletionRanking
