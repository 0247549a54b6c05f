/*
 * Checks the one-line text that SyntaxIssue::summary makes from a list of findings. For each table
 * row the test builds a list with the given numbers of warnings and errors, then compares the
 * whole text.
 */
#include "text/syntax_issue.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct SummaryCase {
    std::string name;
    int errors;
    int warnings;
    SyntaxIssue::Source source;
    QString summary;
    // Findings left out of the list.
    qsizetype more = 0;
};

using Source = SyntaxIssue::Source;

class SyntaxIssueSummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(SyntaxIssueSummary, CountsErrorsAndWarnings)
{
    const SummaryCase& row = GetParam();
    QList<SyntaxIssue> issues;
    // Warnings first, so the count does not lean on the order of the list.
    for (int i = 0; i < row.warnings; ++i)
        issues.append({.line = i + 1, .message = QStringLiteral("w"), .severity = SyntaxIssue::Severity::warning});
    // No severity is given, so these count as errors through the struct's default. Line numbers
    // start at 1 again: a warning and an error may share a line, and both must be counted.
    for (int i = 0; i < row.errors; ++i)
        issues.append({.line = i + 1, .message = QStringLiteral("e")});
    EXPECT_EQ(SyntaxIssue::summary(issues, row.source, row.more), row.summary);
}

// A count of zero drops its part, and a count of one takes the singular. The source changes the
// word for errors alone: "2 errors" from the language server, "3 syntax errors" from the syntax
// check.
INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxIssueSummary,
    testing::Values(SummaryCase{"Nothing", 0, 0, Source::syntaxCheck, ""},
                    SummaryCase{"OneSyntaxError", 1, 0, Source::syntaxCheck, "1 syntax error"},
                    SummaryCase{"ThreeSyntaxErrors", 3, 0, Source::syntaxCheck, "3 syntax errors"},
                    SummaryCase{"ServerErrorsAndAWarning", 2, 1, Source::languageServer, "2 errors, 1 warning"},
                    SummaryCase{"OneServerError", 1, 0, Source::languageServer, "1 error"},
                    SummaryCase{"WarningsAlone", 0, 3, Source::syntaxCheck, "3 warnings"},
                    SummaryCase{"TwelveAndTwo", 12, 2, Source::syntaxCheck, "12 syntax errors, 2 warnings"},
                    SummaryCase{"MoreLeftOut", 2, 1, Source::languageServer, "2 errors, 1 warning, +290000 more",
                                290000}),
    CaseName());

} // namespace
