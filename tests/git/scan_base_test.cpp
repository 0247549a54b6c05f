/*
 * Checks how WorkingTreeScanner picks the commit to compare with, lists that commit's files and
 * then reports the status of the files on disk. chooseBase turns a CodeBase into a commit and a
 * label, and baseFiles lists that commit either from its trees alone or with the help of a parsed
 * index. The index is only a shortcut, so several tests build the list both ways and demand the
 * same result. The last test runs a full scan over a folder that mixes tracked, moved, deleted,
 * ignored and nested files. All of them work on real repositories made by GitFixture.
 */
#include "git/git_index.h"
#include "git/git_repository.h"
#include "git/working_tree_scanner.h"

#include "support/git_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString dot = QStringLiteral(" \u00b7 ");

// The optional is dereferenced without a check, so this takes only full forty-digit ids, such as
// those git prints.
ObjectID idOf(const QString& hex)
{
    return *ObjectID::fromHex(QStringView(hex));
}

TEST(ScanBase, ChoosesCommitAndLabelFallingBackToHead)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    fixture.write("src/a/x.txt", "x");
    fixture.write("src/y.txt", "y");
    const ObjectID first = idOf(fixture.commit(fixture.root(), "first"));
    // The new branch starts at the first commit and gets the second one, so main stays at first.
    // That makes first the branch point expected below.
    fixture.git(fixture.root(), {"switch", "-q", "-c", "feature"});
    fixture.write("z.txt", "z");
    const ObjectID head = idOf(fixture.commit(fixture.root(), "second"));
    auto repository = GitRepository::open(fixture.root());
    ASSERT_TRUE(repository);
    const GitRepository& repo = **repository;

    const auto last = WorkingTreeScanner::chooseBase(CodeBase::lastCommit(), head, repo);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->commit, head);
    EXPECT_EQ(last->label, QStringLiteral("last commit") + dot + head.hex().left(7));

    const auto branch = WorkingTreeScanner::chooseBase(CodeBase::branchPoint(), head, repo);
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->commit, first);
    EXPECT_EQ(branch->label, QStringLiteral("branch left main") + dot + first.hex().left(7));

    const auto picked = WorkingTreeScanner::chooseBase(CodeBase::commit(first), head, repo);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->commit, first);
    EXPECT_EQ(picked->label, QStringLiteral("commit ") + first.hex().left(7));

    // An id of twenty equal bytes that no object here has. A picked commit that can't be found
    // falls back to HEAD, and the label must say so by matching the one for the last commit.
    ObjectID::Bytes absent;
    absent.fill(7);
    const auto missing = WorkingTreeScanner::chooseBase(CodeBase::commit(ObjectID(absent)), head, repo);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->commit, head);
    EXPECT_EQ(missing->label, last->label);

    const auto files = WorkingTreeScanner::baseFiles(first, repo);
    ASSERT_TRUE(files);
    // The first commit holds src/a/x.txt and src/y.txt; z.txt came with the second and must not be
    // listed. Folders are collected at each level, so src/a brings src along.
    EXPECT_EQ(files->files.keys().size(), 2);
    EXPECT_EQ(files->folders, (QSet<QString>{"src/a", "src"}));
}

// Where git's cache of trees records the commit's tree, the index stands for
// the trees; once a change is staged, the trees are read.
TEST(ScanBase, IndexRecordingTheCommitsTreeGivesItsFiles)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    fixture.write("src/a/x.txt", "x");
    fixture.write("tool.sh", "run");
    // The execute bit makes git store mode 100755 rather than 100644, so the modes compared below
    // are not all the same.
    QFile::setPermissions(fixture.path("tool.sh"), QFile::permissions(fixture.path("tool.sh")) | QFile::ExeOwner);
    ASSERT_EQ(::symlink("tool.sh", QFile::encodeName(fixture.path("link")).constData()), 0);
    const ObjectID commit = idOf(fixture.commit(fixture.root(), "first"));
    // Mode 160000 marks a submodule entry, whose id is a commit. Writing it straight into the
    // index needs no real submodule repository.
    fixture.git(fixture.root(), {"update-index", "--add", "--cacheinfo", "160000," + commit.hex() + ",module"});
    // A plain commit takes the index as it stands, so the module entry goes in although there is
    // no folder behind it.
    fixture.git(fixture.root(), {"commit", "-q", "-m", "module"});
    const ObjectID withModule = idOf(fixture.git(fixture.root(), {"rev-parse", "HEAD"}));
    auto repository = GitRepository::open(fixture.root());
    ASSERT_TRUE(repository);

    // Reads the index from disk on each call, because the git commands in between rewrite it.
    const auto readIndex = [&] {
        QFile file(fixture.path(".git/index"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        auto index = GitIndex::parse(file.readAll(), QDateTime::currentSecsSinceEpoch());
        EXPECT_TRUE(index);
        // A failed parse has already been recorded as a test failure; the empty index only gives
        // the lambda something to return.
        return index ? *index : GitIndex{};
    };
    // The same paths with the same blob ids and modes; stat data comes only
    // with the index.
    const auto same = [](const WorkingTreeScanner::BaseFiles& a, const WorkingTreeScanner::BaseFiles& b) {
        const auto matches = [&](const QString& path) {
            const auto other = b.files.constFind(path);
            return other != b.files.cend() && other->id == a.files[path].id && other->mode == a.files[path].mode;
        };
        // Looking from a to b is enough: with equal sizes and each path of a found in b, b can't
        // hold an extra one.
        return a.files.size() == b.files.size() && std::ranges::all_of(a.files.keys(), matches) &&
               a.folders == b.folders;
    };
    const GitIndex index = readIndex();
    // With no index passed, this list comes from the commit's trees and serves as the reference
    // for the others.
    const auto fromTrees = WorkingTreeScanner::baseFiles(withModule, **repository);
    ASSERT_TRUE(fromTrees);
    EXPECT_EQ(fromTrees->files["tool.sh"].mode, 0100755u);
    EXPECT_EQ(fromTrees->files["link"].mode, 0120000u);
    // The module is in the commit, as ls-tree confirms, but it is not a file and must stay out of
    // the file list.
    EXPECT_FALSE(fromTrees->files.contains("module"));
    EXPECT_TRUE(fixture.git(fixture.root(), {"ls-tree", "HEAD"}).contains("160000 commit"));
    // The commit left git's tree cache valid for the whole index, which is the precondition for
    // the shortcut tested next.
    ASSERT_TRUE(index.tree());
    const auto fromIndex = WorkingTreeScanner::baseFiles(withModule, **repository, &index);
    ASSERT_TRUE(fromIndex);
    EXPECT_TRUE(same(*fromIndex, *fromTrees));

    // Another commit's tree, or a staged change, leaves the index out.
    const auto older = WorkingTreeScanner::baseFiles(commit, **repository, &index);
    ASSERT_TRUE(older);
    EXPECT_TRUE(same(*older, *WorkingTreeScanner::baseFiles(commit, **repository)));
    // Staging one file makes the cached trees of src/a, src and the root invalid, so the index no
    // longer has a tree id as a whole.
    fixture.write("src/a/x.txt", "staged");
    fixture.git(fixture.root(), {"add", "src/a/x.txt"});
    const GitIndex changed = readIndex();
    EXPECT_FALSE(changed.tree());
    // The answer must still describe the commit: src/a/x.txt keeps the blob id of "x", not that of
    // "staged".
    EXPECT_TRUE(same(*WorkingTreeScanner::baseFiles(withModule, **repository, &changed), *fromTrees));
}

// Once changes are staged, the folders whose trees git's cache still records
// as the commit's are taken from the index without reading those trees; the
// rest are read and the index's entries changed to match them.
TEST(ScanBase, StagedChangesReadOnlyTheTreesTheyTouch)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    // Each file contains its own path, so the blobs all differ and a mixed-up id can't go
    // unnoticed.
    for (const char* file : {"keep/a.txt", "keep/deep/b.txt", "edit/c.txt", "edit/d.txt", "gone/e.txt", "top.txt"})
        fixture.write(file, file);
    const ObjectID first = idOf(fixture.commit(fixture.root(), "first"));
    // Puts a submodule inside the folder that stays untouched, so it has to come from the index
    // too, not from a tree.
    fixture.git(fixture.root(), {"update-index", "--add", "--cacheinfo", "160000," + first.hex() + ",keep/module"});
    fixture.git(fixture.root(), {"commit", "-q", "-m", "module"});
    const ObjectID commit = idOf(fixture.git(fixture.root(), {"rev-parse", "HEAD"}));
    // The changes cover the ways index and commit can differ: a file edited, added and removed in
    // one folder, a folder only the index has, a folder only the commit has, and a change of mode
    // alone. Nothing under keep is touched.
    fixture.write("edit/c.txt", "staged");
    fixture.write("edit/new.txt", "new");
    fixture.write("new/f.txt", "f");
    fixture.git(fixture.root(), {"add", "edit/c.txt", "edit/new.txt", "new/f.txt"});
    fixture.git(fixture.root(), {"rm", "-q", "edit/d.txt"});
    fixture.git(fixture.root(), {"rm", "-q", "-r", "gone"});
    fixture.git(fixture.root(), {"update-index", "--chmod=+x", "top.txt"});

    QFile file(fixture.path(".git/index"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto index = GitIndex::parse(file.readAll(), QDateTime::currentSecsSinceEpoch());
    ASSERT_TRUE(index);
    const ObjectID kept = idOf(fixture.git(fixture.root(), {"rev-parse", "HEAD:keep"}));
    // Confirms the starting point: the root's cached tree is invalid, while the one for keep is
    // still recorded and equals the commit's.
    ASSERT_FALSE(index->tree());
    ASSERT_EQ(index->cachedTree("keep"), kept);
    auto repository = GitRepository::open(fixture.root());
    ASSERT_TRUE(repository);

    const auto fromTrees = WorkingTreeScanner::baseFiles(commit, **repository);
    const auto fromIndex = WorkingTreeScanner::baseFiles(commit, **repository, &*index);
    ASSERT_TRUE(fromTrees && fromIndex);
    // Turns a list into sorted lines so that two of them can be compared whatever their hash
    // order, and a failure shows the differing paths.
    const auto described = [](const WorkingTreeScanner::BaseFiles& base) {
        QStringList lines;
        QSet<quint32> orders;
        for (auto it = base.files.cbegin(); it != base.files.cend(); ++it) {
            lines << it.key() + u' ' + QString::number(it->mode, 8) + u' ' + it->id.hex();
            // The order numbers may differ between the two ways of listing, so they stay out of
            // the lines. What is checked is that each lies below base.orders and, through the size
            // of the set, that no two files share one.
            EXPECT_LT(it->order, base.orders) << it.key().toStdString();
            orders.insert(it->order);
        }
        EXPECT_EQ(orders.size(), base.files.size());
        for (auto it = base.submodules.cbegin(); it != base.submodules.cend(); ++it)
            lines << it.key() + QStringLiteral(" module ") + it->hex();
        QStringList folders(base.folders.cbegin(), base.folders.cend());
        folders.sort();
        lines.sort();
        return lines + folders;
    };
    EXPECT_EQ(described(*fromIndex), described(*fromTrees));
    EXPECT_TRUE(fromTrees->submodules.contains("keep/module"));
    // Staged changes must not leak into the base: top.txt keeps its committed mode although the
    // index has it executable, and gone/e.txt is still listed.
    EXPECT_EQ(fromTrees->files.value("top.txt").mode, 0100644u);
    EXPECT_TRUE(fromTrees->files.contains("gone/e.txt"));

    // The folder the index stands for is never read: its tree may be gone.
    ASSERT_TRUE(QFile::remove(fixture.path(".git/objects/" + kept.hex().left(2) + u'/' + kept.hex().mid(2))));
    // The repository is opened again so that the reads below start from the changed object store.
    auto reopened = GitRepository::open(fixture.root());
    ASSERT_TRUE(reopened);
    // Without the index the listing has to fail, which proves that the removed tree was needed.
    // With the index the same call succeeds, so keep's tree was not read.
    EXPECT_FALSE(WorkingTreeScanner::baseFiles(commit, **reopened));
    const auto withoutTree = WorkingTreeScanner::baseFiles(commit, **reopened, &*index);
    ASSERT_TRUE(withoutTree) << withoutTree.error().message().toStdString();
    EXPECT_EQ(described(*withoutTree), described(*fromTrees));
}

TEST(ScanBase, RepositoryWithoutCommitsHasNoBase)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    auto repository = GitRepository::open(fixture.root());
    ASSERT_TRUE(repository);
    ObjectID::Bytes some;
    some.fill(3);
    // With no HEAD there is nothing to fall back to, so all three choices, even a picked commit,
    // succeed with no commit and the same label.
    for (const CodeBase& base : {CodeBase::lastCommit(), CodeBase::branchPoint(), CodeBase::commit(ObjectID(some))}) {
        const auto chosen = WorkingTreeScanner::chooseBase(base, std::nullopt, **repository);
        ASSERT_TRUE(chosen);
        EXPECT_FALSE(chosen->commit);
        EXPECT_EQ(chosen->label, QStringLiteral("no commits yet"));
    }
}

} // namespace

namespace {

TEST(WorkingTreeScan, ListsStatusesAgainstHead)
{
    GitFixture fixture;
    fixture.init(fixture.root());
    fixture.write(".gitignore", ".env\n*.o\nbuild/\n");
    fixture.write("keep.txt", "keep");
    fixture.write("edit.txt", "old");
    fixture.write("gone.txt", "gone");
    fixture.write("a/moved.txt", "moved");
    fixture.write("build/tracked.txt", "t");
    // The path matches build/ in .gitignore, so git adds it only with -f. Once tracked, it must be
    // listed as unchanged in spite of the pattern.
    fixture.git(fixture.root(), {"add", "-f", "build/tracked.txt"});
    fixture.commit(fixture.root(), "base");
    fixture.write("edit.txt", "new content");
    QFile::remove(fixture.path("gone.txt"));
    // QFile::rename doesn't create folders, so the target's folder has to exist first.
    QDir().mkpath(fixture.path("b"));
    // Moved on disk without telling git: the index still has the old path. The scan has to pair
    // the two by itself and list only b/moved.txt, as renamed.
    QFile::rename(fixture.path("a/moved.txt"), fixture.path("b/moved.txt"));
    fixture.write("new.txt", "new");
    // Three ignored files with different outcomes: .env is listed as ignored, while main.o and
    // build/other.txt don't appear at all.
    fixture.write(".env", "secret");
    fixture.write("main.o", "obj");
    fixture.write("build/other.txt", "o");
    // No pattern in .gitignore matches these two, yet only other.json is expected in the list.
    fixture.write("sub/.claude/settings.local.json", "{}");
    fixture.write("sub/.claude/other.json", "{}");
    // A repository inside the scanned one: its files belong to it and must not be listed here.
    fixture.init(fixture.path("nested"));
    fixture.write("nested/inner.txt", "i");

    WorkingTreeScanner scanner(fixture.root());
    const auto scan = scanner.scan(CodeBase::lastCommit());
    ASSERT_TRUE(scan) << scan.error().message().toStdString();
    QStringList listed;
    // Path and status are joined into one string, so a mismatch prints something readable.
    for (const CodeFile& file : scan->files)
        listed << file.path + u'=' + QString::number(int(file.status));
    const auto entry = [](const char* path, FileStatus status) {
        return QString::fromUtf8(path) + u'=' + QString::number(int(status));
    };
    // Comparing the lists checks the order too: files come sorted by path, with a deleted one in
    // its place among the others.
    EXPECT_EQ(listed,
              (QStringList{entry(".env", FileStatus::ignored), entry(".gitignore", FileStatus::unchanged),
                           entry("b/moved.txt", FileStatus::renamed), entry("build/tracked.txt", FileStatus::unchanged), entry("edit.txt", FileStatus::modified),
                           entry("gone.txt", FileStatus::deleted), entry("keep.txt", FileStatus::unchanged),
                           entry("new.txt", FileStatus::added), entry("sub/.claude/other.json", FileStatus::added)}))
        << listed.join(u' ').toStdString();
    EXPECT_EQ(scan->branch, QStringLiteral("main"));
    EXPECT_FALSE(scan->truncated);
}

} // namespace
