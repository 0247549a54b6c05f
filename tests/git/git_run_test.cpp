/*
 * Pins down two string rules through Google Test: how the text git prints on a failure is
 * shortened for display, and which names count as valid branch names. Both are checked with tables
 * whose rows become separate tests, comparing a static function's result with the expected value
 * in the row. A last test runs the installed git on a handful of names, so the branch rule is also
 * held against git's own answer and not just against the table.
 */
#include "git/git_branches.h"
#include "git/git_command.h"
#include "git/git_ref_name.h"
#include "git/git_worktrees.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct FailureCase {
    // Becomes part of the test's name, so it must be unique within the table and use only letters,
    // digits and underscores.
    const char* name;
    QString stderrText;
    QString expected;
};

class GitFailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GitFailureTextTest, KeepsTheLastThreeLinesWithoutHints)
{
    EXPECT_EQ(GitWorktrees::failureText(GetParam().stderrText, QStringLiteral("fallback.")), GetParam().expected);
}

// Lines are joined with one space and keep their own indentation: "error: x" and "  hint: kept"
// give three spaces between them. Only a line that starts with "hint:" in its first column is
// dropped, and the fallback appears once nothing but hints and blanks is left.
INSTANTIATE_TEST_SUITE_P(Cases, GitFailureTextTest,
                         ::testing::Values(FailureCase{"onlyHintsAndBlanks", QStringLiteral("hint: a\n\nhint: b\n\n"),
                                                       QStringLiteral("fallback.")},
                                           FailureCase{"fiveLines", QStringLiteral("one\ntwo\nthree\nfour\nfive\n"),
                                                       QStringLiteral("three four five")},
                                           FailureCase{"indentedHintStays",
                                                       QStringLiteral("error: x\n  hint: kept\nhint: dropped\n"),
                                                       QStringLiteral("error: x   hint: kept")},
                                           FailureCase{"empty", QString(), QStringLiteral("fallback.")}),
                         [](const auto& info) { return info.param.name; });

struct BranchNameCase {
    const char* name;
    QString branch;
    bool valid;
};

class GitRefNameTest : public ::testing::TestWithParam<BranchNameCase> {};

TEST_P(GitRefNameTest, FollowsGitsBranchNameRules)
{
    EXPECT_EQ(GitRefName::isValidBranch(GetParam().branch), GetParam().valid);
}

// The refused rows each break one rule, so a failing row points at the rule that changed. Some
// apply to every part between slashes, not just to the whole name: "a/.b" and "a.lock/b" are
// refused for one part alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, GitRefNameTest,
    ::testing::Values(
        BranchNameCase{"plain", QStringLiteral("main"), true},
        BranchNameCase{"nested", QStringLiteral("feature/a/b"), true},
        BranchNameCase{"unicode", QStringLiteral("fix-\u00e9t\u00e9"), true}, BranchNameCase{"empty", QString(), false},
        BranchNameCase{"leadingDash", QStringLiteral("-f"), false},
        BranchNameCase{"optionLike", QStringLiteral("--upload-pack=touch"), false},
        BranchNameCase{"head", QStringLiteral("HEAD"), false}, BranchNameCase{"at", QStringLiteral("@"), false},
        BranchNameCase{"twoDots", QStringLiteral("a..b"), false},
        BranchNameCase{"atBrace", QStringLiteral("a@{1}"), false},
        BranchNameCase{"leadingDotComponent", QStringLiteral("a/.b"), false},
        BranchNameCase{"lockComponent", QStringLiteral("a.lock/b"), false},
        BranchNameCase{"trailingLock", QStringLiteral("a.lock"), false},
        BranchNameCase{"trailingDot", QStringLiteral("a."), false},
        BranchNameCase{"trailingSlash", QStringLiteral("a/"), false},
        BranchNameCase{"leadingSlash", QStringLiteral("/a"), false},
        BranchNameCase{"doubleSlash", QStringLiteral("a//b"), false},
        BranchNameCase{"space", QStringLiteral("a b"), false}, BranchNameCase{"newline", QStringLiteral("a\nb"), false},
        BranchNameCase{"delete", QStringLiteral("a\x7f"), false}, BranchNameCase{"tilde", QStringLiteral("a~1"), false},
        BranchNameCase{"caret", QStringLiteral("a^"), false}, BranchNameCase{"colon", QStringLiteral("a:b"), false},
        BranchNameCase{"question", QStringLiteral("a?"), false}, BranchNameCase{"star", QStringLiteral("a*"), false},
        BranchNameCase{"bracket", QStringLiteral("a[b"), false},
        BranchNameCase{"backslash", QStringLiteral("a\\b"), false}),
    [](const auto& info) { return info.param.name; });

TEST(GitRefNameTest, AgreesWithGitCheckRefFormat)
{
    const auto git = GitCommand::locate();
    ASSERT_TRUE(git);
    for (const QString& name :
         {QStringLiteral("main"), QStringLiteral("-x"), QStringLiteral("a..b"), QStringLiteral("a/.b"),
          QStringLiteral("x.lock"), QStringLiteral("a@{u}"), QStringLiteral("a b"), QStringLiteral("feature/ok-1")}) {
        // A refused name makes git exit with a non-zero status, which is a normal answer here. It
        // still has to yield an output, so the assertion below fails only when the command gave no
        // result at all, for which no comparison would mean anything.
        const auto output = Tools::run(
            *git, {.arguments = {QStringLiteral("check-ref-format"), QStringLiteral("--branch"), name}, .limit = 10s});
        ASSERT_TRUE(output);
        EXPECT_EQ(GitRefName::isValidBranch(name), output->status == 0) << name.toStdString();
    }
}

} // namespace
