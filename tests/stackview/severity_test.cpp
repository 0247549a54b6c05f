/*
 * Checks how a ProjectRollup turns into the bar's label and segment widths and into the summary's
 * form and items. A table of rollups runs through one parameterised test, and a separate test
 * covers a project without a repository and a very narrow bar. The functions are called directly,
 * so no widget is built.
 */
#include "stack/stack_color.h"
#include "stackview/severity_bar.h"
#include "stackview/severity_summary.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SeverityCase {
    const char* name;
    ProjectRollup rollup;
    QString label;
    QList<double> widths; // in a bar 100 wide
    SeveritySummary::Form form;
    QStringList items;    // figure and words
};

QStringList severityItems(const SeveritySummary::Content& content)
{
    QStringList items;
    for (const SeveritySummary::Item& item : content.items)
        items.append(item.figure + u" "_s + item.words);
    return items;
}

class SeverityTest : public testing::TestWithParam<SeverityCase> {};

} // namespace

TEST_P(SeverityTest, SaysAndDrawsTheRollup)
{
    const SeverityCase& c = GetParam();
    EXPECT_EQ(SeverityBar::label(c.rollup), c.label);
    EXPECT_EQ(SeverityBar::widths(c.rollup, 100), c.widths);
    // With a repository, "to check" is what is behind but neither ready nor blocked: 1 major + 1
    // minor + 1 patch - 1 ready - 1 blocked = 1.
    const SeveritySummary::Content content = SeveritySummary::content(c.rollup, SeveritySummary::RepoBacked::yes, Qt::white);
    EXPECT_EQ(content.form, c.form);
    EXPECT_EQ(severityItems(content), c.items);
}

// Segments are 2 apart: five equal ones in 100 get (100 - 4 * 2) / 5 = 18.4 each, two get 49.
// Skipped packages take no segment and stay out of the tracked count.
INSTANTIATE_TEST_SUITE_P(
    Rollups, SeverityTest,
    testing::Values(
        SeverityCase{"zeros", {}, u"Nothing tracked"_s, {}, SeveritySummary::Form::counts, {u"Nothing outstanding"_s}},
        SeverityCase{"allCurrent", {.current = 3}, u"3 tracked"_s, {100}, SeveritySummary::Form::everythingCurrent, {}},
        SeverityCase{"skippedOnly", {.current = 2, .skipped = 1}, u"2 tracked · 1 skipped"_s, {100},
                     SeveritySummary::Form::counts, {u"Nothing outstanding"_s, u"1 skipped"_s}},
        SeverityCase{"onePending", {.pending = 1}, u"1 tracked · 1 still being checked"_s, {100},
                     SeveritySummary::Form::checking, {u"1 package checking…"_s}},
        SeverityCase{"behindAndPending",
                     {.major = 1, .minor = 1, .patch = 1, .current = 1, .pending = 1, .ready = 1, .blocked = 1},
                     u"5 tracked · 1 major · 1 minor · 1 patch · 1 with a clear upgrade · 1 blocked · 1 still being checked"_s,
                     {18.4, 18.4, 18.4, 18.4, 18.4}, SeveritySummary::Form::counts,
                     {u"1 ready"_s, u"1 blocked"_s, u"1 to check"_s, u"1 checking…"_s}},
        SeverityCase{"narrow", {.major = 1, .current = 1}, u"2 tracked · 1 major"_s, {49, 49},
                     SeveritySummary::Form::counts, {u"1 to check"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeveritySummaryTest, UnjudgedPackagesOfAProjectWithoutARepositoryAreBehind)
{
    const ProjectRollup rollup{.patch = 3};
    EXPECT_EQ(severityItems(SeveritySummary::content(rollup, SeveritySummary::RepoBacked::no, Qt::white)),
              QStringList{u"3 behind"_s});
    // The gap of 2 is wider than the whole bar, so the widths stop at 0 instead of going negative.
    EXPECT_EQ(SeverityBar::widths(ProjectRollup{.major = 1, .current = 1}, 1), (QList<double>{0, 0}));
}
