/*
 * Checks the values the forge layer works out by itself, with no client, server or token: branch
 * slugs, change bodies, suggested titles, changed files, CI states and merge messages. Inputs are
 * built in place or parsed from a short JSON text, and each result is compared whole. The tests
 * share no state, so they can run in any order. Several texts end up on GitHub, which is why
 * blanks and line breaks are compared exactly.
 */
#include "forge/changed_file.h"
#include "forge/commit_pipeline.h"
#include "forge/forge.h"
#include "forge/merge_message.h"
#include "forge/wire_reader.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(ForgeText, SlugsEachPartOfABranchPath)
{
    // Pieces are slugged one by one between slashes, and a piece with nothing left is dropped
    // together with its slash: "a/!!!/b" gives "a/b", and "/" gives an empty text.
    EXPECT_EQ(Forge::branchPathSlug(QStringLiteral("feature//New Thing/")), QStringLiteral("feature/new-thing"));
    EXPECT_EQ(Forge::branchPathSlug(QStringLiteral("a/!!!/b")), QStringLiteral("a/b"));
    EXPECT_EQ(Forge::branchPathSlug(QStringLiteral("/")), QString());
}

TEST(ForgeText, ClosesTheIssueUnderTheTrimmedDescriptionOnce)
{
    const QString issue = QStringLiteral("#12");
    EXPECT_EQ(Forge::changeBody(QStringLiteral("  Fix the header\n"), issue),
              QStringLiteral("Fix the header\n\nCloses #12"));
    EXPECT_EQ(Forge::changeBody(QStringLiteral(" \n\t "), issue), QStringLiteral("Closes #12"));
    // The description already closes the issue, so it comes back untouched, outer blanks included.
    // Trimming happens only where the closing line is added. An empty issue counts as no issue.
    const QString saying = QStringLiteral("  Work.\nCloses #12\n");
    EXPECT_EQ(Forge::changeBody(saying, issue), saying);
    EXPECT_EQ(Forge::changeBody(saying, QString()), saying);
    EXPECT_EQ(Forge::changeBody(saying, std::nullopt), saying);
}

TEST(ForgeText, SuggestsATitleFromTheSubjectOrTheBranchName)
{
    const auto title = [](const char* name, const char* subject) {
        return BranchSummary{.name = QString::fromUtf8(name), .subject = QString::fromUtf8(subject)}.suggestedTitle();
    };
    EXPECT_EQ(title("feature/add-login_page", ""), QStringLiteral("Add login page"));
    EXPECT_EQ(title("feature/add-login_page", "Add OAuth login"), QStringLiteral("Add OAuth login"));
    // With no usable last piece the branch name itself is the title. In the next case "ß" has the
    // two-letter capital "SS", so "ßig" grows to "SSig".
    EXPECT_EQ(title("/", ""), QStringLiteral("/"));
    EXPECT_EQ(title("fix/ßig", ""), QStringLiteral("SSig"));
}

std::optional<ChangedFile> changedFile(const char* json)
{
    // ChangedFile::read hands back a file even when a field was wrong; the reader remembers the
    // failure. The file may be used only after ok() has been asked.
    WireReader reader;
    const ChangedFile file = ChangedFile::read(reader, QJsonDocument::fromJson(json).object());
    return reader.ok() ? std::optional(file) : std::nullopt;
}

TEST(ChangedFile, ReadsGitHubsFileObjectAndRefusesOneWithoutItsCounts)
{
    const auto file = changedFile(R"({"sha":"3f2a","filename":"src/a.c","status":"modified","additions":2,
        "deletions":1,"changes":3,"patch":null,"blob_url":"https://github.com/o/r/blob/x/src/a.c","extra":[1]})");
    ASSERT_TRUE(file);
    // The id is the sha followed directly by the path, with no separator.
    EXPECT_EQ(file->id(), QStringLiteral("3f2asrc/a.c"));
    EXPECT_EQ(file->patch, std::nullopt);
    EXPECT_EQ(file->blobURL, QUrl(QStringLiteral("https://github.com/o/r/blob/x/src/a.c")));

    // Refused in turn: "changes" missing, "sha" null, and "additions" given as the text "2", which
    // is not converted to a number.
    EXPECT_FALSE(changedFile(R"({"sha":"3f2a","filename":"a","status":"added","additions":2,"deletions":1})"));
    EXPECT_FALSE(
        changedFile(R"({"sha":null,"filename":"a","status":"added","additions":2,"deletions":1,"changes":3})"));
    EXPECT_FALSE(
        changedFile(R"({"sha":"3","filename":"a","status":"added","additions":"2","deletions":1,"changes":3})"));

    ChangedFile other = *file;
    other.blobURL.reset();
    EXPECT_NE(other, *file);
}

TEST(ChangedFile, ShowsThePatchElseTheCountsElseNothing)
{
    const auto availability = [](std::optional<QString> patch, qint64 additions, qint64 deletions) {
        return ChangedFile{.additions = additions, .deletions = deletions, .patch = std::move(patch)}.availability();
    };
    const QString hunk = QStringLiteral("@@ -1 +1 @@\n-a\n+b");
    EXPECT_EQ(availability(hunk, 0, 0), ChangedFile::Availability(ChangedFile::Patch{hunk}));
    // A present but empty patch counts as no patch, so the counts decide: 3 added lines mean too
    // large, while 0 and 0 mean no textual diff.
    EXPECT_EQ(availability(QString(), 3, 0), ChangedFile::Availability(ChangedFile::TooLarge{3, 0}));
    EXPECT_EQ(availability(std::nullopt, 812, 40), ChangedFile::Availability(ChangedFile::TooLarge{812, 40}));
    EXPECT_EQ(availability(std::nullopt, 0, 7), ChangedFile::Availability(ChangedFile::TooLarge{0, 7}));
    EXPECT_EQ(availability(std::nullopt, 0, 0), ChangedFile::Availability(ChangedFile::NoTextualDiff{}));
    EXPECT_EQ(availability(QString(), 0, 0), ChangedFile::Availability(ChangedFile::NoTextualDiff{}));
}

TEST(CIState, ReadsGitHubsWordsForRunsStatusesAndDeployments)
{
    const auto word = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    // The status is judged before the conclusion: without a status the run is waiting, even beside
    // SUCCESS. A completed run with no conclusion has failed.
    EXPECT_EQ(ciStateOfCheckRun(std::nullopt, word("SUCCESS")), CIState::waiting);
    EXPECT_EQ(ciStateOfCheckRun(word("COMPLETED"), std::nullopt), CIState::failed);
    EXPECT_EQ(ciStateOfCheckRun(word("COMPLETED"), word("SUCCESS")), CIState::passed);
    EXPECT_EQ(ciStateOfCheckRun(word("COMPLETED"), word("STALE")), CIState::skipped);
    // Words match in capitals only, so a completed run with "success" falls to failed.
    EXPECT_EQ(ciStateOfCheckRun(word("COMPLETED"), word("success")), CIState::failed);
    EXPECT_EQ(ciStateOfCheckRun(word("IN_PROGRESS"), std::nullopt), CIState::running);
    EXPECT_EQ(ciStateOfCheckRun(word("QUEUED"), std::nullopt), CIState::waiting);

    EXPECT_EQ(ciStateOfStatus(word("SUCCESS")), CIState::passed);
    EXPECT_EQ(ciStateOfStatus(word("ERROR")), CIState::failed);
    EXPECT_EQ(ciStateOfStatus(word("PENDING")), CIState::running);
    EXPECT_EQ(ciStateOfStatus(std::nullopt), CIState::running);

    // The latest status outranks the deployment's own state, which is read when there is no
    // status.
    EXPECT_EQ(ciStateOfDeployment(word("INACTIVE"), word("ACTIVE")), CIState::skipped);
    EXPECT_EQ(ciStateOfDeployment(std::nullopt, word("ACTIVE")), CIState::passed);
    EXPECT_EQ(ciStateOfDeployment(std::nullopt, std::nullopt), CIState::waiting);
    EXPECT_EQ(ciStateOfDeployment(word("IN_PROGRESS"), std::nullopt), CIState::running);
    EXPECT_EQ(ciStateOfDeployment(word("QUEUED"), std::nullopt), CIState::waiting);
}

TEST(MergeMessage, WritesTheTrailerAndTheBodyOfEachMergeMethod)
{
    MergeMessage message{
        .title = QStringLiteral("Fix login"),
        .description = QStringLiteral(" \n "),
        .number = 12,
        .head = QStringLiteral("fix/login"),
        .base = QStringLiteral("main"),
        .read = {.reader = QStringLiteral("ana"), .oid = QStringLiteral("3f2c1e0"), .read = 7, .total = 9},
    };
    const QString trailer = QStringLiteral("Read-By: ana via Tavrin\nRead-At: 3f2c1e0\nRead-Files: 7/9");
    EXPECT_EQ(message.trailer(), trailer);
    // A description of blanks adds nothing, so a squash body is the trailer alone and a merge body
    // starts with the title. Rebase has no body at all.
    EXPECT_EQ(message.body(MergeMethod::squash), trailer);
    EXPECT_EQ(message.body(MergeMethod::merge), QStringLiteral("Fix login\n\n") + trailer);
    EXPECT_EQ(message.body(MergeMethod::rebase), std::nullopt);

    message.description = QStringLiteral("\n  Makes login work.  \n");
    // A carried count adds a fourth trailer line, which speaks of "an earlier commit" until
    // carriedFrom names one.
    message.read.carried = 2;
    const QString carried = trailer + QStringLiteral("\nRead-Carried: 2, unchanged since an earlier commit");
    EXPECT_EQ(message.body(MergeMethod::squash), QStringLiteral("Makes login work.\n\n") + carried);
    message.read.carriedFrom = QStringLiteral("9ab41d2");
    EXPECT_TRUE(message.trailer().endsWith(QStringLiteral("Read-Carried: 2, unchanged since 9ab41d2")));
}

} // namespace
