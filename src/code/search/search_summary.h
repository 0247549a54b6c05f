#pragma once

#include <QString>

class CodeSearch;

// The texts and switches the search panel derives from the search.
namespace SearchSummary {

// The line under the fields: the problem, a word for an empty query or a
// running search, or the counts ("1,234 results in 12 files", with
// " — the first 5,000 only" when the search stopped at its limit).
QString summary(const CodeSearch& search);
// "Replace 3 matches in 2 files with “x”?"; "nothing" for an empty
// replacement.
QString confirmTitle(const CodeSearch& search);
// Some matches, no problem and no search running.
bool canReplaceAll(const CodeSearch& search);
// An include or exclude list with more than spaces and tabs in it.
bool filtersActive(const CodeSearch& search);

} // namespace SearchSummary
