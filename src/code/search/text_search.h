#pragma once

#include "code/search/search_match.h"
#include "code/search/search_options.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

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
