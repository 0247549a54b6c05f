#include "git/git_command.h"

#include "git_fixture.h"
#include "source_control_environment.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CondenseCase {
    std::string name;
    std::optional<Tools::Output> output;
    GitCommand::Result expected;
};

class GitCommandResult : public testing::TestWithParam<CondenseCase> {};

TEST_P(GitCommandResult, CondensesARunIntoOneMessage)
{
    EXPECT_EQ(GitCommand::result(GetParam().output), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GitCommandResult,
    testing::Values(
        CondenseCase{"TimeOut", std::nullopt, GitCommand::Result::failure(u"git took too long and was stopped."_s)},
        CondenseCase{"SuccessIgnoresStandardError", Tools::Output{.stderr = u"warning: something\n"_s, .status = 0},
                     GitCommand::Result::success()},
        CondenseCase{"OnlyHintsAndBlankLinesGiveTheStatus",
                     Tools::Output{.stderr = u"hint: one\n\n  hint: two\n\t\n"_s, .status = 1},
                     GitCommand::Result::failure(u"git stopped with status 1."_s)},
        CondenseCase{"SpacesOnlyStandardErrorIsStillUsed",
                     Tools::Output{.stdout = u"from stdout"_s, .stderr = u"   "_s, .status = 128},
                     GitCommand::Result::failure(u"git stopped with status 128."_s)},
        CondenseCase{"EmptyStandardErrorFallsBackToStandardOutput",
                     Tools::Output{.stdout = u"nothing to commit\n"_s, .status = 1},
                     GitCommand::Result::failure(u"nothing to commit"_s)},
        CondenseCase{"LastThreeTrimmedLinesJoined",
                     Tools::Output{.stderr = u"one\ntwo\n\tthree \nhint: skip\nfour\n  five\n"_s, .status = 1},
                     GitCommand::Result::failure(u"three four five"_s)}),
    CaseName());

TEST(GitCommandRun, RunsGitInTheCheckoutFolder)
{
    SourceControlEnvironment environment;
    GitFixture fixture;
    fixture.init(u"repo"_s);
    const auto output = GitCommand::run({u"rev-parse"_s, u"--show-toplevel"_s}, fixture.path(u"repo"_s), 30);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0);
    EXPECT_EQ(output->stdout.trimmed(), fixture.path(u"repo"_s));
}

TEST(GitCommandRun, KeepsGitFromWaitingForAnEditor)
{
    SourceControlEnvironment environment;
    GitFixture fixture;
    fixture.init(u"repo"_s);
    fixture.commit(u"repo"_s, u"first"_s);
    // Without GIT_EDITOR=true this would open an editor and wait until stopped.
    const auto output = GitCommand::run({u"commit"_s, u"--amend"_s, u"--allow-empty"_s}, fixture.path(u"repo"_s), 30);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->status, 0) << output->stderr.toStdString();
}

TEST(GitCommandRun, AFailureOutsideARepositoryIsCondensedFromGitsError)
{
    SourceControlEnvironment environment;
    GitFixture fixture;
    const auto result = GitCommand::result(GitCommand::run({u"status"_s}, fixture.root(), 30));
    EXPECT_FALSE(result.succeeded);
    ASSERT_TRUE(result.message);
    EXPECT_TRUE(result.message->contains(u"not a git repository"_s)) << result.message->toStdString();
}

TEST(GitCommandRun, AMissingCheckoutFolderIsGitsOwnError)
{
    SourceControlEnvironment environment;
    GitFixture fixture;
    const auto output = GitCommand::run({u"status"_s}, fixture.path(u"absent"_s), 30);
    ASSERT_TRUE(output);
    EXPECT_NE(output->status, 0);
    EXPECT_TRUE(output->stderr.contains(u"absent"_s)) << output->stderr.toStdString();
}

} // namespace
