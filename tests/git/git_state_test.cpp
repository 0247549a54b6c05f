/*
 * Checks how git's status output becomes a GitState, on two levels. The parameterized cases build
 * porcelain version 2 text by hand and compare the result of GitState::parse with a complete
 * expected state, so odd and broken records can be tried without a repository. The GitStatusRead
 * tests bring a real repository into a known condition with git commands and read it through
 * SourceControl::readStatus. Both levels build their expected entries with the same small helpers,
 * change() and conflict().
 */
#include "git/git_state.h"
#include "git/source_control.h"

#include "source_control_environment.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Case = GitChange::Kind::Case;

// Leaving out the origin means that none is expected, so a parser that reports an origin for a
// plain change fails the comparison.
GitChange change(const QString& path, Case kind, std::optional<QString> origin = std::nullopt)
{
    return {path, std::move(origin), GitChange::Kind{kind}};
}

GitChange conflict(const QString& path, const QString& code)
{
    return {path, std::nullopt, GitChange::Kind::conflict(code)};
}

// Records as git writes them with -z: each ends in a NUL.
QString records(std::initializer_list<const char16_t*> list)
{
    // The NUL is added after each record here because fromUtf16 stops at the first NUL it meets,
    // so one written inside a literal would cut the text short.
    QString text;
    for (const char16_t* record : list)
        text += QString::fromUtf16(record) + QChar(0);
    return text;
}

// Forty digits, the length of a SHA-1 id, so records built with it have the shape of git's own.
const QString hash = u"0123456789012345678901234567890123456789"_s;

// The code has two characters: the first is the staged side, the second the unstaged side, and a
// dot means no change there. With ".M" the path is expected in unstaged alone, with "MM" in both
// lists.
QString ordinary(const QString& code, const QString& path)
{
    // One arg() call fills in all three values at once, so a percent sign in a path would not be
    // taken for another placeholder.
    return u"1 %1 N... 100644 100644 100644 %2 %2 %3"_s.arg(code, hash, path) + QChar(0);
}

struct ParseCase {
    std::string name;
    QString output;
    GitState expected;
};

class GitStateParse : public testing::TestWithParam<ParseCase> {};

TEST_P(GitStateParse, ReadsPorcelainVersionTwo)
{
    // Whole states are compared, so a case that expects {} also proves that the parser left each
    // compared field at its default.
    EXPECT_EQ(GitState::parse(GetParam().output), GetParam().expected);
}

// The rename case gives the origin a text that starts like an untracked record: with -z the origin
// is the next NUL-ended piece, and a parser that failed to consume it would report an extra
// untracked file. "+3" without its "-1" must leave both counts unset rather than fill in one. The
// sorting case feeds b, B, a and expects B, a, b, since capitals come before small letters in
// plain code unit order.
INSTANTIATE_TEST_SUITE_P(
    Records, GitStateParse,
    testing::Values(
        ParseCase{"UnbornBranch",
                  records({u"# branch.oid (initial)", u"# branch.head main"}),
                  {.branch = u"main"_s, .head = GitState::Head::unborn}},
        ParseCase{"DetachedHeadHasNoBranch", records({u"# branch.oid 1234", u"# branch.head (detached)"}), {}},
        ParseCase{"AheadAndBehind",
                  records({u"# branch.head main", u"# branch.upstream origin/main", u"# branch.ab +3 -1"}),
                  {.branch = u"main"_s, .upstream = u"origin/main"_s, .ahead = 3, .behind = 1}},
        ParseCase{"AheadBehindWithOnePartIsIgnored", records({u"# branch.ab +3"}), {}},
        ParseCase{"HeaderWithoutSpaceIsIgnored", records({u"# branch.head"}), {}},
        ParseCase{"UnstagedChangeKeepsSpacesInThePath",
                  ordinary(u".M"_s, u"a  file name"_s),
                  {.unstaged = {change(u"a  file name"_s, Case::modified)}}},
        ParseCase{"ChangeOnBothSides",
                  ordinary(u"MM"_s, u"f"_s),
                  {.staged = {change(u"f"_s, Case::modified)}, .unstaged = {change(u"f"_s, Case::modified)}}},
        ParseCase{"TypeChangeAndDeletion",
                  ordinary(u"TD"_s, u"f"_s),
                  {.staged = {change(u"f"_s, Case::typeChanged)}, .unstaged = {change(u"f"_s, Case::deleted)}}},
        ParseCase{"RenameConsumesItsOrigin",
                  u"2 R. N... 100644 100644 100644 %1 %1 R100 new name"_s.arg(hash) + QChar(0) +
                      u"? looks like a record"_s + QChar(0),
                  {.staged = {change(u"new name"_s, Case::renamed, u"? looks like a record"_s)}}},
        ParseCase{"RenameWithoutOriginRecord",
                  u"2 .C N... 100644 100644 100644 %1 %1 C50 copy"_s.arg(hash) + QChar(0),
                  {.unstaged = {change(u"copy"_s, Case::copied, std::nullopt)}}},
        ParseCase{"UnmergedEntryKeepsItsCode",
                  u"u UU N... 100644 100644 100644 100644 %1 %1 %1 both changed"_s.arg(hash) + QChar(0),
                  {.conflicted = {conflict(u"both changed"_s, u"UU"_s)}}},
        ParseCase{
            "UntrackedPath", records({u"? dir/new file"}), {.unstaged = {change(u"dir/new file"_s, Case::untracked)}}},
        ParseCase{"IgnoredAndShortRecordsAreSkipped",
                  records({u"! build/out", u"1 M. N... 100644", u"u UU too few", u"x unknown"}),
                  {}},
        ParseCase{"ListsAreSortedByPlainTextOrder",
                  ordinary(u"A."_s, u"b"_s) + ordinary(u"A."_s, u"B"_s) + ordinary(u"A."_s, u"a"_s),
                  {.staged = {change(u"B"_s, Case::added), change(u"a"_s, Case::added), change(u"b"_s, Case::added)}}}),
    CaseName());

class GitStatusRead : public testing::Test {
protected:
    void SetUp() override { fixture.init(repo); }

    std::optional<GitState> read() const { return SourceControl::readStatus(repo); }

    // Members are built in the order they are declared: repo takes its path from fixture, so it
    // has to stay below it.
    SourceControlEnvironment environment;
    GitFixture fixture;
    const QString repo = fixture.path(u"repo"_s);
};

TEST_F(GitStatusRead, UnbornBranchWithUntrackedFilesInNestedFolders)
{
    // By default git reports a wholly untracked folder as one entry, here "deep/". The full path
    // expected below holds only if untracked files are listed one by one.
    fixture.write(u"repo/deep/er/file"_s, "x");
    const auto state = read();
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, (GitState{.branch = u"main"_s,
                                .unstaged = {change(u"deep/er/file"_s, Case::untracked)},
                                .head = GitState::Head::unborn}));
}

TEST_F(GitStatusRead, PathsWithSpacesNewlinesAndRenames)
{
    // The file keeps its contents through the later git mv, so git sees an exact rename.
    fixture.write(u"repo/old name.txt"_s, "one\ntwo\nthree\nfour\nfive\n");
    fixture.write(u"repo/line\nbreak"_s, "a");
    fixture.write(u"repo/kept"_s, "a");
    fixture.commit(repo);
    fixture.git(repo, {u"mv"_s, u"old name.txt"_s, u"new  name.txt"_s});
    fixture.write(u"repo/line\nbreak"_s, "b");
    fixture.write(u"repo/kept"_s, "staged");
    // Adding between two writes gives kept three versions: "a" in the commit, "staged" in the
    // index and "and unstaged" on disk. That is why it appears in both lists below.
    fixture.git(repo, {u"add"_s, u"kept"_s});
    fixture.write(u"repo/kept"_s, "and unstaged");
    fixture.write(u"repo/new\nuntracked file"_s, "c");

    const auto state = read();
    ASSERT_TRUE(state);
    // The rename is sorted by its new path, and both spaces in that path must survive the parsing.
    EXPECT_EQ(state->staged, (QList<GitChange>{change(u"kept"_s, Case::modified),
                                               change(u"new  name.txt"_s, Case::renamed, u"old name.txt"_s)}));
    EXPECT_EQ(state->unstaged,
              (QList<GitChange>{change(u"kept"_s, Case::modified), change(u"line\nbreak"_s, Case::modified),
                                change(u"new\nuntracked file"_s, Case::untracked)}));
    EXPECT_EQ(state->head, GitState::Head::born);
    EXPECT_FALSE(state->operation);
}

TEST_F(GitStatusRead, EveryConflictCodeOfARealMerge)
{
    // These three exist on both sides before the branches part. both-added is left out on purpose
    // of the case: it must have no common ancestor to become AA.
    for (const char* name : {"both-modified", "deleted-by-us", "deleted-by-them"})
        fixture.write(u"repo/"_s + QLatin1StringView(name), "base\n");
    // Numbered lines share nothing with the short texts of the other files, so rename detection
    // has no other file to pair this one with.
    QByteArray lines;
    for (int line = 1; line <= 50; ++line)
        lines += QByteArray::number(line) + '\n';
    fixture.write(u"repo/renamed-twice"_s, lines);
    fixture.commit(repo, u"base"_s);

    // The branch starts at the base commit, which makes that commit the merge base for what both
    // sides do next.
    fixture.git(repo, {u"switch"_s, u"-q"_s, u"-c"_s, u"other"_s});
    fixture.write(u"repo/both-modified"_s, "theirs\n");
    fixture.write(u"repo/both-added"_s, "theirs\n");
    fixture.write(u"repo/deleted-by-us"_s, "theirs\n");
    fixture.git(repo, {u"rm"_s, u"-q"_s, u"deleted-by-them"_s});
    fixture.git(repo, {u"mv"_s, u"renamed-twice"_s, u"their-name"_s});
    fixture.commit(repo, u"theirs"_s);

    fixture.git(repo, {u"switch"_s, u"-q"_s, u"main"_s});
    fixture.write(u"repo/both-modified"_s, "ours\n");
    fixture.write(u"repo/both-added"_s, "ours\n");
    fixture.git(repo, {u"rm"_s, u"-q"_s, u"deleted-by-us"_s});
    fixture.write(u"repo/deleted-by-them"_s, "ours\n");
    fixture.git(repo, {u"mv"_s, u"renamed-twice"_s, u"our-name"_s});
    fixture.commit(repo, u"ours"_s);
    // The merge has to stop on its conflicts, which git reports with a nonzero exit status.
    EXPECT_NE(fixture.run(repo, {u"merge"_s, u"other"_s}).status, 0);

    const auto state = read();
    ASSERT_TRUE(state);
    // The first letter tells of our side, the second of theirs: deleted-by-us was removed on main
    // and changed on other, giving DU. The double rename leaves three entries: DD for the old
    // path, AU for our new name and UA for theirs.
    EXPECT_EQ(state->conflicted,
              (QList<GitChange>{conflict(u"both-added"_s, u"AA"_s), conflict(u"both-modified"_s, u"UU"_s),
                                conflict(u"deleted-by-them"_s, u"UD"_s), conflict(u"deleted-by-us"_s, u"DU"_s),
                                conflict(u"our-name"_s, u"AU"_s), conflict(u"renamed-twice"_s, u"DD"_s),
                                conflict(u"their-name"_s, u"UA"_s)}));
    // Each path that the two branches touched ended in a conflict, so nothing may be left in the
    // ordinary lists.
    EXPECT_TRUE(state->staged.isEmpty());
    EXPECT_TRUE(state->unstaged.isEmpty());
    EXPECT_EQ(state->operation, (GitOperation{GitOperation::Kind::merge, u"Merge branch 'other'"_s}));
}

TEST_F(GitStatusRead, UpstreamAheadAndBehind)
{
    fixture.commit(repo, u"first"_s);
    fixture.git(fixture.root(), {u"clone"_s, u"-q"_s, repo, u"clone"_s});
    const QString clone = fixture.path(u"clone"_s);
    // Committed after the clone was taken, so the clone lacks this commit. The fetch then moves
    // its origin/main but not its own main, which makes it one behind before the two local commits
    // put it two ahead.
    fixture.commit(repo, u"upstream"_s);
    fixture.git(clone, {u"fetch"_s, u"-q"_s});
    fixture.commit(clone, u"local one"_s);
    fixture.commit(clone, u"local two"_s);

    const auto state = SourceControl::readStatus(clone);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->branch, u"main"_s);
    EXPECT_EQ(state->upstream, u"origin/main"_s);
    EXPECT_EQ(state->ahead, 2);
    EXPECT_EQ(state->behind, 1);
}

TEST_F(GitStatusRead, DetachedHead)
{
    const QString first = fixture.commit(repo, u"first"_s);
    fixture.commit(repo, u"second"_s);
    // Checking out an id instead of a branch name detaches HEAD.
    fixture.git(repo, {u"checkout"_s, u"-q"_s, first});
    const auto state = read();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->branch);
}

TEST_F(GitStatusRead, AFolderOutsideARepositoryHasNoState)
{
    // The root only contains the repository folder. No state at all is expected here, as distinct
    // from an empty state, which a clean repository could give.
    EXPECT_FALSE(SourceControl::readStatus(fixture.root()));
}

} // namespace
