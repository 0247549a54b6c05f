#pragma once

#include "code/search/search_match.h"
#include "code/search/search_options.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

// The one reading of a search's options as a pattern, and replacing what it
// finds. Patterns are ICU regular expressions, so ranges count UTF-16 code
// units; every function is pure and may run on any thread.
namespace TextSearch {

enum class Failure {
    // The query does not compile.
    badPattern,
    // The replacement names a group the pattern does not have.
    badTemplate,
    // Matching one line ran past `stepLimit`: a pattern that backtracks
    // without end must not hold a thread for ever.
    tooSlow,
};
QString message(Failure failure);

// The work ICU's matcher may do for one match, in its own steps (each on the
// order of a millisecond).
inline constexpr std::int32_t stepLimit = 2000;

// A compiled pattern; copies share it.
class Pattern {
public:
    struct Compiled;
    explicit Pattern(std::shared_ptr<const Compiled> compiled) : m_compiled(std::move(compiled)) {}
    const Compiled& compiled() const { return *m_compiled; }

private:
    std::shared_ptr<const Compiled> m_compiled;
};

// The pattern the options stand for: the query escaped unless `regex` is on,
// wrapped in word boundaries for `wholeWord`, case-insensitive unless
// `matchCase` is on.
std::expected<Pattern, Failure> makePattern(const SearchOptions& options);

// Whether a file whose bytes, not yet decoded, are `bytes` may hold a match:
// false only where its text cannot, so a search decodes only the files that
// pass.
bool mayMatch(const Pattern& pattern, QByteArrayView bytes);

// The path patterns of a comma-separated list of globs, in list order; blank
// globs and globs that do not compile are left out.
std::vector<Pattern> compileGlobs(const QString& list);

// One glob as a case-sensitive path pattern: "*" stays within a folder, "**"
// crosses folders, "?" is one character other than "/", classes keep a
// leading "!" as negation, a backslash makes the next character literal. A
// glob without "/" may start after any "/", one with "/" only at the start;
// it must end at the end of the path or before a "/", so a folder takes in
// everything under it. Nothing for a blank glob or one that does not compile.
std::optional<Pattern> globToRegex(QStringView glob);

// Whether one of `patterns` matches somewhere in `path`.
bool anyMatches(const std::vector<Pattern>& patterns, QStringView path);

// The matches of length one or more in `text`, at most `limit` of them, in
// order. Lines end at "\n" only, as in `replaceMatches`: the editor's texts
// hold line feeds alone, so a listed match is the one a replacement finds and
// the line an editor reveals.
std::expected<QList<SearchMatch>, Failure> findMatches(QStringView text, const Pattern& pattern, int limit);

// What a result list shows of `line` around the match at `range`: its
// indentation dropped, at most 40 units before the match and 120 after it,
// with "…" where the line was cut; `range` is the match within `text`.
struct Preview {
    QString text;
    TextRange range;
};
Preview matchPreview(QStringView line, TextRange range);

// `text` as a template that inserts it literally ("$" and "\" escaped).
QString escapedTemplate(const QString& text);

struct Replaced {
    QString text;
    int count = 0;
};

// Replaces, line by line (lines end at "\n" only), every match of length one
// or more by `templateText` expanded for it ("$0", "$1", …; "\" escapes);
// with `only`, just the match on its line with exactly its range. With no
// replacement the text comes back exactly as it was.
std::expected<Replaced, Failure> replaceMatches(const QString& text, const Pattern& pattern,
                                                const QString& templateText,
                                                const std::optional<SearchMatch>& only = std::nullopt);

} // namespace TextSearch
