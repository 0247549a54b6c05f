#include "git/git_repository.h"
#include "git/packed_refs.h"
#include "git/working_tree_scanner.h"

#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A ref's outcome as text: the hex of its id, empty when it resolves to
// nothing, the message when it cannot be read.
QString hexOf(const std::expected<std::optional<ObjectID>, GitError>& id)
{
    if (!id)
        return id.error().message();
    return *id ? (*id)->hex() : QString();
}

std::unique_ptr<GitRepository> openRepo(const QString& folder)
{
    auto repo = GitRepository::open(folder);
    EXPECT_TRUE(repo) << (repo ? "" : repo.error().message().toStdString());
    return repo ? std::move(*repo) : nullptr;
}

// A repository with branches (one nested), a lightweight and an annotated tag.
class GitRefs : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.init(s("repo"));
        first = fixture.commit(s("repo"), s("first"));
        fixture.git(s("repo"), {s("branch"), s("feature/x")});
        second = fixture.commit(s("repo"), s("second"));
        fixture.git(s("repo"), {s("tag"), s("light")});
        fixture.git(s("repo"), {s("tag"), s("-a"), s("-m"), s("annotated"), s("v1"), first});
    }

    // Every ref git lists resolves to the id git stores for it (a tag object's
    // own id for annotated tags, not the peeled commit).
    void expectAllRefsMatchGit() const
    {
        const auto repo = openRepo(fixture.path(s("repo")));
        ASSERT_TRUE(repo);
        const QStringList lines =
            fixture.git(s("repo"), {s("for-each-ref"), s("--format=%(objectname) %(refname)")}).split(u'\n');
        ASSERT_EQ(lines.size(), 4);
        for (const QString& line : lines) {
            const QString name = line.section(u' ', 1);
            const auto id = repo->resolve(name);
            ASSERT_TRUE(id && *id) << name.toStdString();
            EXPECT_EQ((*id)->hex(), line.section(u' ', 0, 0)) << name.toStdString();
        }
        EXPECT_EQ(hexOf(repo->resolve(s("HEAD"))), fixture.git(s("repo"), {s("rev-parse"), s("HEAD")}));
    }

    GitFixture fixture;
    QString first;
    QString second;
};

TEST_F(GitRefs, LooseRefsMatchGit)
{
    expectAllRefsMatchGit();
}

TEST_F(GitRefs, PackedRefsMatchGitAndSkipPeeledLines)
{
    fixture.git(s("repo"), {s("pack-refs"), s("--all")});
    ASSERT_FALSE(QFile::exists(fixture.path(s("repo/.git/refs/heads/main"))));
    QFile packedFile(fixture.path(s("repo/.git/packed-refs")));
    ASSERT_TRUE(packedFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(packedFile.readAll().contains("\n^" + first.toLatin1())) << "the annotated tag has a peeled line";
    expectAllRefsMatchGit();

    // Each annotated tag keeps the commit it peels to, as git lists it.
    const auto repo = openRepo(fixture.path(s("repo")));
    const auto packed = repo->packedRefs();
    ASSERT_TRUE(packed);
    const QStringList lines = fixture.git(s("repo"), {s("for-each-ref"), s("--format=%(refname) %(*objectname)")})
                                  .split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines) {
        const auto ref = (*packed)->find(line.section(u' ', 0, 0).toUtf8());
        ASSERT_TRUE(ref && *ref) << line.toStdString();
        EXPECT_EQ((*ref)->peeled ? (*ref)->peeled->hex() : QString(), line.section(u' ', 1)) << line.toStdString();
    }
    for (const char* absent : {"refs/heads", "refs/heads/feature", "refs/tags/v2", "refs/tags/v1^{}"})
        EXPECT_EQ((*packed)->find(absent).value(), std::nullopt) << absent;
}

// Enough tags that a search visits many lines, annotated ones among them.
TEST_F(GitRefs, EveryOneOfManyPackedTagsResolves)
{
    QByteArray updates;
    for (int n = 0; n < 300; ++n)
        updates += "create refs/tags/t" + QByteArray::number(n * 7 % 1000) + ' ' + (n % 2 ? first : second).toLatin1() +
                   '\n';
    fixture.gitBytes(s("repo"), {s("update-ref"), s("--stdin")}, updates);
    for (int n = 0; n < 12; ++n)
        fixture.git(s("repo"), {s("tag"), s("-a"), s("-m"), s("note"), s("a%1").arg(n * 37), n % 2 ? first : second});
    fixture.git(s("repo"), {s("pack-refs"), s("--all")});
    const auto repo = openRepo(fixture.path(s("repo")));
    const auto packed = repo->packedRefs();
    ASSERT_TRUE(packed);
    const QStringList lines =
        fixture.git(s("repo"), {s("for-each-ref"), s("--format=%(objectname) %(refname) %(*objectname)")})
            .split(u'\n');
    ASSERT_EQ(lines.size(), 4 + 300 + 12);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ');
        const auto ref = (*packed)->find(fields[1].toUtf8());
        ASSERT_TRUE(ref && *ref) << line.toStdString();
        EXPECT_EQ((*ref)->id.hex(), fields[0]) << line.toStdString();
        EXPECT_EQ((*ref)->peeled ? (*ref)->peeled->hex() : QString(), fields.value(2)) << line.toStdString();
        EXPECT_EQ((*packed)->find((fields[1] + u'x').toUtf8()).value(), std::nullopt) << line.toStdString();
    }
}

// A file that does not say it is sorted is read whole: any order, and of two
// lines for one name the later counts.
TEST_F(GitRefs, PackedRefsNotMarkedSortedAreReadWhole)
{
    const QString tag = fixture.git(s("repo"), {s("rev-parse"), s("refs/tags/v1")});
    fixture.git(s("repo"), {s("pack-refs"), s("--all")});
    ASSERT_FALSE(QFile::exists(fixture.path(s("repo/.git/refs/heads/feature/x"))));
    fixture.write(s("repo/.git/packed-refs"), "# pack-refs with: peeled \n" + tag.toLatin1() + " refs/tags/v1\n^" +
                                                  first.toLatin1() + "\n" + second.toLatin1() +
                                                  " refs/heads/feature/x\n" + first.toLatin1() +
                                                  " refs/heads/early\n" + first.toLatin1() +
                                                  " refs/heads/feature/x\n");
    const auto repo = openRepo(fixture.path(s("repo")));
    EXPECT_EQ(hexOf(repo->resolve(s("refs/heads/early"))), first);
    EXPECT_EQ(hexOf(repo->resolve(s("refs/heads/feature/x"))), first);
    const auto packed = repo->packedRefs();
    ASSERT_TRUE(packed);
    const auto annotated = (*packed)->find("refs/tags/v1");
    ASSERT_TRUE(annotated && *annotated);
    EXPECT_EQ((*annotated)->id.hex(), tag);
    EXPECT_EQ((*annotated)->peeled, ObjectID::fromHex(QStringView(first)));
}

// A crash can leave a loose ref empty; its packed value is older, so taking
// it would show the last commits' changes as uncommitted edits.
TEST_F(GitRefs, EmptyLooseFileIsDamageRatherThanThePackedValue)
{
    fixture.git(s("repo"), {s("pack-refs"), s("--all")});
    fixture.write(s("repo/.git/refs/heads/main"), "\n");
    const auto repo = openRepo(fixture.path(s("repo")));
    EXPECT_EQ(repo->resolve(s("HEAD")),
              std::unexpected(GitError::corrupt(s("refs/heads/main holds neither a commit id nor a ref"))));
}

TEST_F(GitRefs, CurrentBranchFollowsHead)
{
    const auto repo = openRepo(fixture.path(s("repo")));
    EXPECT_EQ(repo->currentBranch(), s("main"));

    fixture.git(s("repo"), {s("checkout"), s("--quiet"), s("--detach"), first});
    EXPECT_EQ(repo->currentBranch(), std::nullopt);
    EXPECT_EQ(hexOf(repo->resolve(s("HEAD"))), first);

    // An unborn branch has a name but no commit.
    fixture.git(s("repo"), {s("checkout"), s("--quiet"), s("--orphan"), s("fresh")});
    EXPECT_EQ(repo->currentBranch(), s("fresh"));
    EXPECT_EQ(hexOf(repo->resolve(s("HEAD"))), QString());
}

TEST_F(GitRefs, SymbolicChainsStopAfterSevenHops)
{
    // chain/1 -> ... -> chain/7 -> main, so HEAD -> chain/1 makes 8 hops from HEAD.
    for (int i = 1; i <= 7; ++i) {
        const QByteArray next = i == 7 ? "refs/heads/main" : "refs/chain/" + QByteArray::number(i + 1);
        fixture.write(s("repo/.git/refs/chain/") + QString::number(i), "ref: " + next + "\n");
    }
    fixture.write(s("repo/.git/refs/loop/a"), "ref: refs/loop/b\n");
    fixture.write(s("repo/.git/refs/loop/b"), "ref: refs/loop/a\n");
    const auto repo = openRepo(fixture.path(s("repo")));

    EXPECT_EQ(hexOf(repo->resolve(s("refs/chain/1"))), second) << "seven hops";
    fixture.write(s("repo/.git/HEAD"), "ref: refs/chain/1\n");
    EXPECT_EQ(hexOf(repo->resolve(s("HEAD"))), QString()) << "eight hops";
    EXPECT_EQ(hexOf(repo->resolve(s("refs/loop/a"))), QString());
}

TEST_F(GitRefs, UnsafeNamesAreRefused)
{
    // A ref file outside the common directory that would resolve if reached.
    fixture.write(s("outside"), second.toUtf8() + "\n");
    fixture.write(s("repo/.git/refs/heads/evil"), "ref: ../../outside\n");
    const auto repo = openRepo(fixture.path(s("repo")));
    ASSERT_TRUE(QFile::exists(repo->commonDir() + s("/../../outside")));

    for (const QString& name : {s("../../outside"), s("refs/../../../outside"), fixture.path(s("outside")),
                                s("refs\\heads\\main"), s("refs/heads/main\n"), s("refs/heads/evil"), QString()})
        EXPECT_EQ(hexOf(repo->resolve(name)), QString()) << name.toStdString();
    EXPECT_EQ(hexOf(repo->resolve(s("refs/heads/main"))), second);
}

TEST_F(GitRefs, DefaultBranchPrefersOriginHead)
{
    const auto repo = openRepo(fixture.path(s("repo")));
    EXPECT_EQ(repo->defaultBranch().value(), std::optional(s("main")));

    fixture.git(s("repo"), {s("branch"), s("-m"), s("main"), s("work")});
    EXPECT_EQ(repo->defaultBranch().value(), std::optional<QString>());
    fixture.git(s("repo"), {s("branch"), s("trunk")});
    fixture.git(s("repo"), {s("branch"), s("master")});
    EXPECT_EQ(repo->defaultBranch().value(), std::optional(s("master")));

    fixture.git(s("repo"), {s("update-ref"), s("refs/remotes/origin/stable"), first});
    fixture.git(s("repo"), {s("symbolic-ref"), s("refs/remotes/origin/HEAD"), s("refs/remotes/origin/stable")});
    EXPECT_EQ(repo->defaultBranch().value(), std::optional(s("stable")));
}

TEST_F(GitRefs, WorktreesListMainFirstThenByAdminName)
{
    fixture.git(s("repo"), {s("worktree"), s("add"), s("--quiet"), s("-b"), s("zed"), s("../b-folder")});
    fixture.git(s("repo"), {s("worktree"), s("add"), s("--quiet"), s("--detach"), s("../a-folder"), first});
    fixture.git(s("repo"), {s("worktree"), s("add"), s("--quiet"), s("../gone")});
    ASSERT_TRUE(QDir(fixture.path(s("gone"))).removeRecursively());
    // Admin names differ from the folder names, so the order shows which one sorts.
    ASSERT_TRUE(
        QDir().rename(fixture.path(s("repo/.git/worktrees/b-folder")), fixture.path(s("repo/.git/worktrees/1"))));
    fixture.write(s("b-folder/.git"), "gitdir: " + fixture.path(s("repo/.git/worktrees/1")).toUtf8() + "\n");
    ASSERT_TRUE(
        QDir().rename(fixture.path(s("repo/.git/worktrees/a-folder")), fixture.path(s("repo/.git/worktrees/2"))));
    fixture.write(s("a-folder/.git"), "gitdir: " + fixture.path(s("repo/.git/worktrees/2")).toUtf8() + "\n");

    const QList<GitRepository::Worktree> expected{
        {.path = fixture.path(s("repo")), .branch = s("main"), .isMain = true},
        {.path = fixture.path(s("b-folder")), .branch = s("zed"), .isMain = false},
        {.path = fixture.path(s("a-folder")), .branch = std::nullopt, .isMain = false},
    };
    EXPECT_EQ(openRepo(fixture.path(s("repo")))->worktrees(), expected);
    const auto linked = openRepo(fixture.path(s("b-folder")));
    EXPECT_EQ(linked->worktrees(), expected);
    EXPECT_EQ(linked->currentBranch(), s("zed"));
    EXPECT_EQ(hexOf(linked->resolve(s("HEAD"))), second);
}

// A checkout whose refs are damaged in a way git refuses, or in a way it reads
// past. A scan must not take damage for a branch without commits, which
// would show every file as added.
struct DamagedRefs {
    std::string name;
    // Damages the checkout at the fixture's "repo", whose HEAD is on main.
    std::function<void(const GitFixture&)> damage;
    CodeBase base;
    // The git command that shows whether git refuses the checkout.
    QStringList gitCheck;
    // The corrupt detail, or empty when the checkout still reads.
    QString problem;

    friend void PrintTo(const DamagedRefs& row, std::ostream* out) { *out << row.name; }
};

void packAll(const GitFixture& fixture)
{
    fixture.git(s("repo"), {s("pack-refs"), s("--all")});
}

// The packed-refs file with the line of `name` overwritten by `bytes` from
// `at` on.
void changePackedLine(const GitFixture& fixture, const QByteArray& name, qsizetype at, const QByteArray& bytes)
{
    QFile file(fixture.path(s("repo/.git/packed-refs")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (QByteArray& line : lines)
        if (line.endsWith(' ' + name))
            line.replace(at, bytes.size(), bytes);
    fixture.write(s("repo/.git/packed-refs"), lines.join('\n'));
}

const QStringList gitStatus{s("status"), s("--porcelain=v2")};
const QStringList gitMergeBase{s("merge-base"), s("HEAD"), s("main")};
// git's status reads a broken branch as one without commits; its log says
// the branch is broken.
const QStringList gitLastCommit{s("log"), s("-1")};

// A newer commit on main than its packed ref, whose loose file then holds
// `bytes`, as a crash can leave it.
void overwriteLooseBranch(const GitFixture& fixture, const QByteArray& bytes)
{
    packAll(fixture);
    fixture.write(s("repo/b/c.txt"), "newer\n");
    fixture.commit(s("repo"), s("newer"));
    fixture.write(s("repo/.git/refs/heads/main"), bytes);
}

const DamagedRefs damagedRefs[] = {
    {"HeadNamingItself", [](const GitFixture& f) { f.write(s("repo/.git/HEAD"), "ref: HEAD\n"); },
     CodeBase::lastCommit(), gitStatus, s("HEAD names neither a commit nor a branch")},
    {"HeadOfJunk", [](const GitFixture& f) { f.write(s("repo/.git/HEAD"), "junk\n"); }, CodeBase::lastCommit(),
     gitStatus, s("HEAD names neither a commit nor a branch")},
    {"HeadEmptied", [](const GitFixture& f) { f.write(s("repo/.git/HEAD"), ""); }, CodeBase::lastCommit(), gitStatus,
     s("HEAD names neither a commit nor a branch")},
    {"LooseBranchEmptied", [](const GitFixture& f) { overwriteLooseBranch(f, ""); }, CodeBase::lastCommit(), gitLastCommit,
     s("refs/heads/main holds neither a commit id nor a ref")},
    {"LooseBranchOfJunk", [](const GitFixture& f) { overwriteLooseBranch(f, "junk\n"); }, CodeBase::lastCommit(),
     gitLastCommit, s("refs/heads/main holds neither a commit id nor a ref")},
    {"PackedIdOfJunk",
     [](const GitFixture& f) {
         packAll(f);
         changePackedLine(f, "refs/heads/main", 0, "x");
     },
     CodeBase::lastCommit(), gitStatus, s("packed-refs is damaged at line 2")},
    // git reads the branch's own loose file for a status, and the damaged
    // packed-refs only where it looks for another ref.
    {"PackedRefsBehindTheBranchPoint",
     [](const GitFixture& f) {
         packAll(f);
         f.git(s("repo"), {s("switch"), s("--quiet"), s("-c"), s("topic")});
         f.commit(s("repo"), s("on topic"));
         QFile file(f.path(s("repo/.git/packed-refs")));
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("not a ref\n");
     },
     CodeBase::branchPoint(), gitMergeBase, s("packed-refs is damaged at line 5")},
    {"PackedTagNameThatIsNotUtf8",
     [](const GitFixture& f) {
         packAll(f);
         changePackedLine(f, "refs/tags/v1", 41, "refs/tags/v\xff\xfe");
     },
     CodeBase::lastCommit(), gitStatus, {}},
};

class DamagedRefsScan : public testing::TestWithParam<DamagedRefs> {};

TEST_P(DamagedRefsScan, FailsWhereGitFails)
{
    const DamagedRefs& row = GetParam();
    GitFixture fixture;
    fixture.init(s("repo"));
    fixture.write(s("repo/a.txt"), "a\n");
    fixture.write(s("repo/b/c.txt"), "c\n");
    const QString head = fixture.commit(s("repo"), s("first"));
    fixture.git(s("repo"), {s("tag"), s("-a"), s("-m"), s("tagged"), s("v1")});
    row.damage(fixture);

    const bool gitRefuses = fixture.run(s("repo"), row.gitCheck).status != 0;
    EXPECT_EQ(gitRefuses, !row.problem.isEmpty());
    auto scan = WorkingTreeScanner(fixture.path(s("repo"))).scan(row.base);
    if (!row.problem.isEmpty()) {
        ASSERT_FALSE(scan) << "scanned against " << scan->baseLabel.toStdString();
        EXPECT_EQ(scan.error(), GitError::corrupt(row.problem)) << scan.error().message().toStdString();
        return;
    }
    ASSERT_TRUE(scan) << scan.error().message().toStdString();
    ASSERT_TRUE(scan->baseCommit);
    EXPECT_EQ(scan->baseCommit->hex(), head);
    EXPECT_EQ(fixture.git(s("repo"), {s("rev-parse"), s("HEAD")}), head);
    EXPECT_FALSE(std::ranges::any_of(scan->files, &CodeFile::isChanged));
}

INSTANTIATE_TEST_SUITE_P(GitRefs, DamagedRefsScan, testing::ValuesIn(damagedRefs), CaseName());

// Each rewrite of packed-refs is seen at the next look, by a repository
// object opened before it: both a rewrite that has settled (its time set
// back, so the parsed file is kept) and one made a moment ago.
TEST_F(GitRefs, PackedRefsAreReadAgainAfterAChange)
{
    const QString packed = fixture.path(s("repo/.git/packed-refs"));
    const auto repack = [&](int secondsAgo) {
        fixture.git(s("repo"), {s("pack-refs"), s("--all")});
        if (secondsAgo == 0)
            return;
        QFile file(packed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                     QFileDevice::FileModificationTime));
    };
    repack(100);
    const auto repo = openRepo(fixture.path(s("repo")));
    EXPECT_EQ(hexOf(repo->resolve(s("refs/heads/feature/x"))), first);
    EXPECT_EQ(hexOf(repo->resolve(s("refs/heads/feature/x"))), first);
    int secondsAgo = 90;
    for (const QString& tip : {second, first, second, first}) {
        fixture.git(s("repo"), {s("update-ref"), s("refs/heads/feature/x"), tip});
        secondsAgo -= 30;
        repack(std::max(secondsAgo, 0));
        ASSERT_FALSE(QFile::exists(fixture.path(s("repo/.git/refs/heads/feature/x"))));
        EXPECT_EQ(hexOf(repo->resolve(s("refs/heads/feature/x"))), tip) << secondsAgo;
    }
    fixture.git(s("repo"), {s("tag"), s("--delete"), s("light")});
    EXPECT_EQ(hexOf(repo->resolve(s("refs/tags/light"))), QString());
}

TEST(GitRemotes, RemoteUrlIsReadFromItsOwnSection)
{
    GitFixture fixture;
    fixture.init(s("repo"));
    fixture.git(s("repo"), {s("config"), s("user.url"), s("https://example.com/not/this")});
    fixture.git(s("repo"), {s("remote"), s("add"), s("origin"), s("git@example.com:owner/name.git")});
    fixture.git(s("repo"), {s("remote"), s("add"), s("upstream"), s("https://example.com/up/stream")});
    const auto repo = openRepo(fixture.path(s("repo")));
    EXPECT_EQ(repo->remoteURL(s("origin")), s("git@example.com:owner/name.git"));
    EXPECT_EQ(repo->remoteURL(s("upstream")), s("https://example.com/up/stream"));
    EXPECT_EQ(repo->remoteURL(s("user")), std::nullopt);
    EXPECT_EQ(repo->remoteURL(s("missing")), std::nullopt);
}

struct RemotePathCase {
    std::string name;
    QString url;
    std::optional<QString> path;
};

class GitRemotePath : public testing::TestWithParam<RemotePathCase> {};

TEST_P(GitRemotePath, DropsSchemeUserHostAndSuffix)
{
    EXPECT_EQ(GitRepository::remotePath(GetParam().url), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GitRemotePath,
    testing::Values(RemotePathCase{"https", s("https://github.com/Owner/Name.git"), s("owner/name")},
                    RemotePathCase{"sshWithPort", s("ssh://git@github.com:22/owner/name"), s("owner/name")},
                    RemotePathCase{"scpLike", s(" git@github.com:owner/name.git\t"), s("owner/name")},
                    RemotePathCase{"trailingSlash", s("https://github.com/owner/name/"), s("owner/name")},
                    RemotePathCase{"subgroups", s("https://gitlab.com/Group/Sub/Name.git"), s("group/sub/name")},
                    RemotePathCase{"singleSegment", s("https://github.com/name"), std::nullopt},
                    RemotePathCase{"hostOnly", s("https://github.com"), std::nullopt},
                    RemotePathCase{"localPath", s("/srv/git/owner/name"), std::nullopt}),
    CaseName());

} // namespace
