#pragma once

#include <QStringList>
#include <QStringView>

#include <optional>

// How well a few typed letters match a file path or a name, for quick open.
//
// A character here is a user-perceived character (grapheme cluster, "\r\n" is
// one); positions count characters from 0. Characters compare after both sides
// are lowercased and brought to NFC, so canonically equal spellings match.
// Pure functions, safe on any thread.

// Ordered, greedy, case-insensitive subsequence match: each character of
// `query` (already lowercased, without white space) takes the first fit in
// `candidate` after the previous one, searching from character `start`, with
// no backtracking. Matches earn more in a run, inside the name part (from
// character `nameStart` on), on the name's first character, after a word
// separator and on a camel-case hump. Nothing when a character has no fit; an
// empty query scores 0.
std::optional<int> fuzzyScore(const QStringList& query, QStringView candidate, qsizetype start, qsizetype nameStart);

// The score of `path` for `query` as typed (lowercased here, white space
// dropped everywhere in it): the better of a match across the folders and one
// inside the file name alone, times 100, less the path's length in characters,
// so that among equal matches the shorter path wins. Nothing when neither
// matches; a query without letters scores 0.
std::optional<int> fuzzyPathScore(QStringView query, QStringView path);

// At most `limit` of `paths` that match `query`, best score first, equal scores
// in ascending code-point order of the path. A query of nothing but tabs and
// spaces keeps the first `limit` paths in their given order.
QStringList fuzzyRank(QStringView query, const QStringList& paths, qsizetype limit);
