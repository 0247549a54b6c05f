/*
 * Checks how GitRepository::open turns a folder into a git directory, a common directory and a
 * work tree, or into an error whose exact text is compared. The discovery tests start from a fresh
 * GitFixture, lay out folders with git itself or with a hand-written .git file, and then open
 * them. In the two parameterised suites a row's arrange function builds a broken checkout named
 * "feature" and returns the path the message has to name; git status then runs on the same folder
 * to show that git refuses it too. The final test needs no repository and checks only the wording
 * of GitError.
 */
#include "git/git_repository.h"
#include "git/working_tree_scanner.h"

#include "support/git_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace {

// Gives an empty string when the open succeeded, so comparing the result with an expected message
// also fails if a folder was wrongly accepted.
QString errorMessage(const std::expected<std::unique_ptr<GitRepository>, GitError>& opened)
{
    return opened ? QString() : opened.error().message();
}

TEST(GitRepositoryDiscovery, PlainCheckoutHasOneGitDirectory)
{
    GitFixture fixture;
    fixture.init(QStringLiteral("main"));
    // The path takes a detour through "./sub/..", yet the paths expected below hold no trace of
    // it.
    const auto repo = GitRepository::open(fixture.path(QStringLiteral("main/./sub/..")));
    ASSERT_TRUE(repo) << errorMessage(repo).toStdString();
    const QString expected = fixture.path(QStringLiteral("main/.git"));
    EXPECT_EQ((*repo)->gitDir(), expected);
    EXPECT_EQ((*repo)->commonDir(), expected);
    EXPECT_EQ((*repo)->workTree(), fixture.path(QStringLiteral("main")));
}

TEST(GitRepositoryDiscovery, LinkedWorktreeWithRelativeGitDir)
{
    GitFixture fixture;
    fixture.init(QStringLiteral("main"));
    // The worktree's new branch needs a commit to start at, so this has to come before "worktree
    // add".
    fixture.commit(QStringLiteral("main"));
    fixture.git(QStringLiteral("main"),
                {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("--quiet"), QStringLiteral("-b"),
                 QStringLiteral("feature"), QStringLiteral("../feature")});
    // git writes an absolute path; the relative form must resolve the same way.
    fixture.write(QStringLiteral("feature/.git"), "gitdir: ../main/.git/worktrees/feature\n");

    const auto repo = GitRepository::open(fixture.path(QStringLiteral("feature")));
    ASSERT_TRUE(repo) << errorMessage(repo).toStdString();
    // The relative path counts from the folder holding the .git file, not from the process's
    // current folder: feature/../main/.git/worktrees/feature becomes main/.git/worktrees/feature.
    EXPECT_EQ((*repo)->gitDir(), fixture.path(QStringLiteral("main/.git/worktrees/feature")));
    // The common directory differs from the git directory here. git leaves a commondir file
    // holding "../.." in the worktree's folder, and main/.git/worktrees/feature/../.. is
    // main/.git.
    EXPECT_EQ((*repo)->commonDir(), fixture.path(QStringLiteral("main/.git")));
    // Both sides are made canonical because git may print the path with symbolic links resolved,
    // as when the temporary folder is itself reached through one.
    EXPECT_EQ(
        QDir((*repo)->commonDir()).canonicalPath(),
        QDir(fixture.git(QStringLiteral("feature"), {QStringLiteral("rev-parse"), QStringLiteral("--git-common-dir")}))
            .canonicalPath());
}

TEST(GitRepositoryDiscovery, GitDirLineNeedNotBeFirst)
{
    GitFixture fixture;
    fixture.init(QStringLiteral("main"));
    // Before the gitdir line come an empty line, a note and a line of blanks, which have to be
    // passed over. The tab after the colon and the blank before the line end must not become part
    // of the path.
    fixture.write(QStringLiteral("other/.git"),
                  "\n# a note\n  \ngitdir:\t" + fixture.path(QStringLiteral("main/.git")).toUtf8() + " \n");
    const auto repo = GitRepository::open(fixture.path(QStringLiteral("other")));
    ASSERT_TRUE(repo) << errorMessage(repo).toStdString();
    EXPECT_EQ((*repo)->gitDir(), fixture.path(QStringLiteral("main/.git")));
}

TEST(GitRepositoryDiscovery, FoldersThatAreNotRepositories)
{
    GitFixture fixture;
    ASSERT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("site"))));
    // This folder has no .git at all. The message names just the last part of the path, not the
    // whole of it.
    EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("site")))),
              QStringLiteral("site is not a git repository."));

    // Here .git exists but has no gitdir line, which is expected to read the same as having no
    // .git.
    fixture.write(QStringLiteral("noline/.git"), "worktree: elsewhere\n");
    EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("noline")))),
              QStringLiteral("noline is not a git repository."));

    // A subfolder of a checkout is not searched upwards from.
    fixture.init(QStringLiteral("main"));
    ASSERT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("main/src"))));
    EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("main/src")))),
              QStringLiteral("src is not a git repository."));
}

// Its 64-digit ids would read as none: no commits, every file added.
TEST(GitRepositoryDiscovery, ARepositoryWithSHA256IdsIsSaidToBeUnreadable)
{
    GitFixture fixture;
    // Runs in the fixture's root because "init" creates the folder "sha" itself, with the object
    // format that has to be chosen at creation.
    fixture.git(fixture.root(), {QStringLiteral("init"), QStringLiteral("--quiet"),
                                 QStringLiteral("--object-format=sha256"), QStringLiteral("sha")});
    fixture.write(QStringLiteral("sha/a.txt"), "a\n");
    fixture.commit(QStringLiteral("sha"));
    EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("sha")))),
              QStringLiteral("This repository uses SHA-256 object ids, which Tavrin cannot read yet."));
    // An explicit SHA-1 is the usual repository.
    fixture.init(QStringLiteral("one"));
    // Setting the key must not be enough to refuse a repository: its value decides, and sha1 is
    // accepted.
    fixture.git(QStringLiteral("one"),
                {QStringLiteral("config"), QStringLiteral("extensions.objectFormat"), QStringLiteral("sha1")});
    EXPECT_TRUE(GitRepository::open(fixture.path(QStringLiteral("one"))).has_value());
}

TEST(GitRepositoryDiscovery, UnreadableWorktreeHeadAsksForTheMainRepository)
{
    GitFixture fixture;
    const QString admin = fixture.path(QStringLiteral("main/.git/worktrees/feature"));
    // HEAD is the one file this test puts in the worktree's folder. There is no commondir file,
    // and the open below must still succeed.
    fixture.write(QStringLiteral("main/.git/worktrees/feature/HEAD"), "ref: refs/heads/feature\n");
    fixture.write(QStringLiteral("feature/.git"), "gitdir: " + admin.toUtf8() + "\n");
    // Opening works while the permissions are intact, so the failures that follow come from the
    // permissions alone.
    ASSERT_TRUE(GitRepository::open(fixture.path(QStringLiteral("feature"))));
    // Root reads every file.
    if (::geteuid() != 0) {
        const QString expected = QStringLiteral("This folder is a worktree of another repository. Add the repository "
                                                "it belongs to instead — its git directory is ") +
                                 admin + u'.';
        // Leaves HEAD in place but unreadable. That must not be reported as a missing HEAD, which
        // has a message of its own in DamagedGitDir.
        ASSERT_TRUE(QFile::setPermissions(admin + QStringLiteral("/HEAD"), QFileDevice::WriteOwner));
        EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("feature")))), expected);
        // A folder that cannot be looked into is out of reach the same way.
        ASSERT_TRUE(QFile::setPermissions(admin, QFileDevice::WriteOwner));
        EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("feature")))), expected);
        // Gives back the right to list and enter the folder, without which its contents could not
        // be deleted afterwards.
        ASSERT_TRUE(
            QFile::setPermissions(admin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
}

// A repository "main" with a linked worktree "feature".
void addFeatureWorktree(const GitFixture& fixture)
{
    fixture.init(QStringLiteral("main"));
    fixture.commit(QStringLiteral("main"));
    // Without -b, git names the new branch after the last part of the path, so both folder and
    // branch are "feature".
    fixture.git(QStringLiteral("main"), {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("--quiet"),
                                         QStringLiteral("../feature")});
}

// A git directory that lacks what git needs is no repository to git, which
// refuses it; read as a fresh one, every file would show as added.
struct DamagedGitDirRow {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores, and
    // must differ between rows.
    const char* name;
    // Makes the checkout "feature" and returns the path it lacks.
    std::function<QString(const GitFixture&)> arrange;
};

const DamagedGitDirRow damagedGitDirRows[] = {
    {"HeadRemoved",
     [](const GitFixture& fixture) {
         fixture.init(QStringLiteral("feature"));
         fixture.write(QStringLiteral("feature/a.txt"), "a\n");
         fixture.commit(QStringLiteral("feature"));
         // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
         // function that returns one.
         EXPECT_TRUE(QFile::remove(fixture.path(QStringLiteral("feature/.git/HEAD"))));
         return fixture.path(QStringLiteral("feature/.git/HEAD"));
     }},
    {"WorktreeWhoseCommonDirIsMissing",
     [](const GitFixture& fixture) {
         addFeatureWorktree(fixture);
         // The path counts from the folder holding commondir: three steps up from
         // main/.git/worktrees/feature is main, which gives main/gone. The path reported is that
         // folder itself, not a file inside it.
         fixture.write(QStringLiteral("main/.git/worktrees/feature/commondir"), "../../../gone\n");
         return fixture.path(QStringLiteral("main/gone"));
     }},
    {"GitFileNamingAPlainFile",
     [](const GitFixture& fixture) {
         fixture.write(QStringLiteral("plain"), "a file\n");
         // The named path exists but is a file, so the complaint is about the HEAD it cannot
         // contain. Compare GitFileNamingAFileAsItsFolder, where the named path itself does not
         // exist.
         fixture.write(QStringLiteral("feature/.git"), "gitdir: ../plain\n");
         return fixture.path(QStringLiteral("plain/HEAD"));
     }},
    {"GitFileNamingAnEmptyFolder",
     [](const GitFixture& fixture) {
         EXPECT_TRUE(QDir().mkpath(fixture.path(QStringLiteral("empty"))));
         fixture.write(QStringLiteral("feature/.git"), "gitdir: ../empty\n");
         return fixture.path(QStringLiteral("empty/HEAD"));
     }},
    {"WorktreeFolderWithoutHead",
     [](const GitFixture& fixture) {
         addFeatureWorktree(fixture);
         // The main repository keeps its own HEAD, which must not stand in for the worktree's.
         EXPECT_TRUE(QFile::remove(fixture.path(QStringLiteral("main/.git/worktrees/feature/HEAD"))));
         return fixture.path(QStringLiteral("main/.git/worktrees/feature/HEAD"));
     }},
};

class DamagedGitDir : public testing::TestWithParam<DamagedGitDirRow> {};

TEST_P(DamagedGitDir, IsRefusedSayingWhatIsMissing)
{
    GitFixture fixture;
    // Has to run first, as it creates the "feature" folder that git and the open below work on.
    const QString missing = GetParam().arrange(fixture);
    const GitFixture::Output git =
        fixture.run(QStringLiteral("feature"), {QStringLiteral("status"), QStringLiteral("--porcelain")});
    EXPECT_NE(git.status, 0);
    EXPECT_TRUE(git.stderr.startsWith(QStringLiteral("fatal: not a git repository"))) << git.stderr.toStdString();
    const QString said = QStringLiteral("This folder is not a git repository: ") + missing + QStringLiteral(" is missing.");
    EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("feature")))), said);
    // The scan of the checkout says so too, instead of listing every file as added.
    const auto scanned = WorkingTreeScanner(fixture.path(QStringLiteral("feature"))).scan(CodeBase::lastCommit());
    // Stops the test here if the scan succeeded, because error() may not be called on a result
    // that holds a value.
    ASSERT_FALSE(scanned);
    EXPECT_EQ(scanned.error().message(), said);
}

INSTANTIATE_TEST_SUITE_P(GitRepositoryDiscovery, DamagedGitDir, testing::ValuesIn(damagedGitDirRows),
                         [](const testing::TestParamInfo<DamagedGitDirRow>& info) { return info.param.name; });

// A ".git" file whose git directory is not there: git says the folder it
// names is no repository; ours says that folder is gone, since adding another
// repository would not help.
struct GoneGitDirRow {
    const char* name;
    // Makes the checkout "feature" and gives the git directory its ".git"
    // file names.
    std::function<QString(const GitFixture&)> arrange;
};

const GoneGitDirRow goneGitDirRows[] = {
    {"WorktreeWhoseMainRepositoryIsGone",
     [](const GitFixture& fixture) {
         addFeatureWorktree(fixture);
         // The worktree's folder lies beside main, not in it, so it survives with a .git file that
         // points into the removed repository.
         EXPECT_TRUE(QDir(fixture.path(QStringLiteral("main"))).removeRecursively());
         return fixture.path(QStringLiteral("main/.git/worktrees/feature"));
     }},
    {"GitFileNamingAMissingFolder",
     [](const GitFixture& fixture) {
         fixture.write(QStringLiteral("feature/.git"), "gitdir: ../elsewhere/.git\n");
         return fixture.path(QStringLiteral("elsewhere/.git"));
     }},
    {"GitFileNamingAFileAsItsFolder",
     [](const GitFixture& fixture) {
         fixture.write(QStringLiteral("plain"), "a file\n");
         // Looking up a name below a plain file fails with a different system error than a missing
         // folder does, yet it has to count as gone all the same.
         fixture.write(QStringLiteral("feature/.git"), "gitdir: ../plain/.git\n");
         return fixture.path(QStringLiteral("plain/.git"));
     }},
};

class GoneGitDir : public testing::TestWithParam<GoneGitDirRow> {};

TEST_P(GoneGitDir, IsSaidToBeGone)
{
    GitFixture fixture;
    const QString gitDir = GetParam().arrange(fixture);
    const GitFixture::Output git =
        fixture.run(QStringLiteral("feature"), {QStringLiteral("status"), QStringLiteral("--porcelain")});
    EXPECT_NE(git.status, 0);
    const QString said = QStringLiteral("fatal: not a git repository: ");
    // The prefix must be there before its length is cut off below, so a mismatch ends the test.
    ASSERT_TRUE(git.stderr.startsWith(said)) << git.stderr.toStdString();
    // git may print the path with its relative steps left in, such as feature/../elsewhere/.git,
    // and ends it with a newline. Trimming and cleaning reduce that to the form arrange returns,
    // elsewhere/.git under the fixture's root.
    EXPECT_EQ(QDir::cleanPath(git.stderr.sliced(said.size()).trimmed()), gitDir);
    EXPECT_EQ(errorMessage(GitRepository::open(fixture.path(QStringLiteral("feature")))),
              QStringLiteral("This folder's .git file points at a git folder that is gone: ") + gitDir + u'.');
}

INSTANTIATE_TEST_SUITE_P(GitRepositoryDiscovery, GoneGitDir, testing::ValuesIn(goneGitDirRows),
                         [](const testing::TestParamInfo<GoneGitDirRow>& info) { return info.param.name; });

TEST(GitError, MessagesAreFullSentences)
{
    // The id is the SHA-1 git gives a blob of these five bytes with no newline, cut to its first
    // seven digits.
    EXPECT_EQ(GitError::missingObject(ObjectID::forBlob("hello")).message(),
              QStringLiteral("Object b6fc4c6 is not in this repository."));
    EXPECT_EQ(GitError::corrupt(QStringLiteral("inflate")).message(),
              QStringLiteral("Could not read the repository: inflate."));
    // The name is put into the sentence as given, so the message starts with a small letter when
    // the name does.
    EXPECT_EQ(GitError::unresolved(QStringLiteral("feature")).message(),
              QStringLiteral("feature does not name a commit here."));
}

} // namespace
