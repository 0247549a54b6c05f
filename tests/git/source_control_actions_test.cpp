/*
 * Runs SourceControl's git actions on real repositories and checks them through file contents,
 * readStatus and git's own output. Before each test the fixture makes a repository with one
 * commit; tests of merging, pulling and rebasing add a clone that has diverged from it. An action
 * hands back a result with a success flag and an optional message, so failures are checked by
 * their wording as well as by what was left untouched. The parameterised suite near the end puts
 * merge, rebase, cherry-pick and revert through the same abort and continue steps.
 */
#include "git/source_control.h"

#include "platform/file_name_bytes.h"
#include "source_control_environment.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Case = GitChange::Kind::Case;

// Builds a change from a path and a kind, leaving the optional middle field empty. It serves both
// as input to discard and as an expected value to compare with a status entry.
GitChange actionChange(const QString& path, Case kind)
{
    return {path, std::nullopt, GitChange::Kind{kind}};
}

// Base of the plain tests here and of OperationKinds. Paths given to the helpers start at the
// fixture's root, so "repo/tracked" and "clone/tracked" name the same file in the two checkouts.
class SourceControlActions : public testing::Test {
protected:
    void SetUp() override
    {
        // The base commit gives HEAD something to point at, so discard has a version to restore
        // and tests on this repository can pass Head::born.
        fixture.init(repo);
        fixture.write(u"repo/tracked"_s, "base\n");
        fixture.commit(repo, u"base"_s);
    }

    // A file that can't be opened gives a null string. That compares equal to an empty one, so a
    // test that cares whether a file exists asks QFileInfo instead.
    QString contents(const QString& file) const
    {
        QFile in(fixture.path(file));
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    // A failed read turns into a default GitState here. Tests that must tell a failure from an
    // empty status call readStatus themselves and assert on the optional.
    GitState status() const { return SourceControl::readStatus(repo).value_or(GitState{}); }

    // A clone of repo whose main and origin/main both moved on, touching
    // "tracked" differently when `conflicting`.
    QString divergedClone(bool conflicting)
    {
        // The clone is made before the upstream commit, so its origin/main stays on the base
        // commit until something fetches. Tests that name origin/main directly must fetch first.
        fixture.git(fixture.root(), {u"clone"_s, u"-q"_s, repo, u"clone"_s});
        const QString clone = fixture.path(u"clone"_s);
        fixture.write(u"repo/tracked"_s, "upstream\n");
        fixture.commit(repo, u"upstream"_s);
        // The upstream commit rewrites the only line of "tracked". A local commit to the same line
        // conflicts with it, while one that adds "other" merges without help.
        fixture.write(conflicting ? u"clone/tracked"_s : u"clone/other"_s, "local\n");
        fixture.commit(clone, u"local"_s);
        return clone;
    }

    // Declared first so that the git environment is in place before the fixture is constructed,
    // and goes away only after it.
    SourceControlEnvironment environment;
    GitFixture fixture;
    // Must stay below `fixture`: members are initialised in declaration order, and this one calls
    // fixture.path.
    const QString repo = fixture.path(u"repo"_s);
};

TEST_F(SourceControlActions, DiscardRestoresTrackedFilesAndTrashesUntrackedOnes)
{
    // One call gets both kinds. The tracked file has a committed version to return to; the
    // untracked one has none, so it has to leave the folder.
    fixture.write(u"repo/tracked"_s, "edited\n");
    fixture.write(u"repo/new file"_s, "x");
    const auto result = SourceControl::discard(
        {actionChange(u"new file"_s, Case::untracked), actionChange(u"tracked"_s, Case::modified)}, repo);
    EXPECT_TRUE(result.succeeded);
    EXPECT_EQ(contents(u"repo/tracked"_s), u"base\n"_s);
    EXPECT_FALSE(QFileInfo::exists(fixture.path(u"repo/new file"_s)));
    EXPECT_TRUE(status().unstaged.isEmpty());
}

TEST_F(SourceControlActions, DiscardOfUntrackedFilesOnlyRunsNoGit)
{
    // Outside any repository a git run would fail, so success shows none ran.
    fixture.write(u"loose/new"_s, "x");
    // The path in a change is relative to the folder passed beside it, so this names loose/new.
    EXPECT_TRUE(SourceControl::discard({actionChange(u"new"_s, Case::untracked)}, fixture.path(u"loose"_s)).succeeded);
}

TEST_F(SourceControlActions, DiscardReportsTheLastTrashFailureAfterRestoring)
{
    fixture.write(u"repo/tracked"_s, "edited\n");
    // Neither "gone" file exists, so both moves to the Trash fail. The message has to name the
    // second, which means a later failure replaces an earlier one, and the tracked file must be
    // restored in spite of them.
    const auto result = SourceControl::discard({actionChange(u"gone one"_s, Case::untracked),
                                                actionChange(u"gone two"_s, Case::untracked),
                                                actionChange(u"tracked"_s, Case::modified)},
                                               repo);
    EXPECT_FALSE(result.succeeded);
    // An assertion, since the lines below dereference the message.
    ASSERT_TRUE(result.message);
    EXPECT_TRUE(result.message->startsWith(u"Couldn't move gone two to the Trash: "_s))
        << result.message->toStdString();
    EXPECT_EQ(contents(u"repo/tracked"_s), u"base\n"_s);
}

TEST_F(SourceControlActions, DiscardReportsARestoreFailure)
{
    // Git has no version of this path to restore, and the failure has to name it.
    const auto result = SourceControl::discard({actionChange(u"no such file"_s, Case::modified)}, repo);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.message && result.message->contains(u"no such file"_s));
}

TEST_F(SourceControlActions, DiscardAndUnstageTakeNamesLiterallyNotAsPatterns)
{
    // Read as patterns, "d[1]" and "d*" match "d1" too.
    const QStringList names{u"d[1]"_s, u"d*"_s, u"d1"_s, u"s[1]"_s, u"s*"_s, u"s1"_s};
    // All six names are committed before they are edited, so each edit counts as a change to a
    // tracked file.
    for (const QString& name : names)
        fixture.write(u"repo/"_s + name, "base\n");
    fixture.commit(repo, u"names"_s);
    for (const QString& name : names)
        fixture.write(u"repo/"_s + name, "edited\n");
    // Only the "s" files are staged, for the unstage half of the test. The "d" files keep plain
    // edits in the working tree for discard.
    fixture.git(repo, {u"add"_s, u"--"_s, u"s[1]"_s, u"s*"_s, u"s1"_s});

    EXPECT_TRUE(
        SourceControl::discard({actionChange(u"d[1]"_s, Case::modified), actionChange(u"d*"_s, Case::modified)}, repo)
            .succeeded);
    EXPECT_TRUE(SourceControl::unstage({u"s[1]"_s, u"s*"_s}, GitState::Head::born, repo).succeeded);

    EXPECT_EQ(contents(u"repo/d[1]"_s).toStdString(), "base\n");
    EXPECT_EQ(contents(u"repo/d*"_s).toStdString(), "base\n");
    // "d1" was not named, so it keeps its edit. Had either name been read as a pattern, this file
    // would be back at "base".
    EXPECT_EQ(contents(u"repo/d1"_s).toStdString(), "edited\n");
    QStringList staged;
    // The loop binds to a member of the returned temporary, which keeps the whole GitState alive
    // until the loop ends.
    for (const GitChange& entry : status().staged)
        staged.append(entry.path);
    // All three "s" files were staged and two were named, so just the third is left in the index.
    EXPECT_EQ(staged.join(u' ').toStdString(), "s1");
}

// A name that is not UTF-8 is listed by its bytes, and staging it reaches
// the file.
TEST_F(SourceControlActions, NamesThatAreNotUtf8AreListedAndStagedByTheirBytes)
{
    // In UTF-8 the byte e9 opens a three-byte sequence, and the "." after it can't continue one,
    // so this name is not valid UTF-8.
    const QByteArray name = "lat\xe9.txt";
    // Opened through the system call so that these exact bytes reach the file system, with no
    // conversion from a QString on the way.
    const int fd = ::open((QFile::encodeName(repo) + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "new\n", 4), 4);
    ::close(fd);

    const QList<GitChange> unstaged = status().unstaged;
    ASSERT_EQ(unstaged.size(), 1);
    // The path in the status is the text form of the bytes. The same text goes to stage next,
    // which has to turn it back into the bytes to find the file.
    EXPECT_EQ(unstaged.first().path, FileNameBytes::text(name));
    EXPECT_TRUE(SourceControl::stage({unstaged.first().path}, repo).succeeded);
    // With -z git prints names unquoted and ends each with a zero byte. The comparison is
    // therefore on raw bytes, and it also shows that nothing else was staged.
    EXPECT_EQ(fixture.gitBytes(repo, {u"diff"_s, u"--cached"_s, u"--name-only"_s, u"-z"_s}), name + '\0');
}

TEST_F(SourceControlActions, UnstageWithAndWithoutCommits)
{
    fixture.write(u"repo/tracked"_s, "staged\n");
    fixture.git(repo, {u"add"_s, u"tracked"_s});
    EXPECT_TRUE(SourceControl::unstage({u"tracked"_s}, GitState::Head::born, repo).succeeded);
    EXPECT_TRUE(status().staged.isEmpty());

    // A repository without commits has no HEAD version to reset the index to, which is why the
    // caller tells unstage whether HEAD is born.
    fixture.init(u"unborn"_s);
    fixture.write(u"unborn/dir/a"_s, "x");
    fixture.git(u"unborn"_s, {u"add"_s, u"-A"_s});
    // Naming the folder has to unstage the file below it.
    EXPECT_TRUE(SourceControl::unstage({u"dir"_s}, GitState::Head::unborn, fixture.path(u"unborn"_s)).succeeded);
    const auto unborn = SourceControl::readStatus(fixture.path(u"unborn"_s));
    ASSERT_TRUE(unborn);
    EXPECT_TRUE(unborn->staged.isEmpty());
    // The file is still on disk and untracked again. It is listed as "dir/a", not folded into its
    // folder "dir".
    EXPECT_EQ(unborn->unstaged, QList{actionChange(u"dir/a"_s, Case::untracked)});
}

TEST_F(SourceControlActions, CommitWithAndWithoutStaging)
{
    fixture.write(u"repo/tracked"_s, "edited\n");
    // The edit is not in the index, so a commit limited to staged changes has nothing to record.
    // The failure leaves the edit in place for the next commit.
    const auto unstaged = SourceControl::commit(u"nothing staged"_s, SourceControl::Scope::staged, repo);
    EXPECT_FALSE(unstaged.succeeded);
    EXPECT_TRUE(unstaged.message);

    // The edit was never staged, so this scope has to pick it up itself. A shell would expand
    // $HOME and strip the quotes; the log below must show the message unaltered.
    EXPECT_TRUE(SourceControl::commit(u"message with \"quotes\" and $HOME"_s, SourceControl::Scope::everything, repo)
                    .succeeded);
    EXPECT_EQ(fixture.git(repo, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"message with \"quotes\" and $HOME"_s);
    EXPECT_TRUE(status().unstaged.isEmpty());
}

TEST_F(SourceControlActions, MergeOfTheRemoteBranchThatStopsOnConflictsSucceeds)
{
    const QString clone = divergedClone(true);
    const auto result = SourceControl::mergeOrigin(u"main"_s, clone);
    // Git exits with an error when a merge stops on conflicts, yet mergeOrigin reports plain
    // success. The caller learns about the conflict from the operation and the conflicted list in
    // the status.
    EXPECT_EQ(result, GitCommand::Result::success());
    const auto state = SourceControl::readStatus(clone);
    ASSERT_TRUE(state && state->operation);
    EXPECT_EQ(state->operation->kind, GitOperation::Kind::merge);
    EXPECT_EQ(state->conflicted.size(), 1);

    // Resolved and continued by committing, without an editor.
    fixture.write(u"clone/tracked"_s, "resolved\n");
    fixture.git(clone, {u"add"_s, u"tracked"_s});
    // Git would normally open an editor for the merge message here. Continuing has to commit
    // without one, or the call would fail or wait for input.
    EXPECT_TRUE(SourceControl::continueOperation(GitOperation::Kind::merge, clone).succeeded);
    EXPECT_FALSE(SourceControl::readStatus(clone)->operation);
    // With --merges only commits with more than one parent are counted, so 1 means that the merge
    // commit was made.
    EXPECT_EQ(fixture.git(clone, {u"rev-list"_s, u"--count"_s, u"--merges"_s, u"HEAD"_s}), u"1"_s);
}

TEST_F(SourceControlActions, MergeOfTheRemoteBranchBlockedByLocalChangesReportsGit)
{
    const QString clone = divergedClone(false);
    // The upstream commit changes "tracked" as well, so merging would overwrite this edit and git
    // declines to start. The local commit touched only "other" and is not the obstacle.
    fixture.write(u"clone/tracked"_s, "uncommitted\n");
    const auto result = SourceControl::mergeOrigin(u"main"_s, clone);
    EXPECT_FALSE(result.succeeded);
    ASSERT_TRUE(result.message);
    EXPECT_TRUE(result.message->contains(u"commit your changes"_s)) << result.message->toStdString();
}

TEST_F(SourceControlActions, MergeOfAMissingRemoteBranchStopsAtTheFetch)
{
    const QString clone = divergedClone(false);
    // The branch doesn't exist on origin, so the fetch has nothing to bring and the message has to
    // name the branch.
    const auto result = SourceControl::mergeOrigin(u"no-such-branch"_s, clone);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.message && result.message->contains(u"no-such-branch"_s));
}

TEST_F(SourceControlActions, MergeRefusesABranchNameThatGitWouldReadAsAnOption)
{
    const QString clone = divergedClone(false);
    // The --upload-pack option names a program for git to run, here touch. This file would appear
    // if the branch name ever reached git as an option.
    const QString marker = fixture.path(u"marker"_s);
    const auto result = SourceControl::mergeOrigin(u"--upload-pack=touch "_s + marker, clone);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.message && result.message->contains(u"isn't a valid branch name"_s));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // The clone has diverged, so any merge would have added a merge commit; 0 shows that none took
    // place.
    EXPECT_EQ(fixture.git(clone, {u"rev-list"_s, u"--count"_s, u"--merges"_s, u"HEAD"_s}), u"0"_s);
}

TEST_F(SourceControlActions, AbortEndsTheOperation)
{
    const QString clone = divergedClone(true);
    ASSERT_TRUE(SourceControl::mergeOrigin(u"main"_s, clone).succeeded);
    EXPECT_TRUE(SourceControl::abort(GitOperation::Kind::merge, clone).succeeded);
    const auto state = SourceControl::readStatus(clone);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->operation);
    EXPECT_TRUE(state->conflicted.isEmpty());
}

TEST_F(SourceControlActions, PullMergesUnlessPullRebaseIsSet)
{
    const QString clone = divergedClone(false);
    EXPECT_TRUE(SourceControl::pull(clone).succeeded);
    // Both sides have a commit of their own, so no fast-forward is possible and joining them takes
    // exactly one merge commit.
    EXPECT_EQ(fixture.git(clone, {u"rev-list"_s, u"--count"_s, u"--merges"_s, u"HEAD"_s}), u"1"_s);
}

TEST_F(SourceControlActions, PullLeavesAConfiguredRebaseToGit)
{
    const QString clone = divergedClone(false);
    // With this setting git replays the local commit on top of upstream. That leaves no merge
    // commit, and "local" is still the newest subject.
    fixture.git(clone, {u"config"_s, u"pull.rebase"_s, u"true"_s});
    EXPECT_TRUE(SourceControl::pull(clone).succeeded);
    EXPECT_EQ(fixture.git(clone, {u"rev-list"_s, u"--count"_s, u"--merges"_s, u"HEAD"_s}), u"0"_s);
    EXPECT_EQ(fixture.git(clone, {u"log"_s, u"-1"_s, u"--format=%s"_s}), u"local"_s);
}

TEST_F(SourceControlActions, ContinueARebaseWithoutAnEditor)
{
    const QString clone = divergedClone(true);
    // Without the fetch origin/main would still be the base commit, which the clone already
    // contains, and the rebase would finish without a conflict.
    fixture.git(clone, {u"fetch"_s, u"-q"_s});
    // A non-zero exit is expected, so the command goes through run, which hands back the status to
    // check.
    EXPECT_NE(fixture.run(clone, {u"rebase"_s, u"origin/main"_s}).status, 0);
    fixture.write(u"clone/tracked"_s, "resolved\n");
    fixture.git(clone, {u"add"_s, u"tracked"_s});
    EXPECT_TRUE(SourceControl::continueOperation(GitOperation::Kind::rebase, clone).succeeded);
    EXPECT_FALSE(SourceControl::readStatus(clone)->operation);
}

TEST_F(SourceControlActions, StagingChangesTakesNewAndRemovedFilesOfTheNamedPathsOnly)
{
    // Committed first and deleted afterwards, so that the status holds a removed tracked file next
    // to new and edited ones.
    fixture.write(u"repo/gone"_s, "x\n");
    fixture.commit(repo, u"gone"_s);
    QFile::remove(fixture.path(u"repo/gone"_s));
    fixture.write(u"repo/new"_s, "n\n");
    fixture.write(u"repo/new*"_s, "star\n");
    fixture.write(u"repo/tracked"_s, "edited\n");

    // One call has to stage a deletion and a new file, and leave "new" and "tracked" alone because
    // they are not named.
    ASSERT_TRUE(SourceControl::stageChanges({u"gone"_s, u"new*"_s}, repo).succeeded);
    QStringList staged;
    for (const GitChange& change : status().staged)
        staged.append(change.path);
    staged.sort();
    // "new*" is a name, not a pattern that also reaches "new".
    EXPECT_EQ(staged, (QStringList{u"gone"_s, u"new*"_s}));

    // An empty list stands for every change. "gone" and "new*" are staged already; "new" and
    // "tracked" join them, which makes 4.
    ASSERT_TRUE(SourceControl::stageChanges({}, repo).succeeded);
    EXPECT_EQ(status().staged.size(), 4);
    EXPECT_TRUE(status().unstaged.isEmpty());
}

// Every way to stage, commit or finish many changes at once, started in a
// merge stopped on two conflicts with other changes beside them: none marks a
// conflict resolved with its markers in, and none makes the merge commit.
TEST_F(SourceControlActions, NothingThatTakesManyChangesTakesAConflict)
{
    // One action to try in a stopped merge, with the outcome expected from it.
    struct Row {
        const char* name;
        std::function<GitCommand::Result(const QString&)> act;
        bool succeeds;
        // What the index holds afterwards beside the conflicts, by path.
        QStringList staged;
    };
    const QString message = u"everything"_s;
    // Staging skips conflicts and still succeeds, even when a conflict is all that was named.
    // "commit all" fails but leaves the other three changes staged, so its staging comes before
    // git refuses the commit. Expected paths are in git's sorted order, because the lists are
    // compared element by element.
    const QList<Row> rows{
        {"stage all", [](const QString& at) { return SourceControl::stageChanges({}, at); }, true,
         {u"etc/new.ini"_s, u"notes.txt"_s, u"tracked"_s}},
        {"stage a folder holding a conflict",
         [](const QString& at) { return SourceControl::stageChanges({u"etc"_s}, at); }, true, {u"etc/new.ini"_s}},
        {"stage only the conflict", [](const QString& at) { return SourceControl::stageChanges({u"app.py"_s}, at); },
         true, {}},
        {"commit all", [&](const QString& at) { return SourceControl::commit(message, SourceControl::Scope::everything, at); },
         false, {u"etc/new.ini"_s, u"notes.txt"_s, u"tracked"_s}},
        {"commit what is staged",
         [&](const QString& at) { return SourceControl::commit(message, SourceControl::Scope::staged, at); }, false, {}},
        {"continue the merge",
         [](const QString& at) { return SourceControl::continueOperation(GitOperation::Kind::merge, at); }, false, {}},
    };
    // Each row builds its own repository, since an action changes the index that the next row
    // would otherwise start from.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GitFixture merge;
        const QString at = merge.path(u"repo"_s);
        merge.init(at);
        merge.write(u"repo/app.py"_s, "base\n");
        merge.write(u"repo/etc/config.ini"_s, "base\n");
        merge.write(u"repo/tracked"_s, "base\n");
        merge.commit(at, u"base"_s);
        merge.git(at, {u"switch"_s, u"-q"_s, u"-c"_s, u"feature"_s});
        // Both branches rewrite the same line of app.py and etc/config.ini, one at the top level
        // and one in a folder, which gives the two conflicts.
        merge.write(u"repo/app.py"_s, "feature\n");
        merge.write(u"repo/etc/config.ini"_s, "feature\n");
        merge.commit(at, u"feature"_s);
        merge.git(at, {u"switch"_s, u"-q"_s, u"main"_s});
        merge.write(u"repo/app.py"_s, "main\n");
        merge.write(u"repo/etc/config.ini"_s, "main\n");
        // Kept to compare with HEAD after the action: an unchanged hash means that no commit was
        // made.
        const QString head = merge.commit(at, u"main"_s);
        ASSERT_NE(merge.run(at, {u"merge"_s, u"feature"_s}).status, 0);
        // The changes beside the conflicts are two untracked files, one of them in the folder that
        // also holds a conflict, and an edit to a tracked file.
        merge.write(u"repo/notes.txt"_s, "notes\n");
        merge.write(u"repo/etc/new.ini"_s, "new\n");
        merge.write(u"repo/tracked"_s, "edited\n");

        const GitCommand::Result result = row.act(at);
        EXPECT_EQ(result.succeeded, row.succeeds) << result.message.value_or(QString()).toStdString();
        EXPECT_EQ(merge.git(at, {u"rev-parse"_s, u"HEAD"_s}), head);
        // The U filter lists unmerged paths. Both must still be there, since staging a conflicted
        // file would mark it resolved with the markers in it.
        EXPECT_EQ(merge.git(at, {u"diff"_s, u"--name-only"_s, u"--diff-filter=U"_s}), u"app.py\netc/config.ini"_s);
        // The AM filter keeps added and modified entries and so leaves out the unmerged ones.
        // Skipping empty parts matters for rows that expect nothing: splitting empty output would
        // otherwise give one empty string instead of an empty list.
        EXPECT_EQ(merge.git(at, {u"diff"_s, u"--cached"_s, u"--name-only"_s, u"--diff-filter=AM"_s})
                      .split(u'\n', Qt::SkipEmptyParts),
                  row.staged);
    }
}

TEST_F(SourceControlActions, UnstagingEverythingWithAndWithoutCommits)
{
    fixture.write(u"repo/tracked"_s, "edited\n");
    fixture.write(u"repo/new"_s, "n\n");
    ASSERT_TRUE(SourceControl::stageChanges({}, repo).succeeded);
    ASSERT_TRUE(SourceControl::unstageAll(GitState::Head::born, repo).succeeded);
    EXPECT_TRUE(status().staged.isEmpty());
    // The edit to "tracked" and the untracked "new" are both back in the working tree list.
    EXPECT_EQ(status().unstaged.size(), 2);

    const QString unborn = fixture.path(u"unborn"_s);
    fixture.init(unborn);
    fixture.write(u"unborn/a"_s, "a\n");
    fixture.write(u"unborn/dir/b"_s, "b\n");
    ASSERT_TRUE(SourceControl::stageChanges({}, unborn).succeeded);
    ASSERT_TRUE(SourceControl::unstageAll(GitState::Head::unborn, unborn).succeeded);
    const auto state = SourceControl::readStatus(unborn);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->staged.isEmpty());
    // Files are counted one by one, "a" and "dir/b", and both survive on disk after leaving the
    // index.
    EXPECT_EQ(state->unstaged.size(), 2);
}

TEST_F(SourceControlActions, TakingASideChecksOutOnlyThatFileAndLeavesItInConflict)
{
    // In the clone the current side is its own commit and the incoming side is what came from
    // origin.
    const struct {
        SourceControl::Side side;
        const char* expected;
    } cases[] = {{SourceControl::Side::current, "local\n"}, {SourceControl::Side::incoming, "upstream\n"}};
    for (const auto& each : cases) {
        const QString clone = divergedClone(true);
        // A second file, added differently on both sides, gives a second conflict that must stay
        // untouched when a side is taken for "tracked".
        fixture.write(u"repo/second"_s, "upstream\n");
        fixture.commit(repo, u"second upstream"_s);
        fixture.write(u"clone/second"_s, "local\n");
        fixture.commit(clone, u"second local"_s);
        ASSERT_TRUE(SourceControl::mergeOrigin(u"main"_s, clone).succeeded);
        ASSERT_EQ(SourceControl::readStatus(clone)->conflicted.size(), 2);

        ASSERT_TRUE(SourceControl::takeSide(each.side, u"tracked"_s, clone).succeeded);
        EXPECT_EQ(contents(u"clone/tracked"_s), QString::fromUtf8(each.expected));
        EXPECT_TRUE(contents(u"clone/second"_s).contains(u"<<<<<<<"_s));
        // Still a conflict until it is marked resolved.
        EXPECT_EQ(SourceControl::readStatus(clone)->conflicted.size(), 2);
        // Staging is what marks the file resolved, so the count drops from 2 to 1 here and not at
        // takeSide.
        ASSERT_TRUE(SourceControl::stage({u"tracked"_s}, clone).succeeded);
        EXPECT_EQ(SourceControl::readStatus(clone)->conflicted.size(), 1);
        // The next pass clones into the same folder, which git refuses while it holds files. The
        // repository gained two commits in this pass, so going back two returns it to "base".
        QDir(clone).removeRecursively();
        fixture.git(repo, {u"reset"_s, u"-q"_s, u"--hard"_s, u"HEAD~2"_s});
    }
}

TEST_F(SourceControlActions, PushAndFetchReachALocalBareOrigin)
{
    const QString origin = fixture.path(u"origin.git"_s);
    // A bare origin has no checked-out branch. By default git refuses a push to the branch that a
    // non-bare repository has checked out.
    fixture.git(fixture.root(), {u"clone"_s, u"-q"_s, u"--bare"_s, repo, origin});
    fixture.git(fixture.root(), {u"clone"_s, u"-q"_s, origin, u"clone"_s});
    const QString clone = fixture.path(u"clone"_s);
    fixture.write(u"clone/tracked"_s, "pushed\n");
    fixture.commit(clone, u"pushed"_s);
    EXPECT_EQ(SourceControl::readStatus(clone)->ahead, 1);

    ASSERT_TRUE(SourceControl::push(clone).succeeded);
    EXPECT_EQ(fixture.git(origin, {u"log"_s, u"-1"_s, u"--format=%s"_s, u"main"_s}), u"pushed"_s);
    EXPECT_EQ(SourceControl::readStatus(clone)->ahead, 0);

    // A branch gone from origin goes from the clone's remote branches.
    fixture.git(origin, {u"branch"_s, u"old"_s, u"main"_s});
    ASSERT_TRUE(SourceControl::fetch(clone).succeeded);
    EXPECT_FALSE(fixture.git(clone, {u"branch"_s, u"-r"_s}).isEmpty());
    EXPECT_TRUE(fixture.git(clone, {u"branch"_s, u"-r"_s}).contains(u"origin/old"_s));
    fixture.git(origin, {u"branch"_s, u"-D"_s, u"old"_s});
    ASSERT_TRUE(SourceControl::fetch(clone).succeeded);
    EXPECT_FALSE(fixture.git(clone, {u"branch"_s, u"-r"_s}).contains(u"origin/old"_s));

    // A push origin refuses says why.
    fixture.write(u"repo/tracked"_s, "elsewhere\n");
    fixture.commit(repo, u"elsewhere"_s);
    // The repository never received "pushed", so its history has split from origin's and only a
    // forced push goes through. The clone's next commit builds on "pushed", which origin no longer
    // has on main, so its own push is not a fast-forward.
    fixture.git(repo, {u"push"_s, u"-q"_s, u"--force"_s, origin, u"main"_s});
    fixture.write(u"clone/tracked"_s, "behind\n");
    fixture.commit(clone, u"behind"_s);
    const auto refused = SourceControl::push(clone);
    EXPECT_FALSE(refused.succeeded);
    ASSERT_TRUE(refused.message);
    EXPECT_TRUE(refused.message->contains(u"rejected"_s)) << refused.message->toStdString();
}

// Each kind of operation stopped on a conflict, then ended both ways.
class OperationKinds : public SourceControlActions, public testing::WithParamInterface<GitOperation::Kind> {
protected:
    // A clone whose `kind` stopped on a conflict in "tracked".
    QString stoppedClone()
    {
        const QString clone = divergedClone(true);
        // Merge, rebase and cherry-pick below name origin/main, which must hold the upstream
        // commit for them to conflict.
        fixture.git(clone, {u"fetch"_s, u"-q"_s});
        QStringList command;
        switch (GetParam()) {
        case GitOperation::Kind::merge:
            command = {u"merge"_s, u"origin/main"_s};
            break;
        case GitOperation::Kind::rebase:
            command = {u"rebase"_s, u"origin/main"_s};
            break;
        case GitOperation::Kind::cherryPick:
            command = {u"cherry-pick"_s, u"origin/main"_s};
            break;
        case GitOperation::Kind::revert:
            // Reverting the commit before the local one clashes with it.
            fixture.write(u"clone/tracked"_s, "again\n");
            // "tracked" has gone from "base" to "local" to "again". Undoing the middle step
            // expects to find "local" but meets "again", so the revert stops.
            fixture.commit(clone, u"again"_s);
            command = {u"revert"_s, u"HEAD~1"_s};
            break;
        // The suite is not instantiated with this kind. The case records a failure should it be
        // added to the values.
        case GitOperation::Kind::bisect:
            ADD_FAILURE() << "a bisect stops on no conflict";
            break;
        }
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be
        // used in a function that returns a string.
        EXPECT_NE(fixture.run(clone, command).status, 0);
        const auto state = SourceControl::readStatus(clone);
        EXPECT_TRUE(state && state->operation && state->operation->kind == GetParam());
        return clone;
    }
};

TEST_P(OperationKinds, AbortGoesBackToBefore)
{
    const QString clone = stoppedClone();
    // Read after the stop. A merge, cherry-pick or revert that stops has not moved HEAD, so this
    // is also the commit from before the operation.
    const QString head = fixture.git(clone, {u"rev-parse"_s, u"HEAD"_s});
    ASSERT_TRUE(SourceControl::abort(GetParam(), clone).succeeded);
    const auto state = SourceControl::readStatus(clone);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->operation);
    EXPECT_TRUE(state->conflicted.isEmpty());
    EXPECT_TRUE(state->unstaged.isEmpty());
    // A rebase stops with HEAD on the commits it replays onto.
    if (GetParam() != GitOperation::Kind::rebase) {
        EXPECT_EQ(fixture.git(clone, {u"rev-parse"_s, u"HEAD"_s}), head);
    }
}

TEST_P(OperationKinds, ContinueAfterResolvingFinishesIt)
{
    const QString clone = stoppedClone();
    // The conflict is still open, so continuing must fail, and it must leave the operation in
    // place for the second attempt.
    EXPECT_FALSE(SourceControl::continueOperation(GetParam(), clone).succeeded);
    fixture.write(u"clone/tracked"_s, "resolved\n");
    ASSERT_TRUE(SourceControl::stage({u"tracked"_s}, clone).succeeded);
    const auto continued = SourceControl::continueOperation(GetParam(), clone);
    ASSERT_TRUE(continued.succeeded) << continued.message.value_or(QString()).toStdString();
    const auto state = SourceControl::readStatus(clone);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->operation);
    EXPECT_EQ(contents(u"clone/tracked"_s), u"resolved\n"_s);
}

INSTANTIATE_TEST_SUITE_P(EachKind, OperationKinds,
                         testing::Values(GitOperation::Kind::merge, GitOperation::Kind::rebase,
                                         GitOperation::Kind::cherryPick, GitOperation::Kind::revert),
                         [](const testing::TestParamInfo<GitOperation::Kind>& info) {
                             // Test names in GoogleTest may not contain hyphens, so they are
                             // removed; "cherry-pick" would become "cherrypick".
                             return GitOperation::text(info.param).remove(u'-').toStdString();
                         });

} // namespace
