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

// How many of the matching items are put in order and shown at each
// keystroke: a server may list a hundred thousand names, and no one scrolls
// past the first screens of them.
constexpr qsizetype rankedHead = 1000;

// The texts a list is ranked by, made once when the list comes: each item's
// match text (its filter text or label) and sort text (or label), side by
// side in one buffer, so a keystroke reads them in order rather than
// visiting every item of a long list.
class Keys {
public:
    static Keys of(const QList<CompletionItem>& items);

    qsizetype size() const { return m_starts.size() / 2; }
    QStringView matchKey(qsizetype index) const { return text(2 * index); }
    QStringView sortKey(qsizetype index) const { return text(2 * index + 1); }

private:
    QStringView text(qsizetype slot) const
    {
        const qsizetype end = slot + 1 < m_starts.size() ? m_starts[slot + 1] : m_text.size();
        return QStringView(m_text).sliced(m_starts[slot], end - m_starts[slot]);
    }

    QString m_text;
    QList<qsizetype> m_starts;
};

struct Ranking {
    // Every item the prefix matches, in list order.
    QList<qsizetype> matches;
    // The best `rankedHead` of them, best first; equal scores by sort text,
    // then by list position, so the order is total.
    QList<qsizetype> order;
};

// The items to show for the typed prefix, as indices into the list `keys`
// were made of. `among`, when given, holds the matches of a prefix that
// `prefix` extends: an item that does not match the shorter prefix cannot
// match the longer one, so only those are scored.
Ranking rankCompletions(const Keys& keys, QStringView prefix, const QList<qsizetype>* among = nullptr);

} // namespace CompletionRanking
