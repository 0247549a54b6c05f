#include "commit_graph_writer.h"
#include "git/git_repository.h"
#include "object_ids.h"
#include "platform/file_name_bytes.h"
#include "raw_name_file.h"
#include "support/git_fixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::unique_ptr<GitRepository> open(const QString& folder)
{
    auto repository = GitRepository::open(folder);
    EXPECT_TRUE(repository.has_value());
    return repository ? std::move(*repository) : nullptr;
}


// A commit holding every kind of tree entry: names with spaces and invalid
// UTF-8, an executable, a symbolic link, a nested folder and a submodule.
class TreeReading : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.init(QStringLiteral("repo"));
        fixture.write(QStringLiteral("repo/with space.txt"), "spaced\n");
        fixture.write(QStringLiteral("repo/dir/nested file.txt"), "nested\n");
        fixture.write(QStringLiteral("repo/dir/deeper/leaf"), "leaf\n");
        fixture.write(QStringLiteral("repo/run.sh"), "#!/bin/sh\n");
        QFile::setPermissions(fixture.path(QStringLiteral("repo/run.sh")),
                              QFile::permissions(fixture.path(QStringLiteral("repo/run.sh"))) | QFile::ExeOwner);
        ASSERT_TRUE(QFile::link(QStringLiteral("with space.txt"), fixture.path(QStringLiteral("repo/link"))));
        writeRawName(fixture.path(QStringLiteral("repo")), "caf\xe9 \xff.txt", "raw\n");
        fixture.git(QStringLiteral("repo"), {QStringLiteral("add"), QStringLiteral("--all")});
        fixture.git(QStringLiteral("repo"),
                    {QStringLiteral("update-index"), QStringLiteral("--add"), QStringLiteral("--cacheinfo"),
                     QStringLiteral("160000,1111111111111111111111111111111111111111,sub")});
        // Staging everything would drop the submodule, which has no folder here.
        fixture.git(QStringLiteral("repo"), {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                                             QStringLiteral("everything")});
        commit = fixture.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
        tree = fixture.git(QStringLiteral("repo"), {QStringLiteral("rev-parse"), commit + QStringLiteral("^{tree}")});
        repository = open(fixture.path(QStringLiteral("repo")));
        ASSERT_TRUE(repository);
    }

    // git ls-tree's entries, NUL-separated so names come unquoted, each name
    // as the bytes git gave.
    QList<GitRepository::TreeEntry> lsTree(const QStringList& arguments) const
    {
        const QByteArray out = fixture.gitBytes(
            QStringLiteral("repo"), QStringList{QStringLiteral("ls-tree"), QStringLiteral("-z")} + arguments);
        QList<GitRepository::TreeEntry> entries;
        for (const QByteArray& record : out.split('\0')) {
            const qsizetype tab = record.indexOf('\t');
            if (tab < 0)
                continue;
            const QList<QByteArray> fields = record.first(tab).split(' ');
            entries.append({QString::fromLatin1(fields[0]), FileNameBytes::text(record.sliced(tab + 1)),
                            id(QString::fromLatin1(fields[2]))});
        }
        return entries;
    }

    GitFixture fixture;
    QString commit;
    QString tree;
    std::unique_ptr<GitRepository> repository;
};

TEST_F(TreeReading, EntriesMatchGitLsTree)
{
    const auto entries = repository->treeEntries(id(tree));
    ASSERT_TRUE(entries.has_value()) << entries.error().message().toStdString();
    QList<GitRepository::TreeEntry> expected = lsTree({tree});
    // ls-tree pads folder modes to six digits; trees store "40000".
    for (auto& entry : expected)
        if (entry.mode == u"040000")
            entry.mode = QStringLiteral("40000");
    EXPECT_EQ(*entries, expected);

    QStringList modes;
    for (const auto& entry : *entries)
        modes.append(entry.mode);
    modes.sort();
    modes.removeDuplicates();
    EXPECT_EQ(modes, (QStringList{"100644", "100755", "120000", "160000", "40000"}));
}

TEST_F(TreeReading, FilesMatchRecursiveLsTreeWithoutSubmodules)
{
    const auto files = repository->treeFiles(id(tree), QString());
    ASSERT_TRUE(files.has_value()) << files.error().message().toStdString();
    QHash<QString, ObjectID> expected;
    for (const auto& entry : lsTree({QStringLiteral("-r"), tree}))
        if (entry.mode != u"160000")
            expected.insert(entry.name, entry.id);
    EXPECT_EQ(*files, expected);
    EXPECT_TRUE(files->contains(QStringLiteral("dir/deeper/leaf")));
    EXPECT_TRUE(files->contains(QStringLiteral("link")));
    EXPECT_FALSE(files->contains(QStringLiteral("sub")));
}

TEST_F(TreeReading, CommitTreeAndBlobMatchGit)
{
    const auto header = repository->commitTree(id(commit));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->tree, id(tree));
    EXPECT_TRUE(header->parents.isEmpty());

    const QString blob = fixture.git(QStringLiteral("repo"),
                                     {QStringLiteral("rev-parse"), commit + QStringLiteral(":dir/nested file.txt")});
    EXPECT_EQ(repository->blob(id(blob)), QByteArray("nested\n"));
}

TEST_F(TreeReading, WrongKindsAndMissingObjectsAreErrors)
{
    const ObjectID commitID = id(commit);
    const ObjectID treeID = id(tree);
    const ObjectID missing = id(QStringLiteral("1111111111111111111111111111111111111111"));
    EXPECT_EQ(repository->commitTree(treeID).error(),
              GitError::corrupt(treeID.shortHex() + QStringLiteral(" is not a commit")));
    EXPECT_EQ(repository->treeEntries(commitID).error(),
              GitError::corrupt(commitID.shortHex() + QStringLiteral(" is not a tree")));
    EXPECT_EQ(repository->treeFiles(commitID, QString()).error(),
              GitError::corrupt(commitID.shortHex() + QStringLiteral(" is not a tree")));
    EXPECT_EQ(repository->blob(treeID).error(),
              GitError::corrupt(treeID.shortHex() + QStringLiteral(" is not a blob")));
    EXPECT_EQ(repository->commitTree(missing).error(), GitError::missingObject(missing));
    // The submodule's commit is not in this repository: the walk skips it rather than reading it.
    EXPECT_TRUE(repository->treeFiles(treeID, QStringLiteral("top/")).has_value());
}

// A branchy history:
//
//   main:    m1 - m2 - m3 ------ M1 - m4 ------ M2
//                  \             /             /
//   feature:        f1 - f2 ---+- f3 -- f4 --+
//   other (orphan): o1
class HistoryWalks : public testing::Test {
protected:
    void SetUp() override
    {
        fixture.init(QStringLiteral("repo"));
        c[u"m1"_qs] = step(QStringLiteral("m1"));
        c[u"m2"_qs] = step(QStringLiteral("m2"));
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), QStringLiteral("feature")});
        c[u"f1"_qs] = step(QStringLiteral("f1"));
        c[u"f2"_qs] = step(QStringLiteral("f2"));
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        c[u"m3"_qs] = step(QStringLiteral("m3"));
        c[u"M1"_qs] = merge(QStringLiteral("M1"));
        c[u"m4"_qs] = step(QStringLiteral("m4"));
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("feature")});
        c[u"f3"_qs] = step(QStringLiteral("f3"));
        c[u"f4"_qs] = step(QStringLiteral("f4"));
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        c[u"M2"_qs] = merge(QStringLiteral("M2"));
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--orphan"), QStringLiteral("other")});
        c[u"o1"_qs] = step(QStringLiteral("o1"));
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
        repository = open(fixture.path(QStringLiteral("repo")));
        ASSERT_TRUE(repository);
    }

    QString git(const QStringList& arguments) const { return fixture.git(QStringLiteral("repo"), arguments); }

    QString step(const QString& name)
    {
        fixture.write(QStringLiteral("repo/") + name, name.toUtf8());
        return fixture.commit(QStringLiteral("repo"), name + QStringLiteral("\n\nbody of ") + name);
    }

    QString merge(const QString& name)
    {
        git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-ff"), QStringLiteral("-m"), name,
             QStringLiteral("feature")});
        return git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
    }

    QList<ObjectID> ids(const QString& lines) const
    {
        QList<ObjectID> result;
        for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts))
            result.append(id(line));
        return result;
    }

    GitFixture fixture;
    QHash<QString, QString> c;
    std::unique_ptr<GitRepository> repository;
};

// The log from `start` holds the commits and details of git's first-parent log.
void expectLogLikeGit(const GitFixture& fixture, const GitRepository& repository, const QString& start)
{
    const QList<GitRepository::LogEntry> log = repository.log(id(start), 50);
    QList<ObjectID> walked;
    for (const auto& entry : log)
        walked.append(entry.id);
    QList<ObjectID> expected;
    const QString git = fixture.git(QStringLiteral("repo"), {QStringLiteral("log"), QStringLiteral("--first-parent"),
                                                             QStringLiteral("--format=%H"), start});
    for (const QString& line : git.split(u'\n', Qt::SkipEmptyParts))
        expected.append(id(line));
    EXPECT_EQ(walked, expected) << start.toStdString();

    const QStringList details =
        fixture
            .git(QStringLiteral("repo"), {QStringLiteral("log"), QStringLiteral("--first-parent"),
                                          QStringLiteral("--format=%P%x09%an%x09%at%x09%s"), start})
            .split(u'\n');
    ASSERT_EQ(details.size(), log.size());
    for (qsizetype i = 0; i < log.size(); ++i) {
        const QStringList fields = details[i].split(u'\t');
        const QString firstParent = fields[0].section(u' ', 0, 0);
        EXPECT_EQ(log[i].parent, firstParent.isEmpty() ? std::nullopt : std::optional(id(firstParent)));
        EXPECT_EQ(log[i].author, fields[1]);
        EXPECT_EQ(log[i].date, QDateTime::fromSecsSinceEpoch(fields[2].toLongLong(), Qt::UTC));
        EXPECT_EQ(log[i].headline, fields[3]);
    }
}

TEST_F(HistoryWalks, LogFollowsFirstParentsLikeGit)
{
    for (const QString& start : {u"M2"_qs, u"f4"_qs, u"m2"_qs})
        expectLogLikeGit(fixture, *repository, c[start]);
}

TEST_F(HistoryWalks, LogHonoursItsLimitAndStopsAtNonCommits)
{
    const ObjectID head = id(c[u"M2"_qs]);
    EXPECT_TRUE(repository->log(head, 0).isEmpty());
    const auto one = repository->log(head, 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].id, head);
    EXPECT_EQ(repository->log(head, 3).size(), 3);
    const QString tree = git({QStringLiteral("rev-parse"), c[u"M2"_qs] + QStringLiteral("^{tree}")});
    EXPECT_TRUE(repository->log(id(tree), 50).isEmpty());
    EXPECT_TRUE(repository->log(id(QStringLiteral("1111111111111111111111111111111111111111")), 50).isEmpty());
}

TEST_F(HistoryWalks, CommitTreeListsBothParentsOfAMergeInOrder)
{
    const auto header = repository->commitTree(id(c[u"M2"_qs]));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->parents, (QList<ObjectID>{id(c[u"m4"_qs]), id(c[u"f4"_qs])}));
}

TEST_F(HistoryWalks, MergeBaseMatchesGit)
{
    const QList<std::pair<QString, QString>> pairs{
        {u"f2"_qs, u"m3"_qs},
        {u"m3"_qs, u"f2"_qs},
        {u"f4"_qs, u"m4"_qs},
        {u"M2"_qs, u"f3"_qs},
        {u"m1"_qs, u"M2"_qs},
        {u"M2"_qs, u"m1"_qs},
        {u"f4"_qs, u"f4"_qs},
        // A walk taking one generation per side meets m2 two steps up from M1
        // and from f1, before it reaches f1 itself through f2.
        {u"M1"_qs, u"f1"_qs},
        {u"f1"_qs, u"M1"_qs},
    };
    for (const auto& [a, b] : pairs) {
        const QString expected = git({QStringLiteral("merge-base"), c[a], c[b]});
        EXPECT_EQ(repository->mergeBase(id(c[a]), id(c[b])), id(expected)) << a.toStdString() << " " << b.toStdString();
    }
}

TEST_F(HistoryWalks, UnrelatedHistoriesHaveNoMergeBase)
{
    EXPECT_NE(fixture.run(QStringLiteral("repo"), {QStringLiteral("merge-base"), c[u"o1"_qs], c[u"M2"_qs]}).status, 0);
    EXPECT_EQ(repository->mergeBase(id(c[u"o1"_qs]), id(c[u"M2"_qs])), std::nullopt);
}

// Commits written with chosen committer dates (in brackets), so that neither
// generation nor date order finds the base by stopping at the first common
// commit:
//
//   r(100) - a1(110) - a2(120) - a3(130) - a4(140) - a5(150) - Mm(200)
//   a1 - s1(50) - ... - s6(55), merged into Mm: a side branch dated before
//        its own start and merged late
//   a3 - x1(135) and a3 - y1(135); X2(160) merges x1 + y1, Y2(161) y1 + x1:
//        two equally good bases of the same date
//   a5 - k1(500) - j(70) - k2(80); P(600) and Q(601) both merge k2 + k1: the
//        walk meets k1 first and stops before learning that k2 descends from it
//   O(170) merges a5, x1 and y1
//   a3 - z(300) - x3(135) and a3 - y3(135); X3(310) and Y3(311) both merge
//        y3 + x3: two bases of the same date where a graph's corrected dates
//        put x3 above y3, so with a graph git names the other one first
//   o1(300): unrelated
//
// Each row keeps git's commit-graph differently; git's answers are read with
// the same files in place.
enum class GraphLayout {
    none,
    // The ancestors of main only: the other commits are newer than the graph.
    mainOnly,
    everything,
    everythingWithLevels,
    // The ancestors of main in one layer, the rest in a second.
    twoLayers,
};

class DatedHistory : public testing::TestWithParam<GraphLayout> {
protected:
    void SetUp() override
    {
        fixture.init(QStringLiteral("repo"));
        commitAt(u"r"_qs, 100, {});
        commitAt(u"a1"_qs, 110, {u"r"_qs});
        commitAt(u"a2"_qs, 120, {u"a1"_qs});
        commitAt(u"a3"_qs, 130, {u"a2"_qs});
        commitAt(u"a4"_qs, 140, {u"a3"_qs});
        commitAt(u"a5"_qs, 150, {u"a4"_qs});
        QString previous = u"a1"_qs;
        for (int i = 1; i <= 6; ++i) {
            const QString name = u"s"_qs + QString::number(i);
            commitAt(name, 49 + i, {previous});
            previous = name;
        }
        commitAt(u"Mm"_qs, 200, {u"a5"_qs, u"s6"_qs});
        commitAt(u"x1"_qs, 135, {u"a3"_qs});
        commitAt(u"y1"_qs, 135, {u"a3"_qs});
        commitAt(u"X2"_qs, 160, {u"x1"_qs, u"y1"_qs});
        commitAt(u"Y2"_qs, 161, {u"y1"_qs, u"x1"_qs});
        commitAt(u"k1"_qs, 500, {u"a5"_qs});
        commitAt(u"j"_qs, 70, {u"k1"_qs});
        commitAt(u"k2"_qs, 80, {u"j"_qs});
        commitAt(u"P"_qs, 600, {u"k2"_qs, u"k1"_qs});
        commitAt(u"Q"_qs, 601, {u"k2"_qs, u"k1"_qs});
        commitAt(u"O"_qs, 170, {u"a5"_qs, u"x1"_qs, u"y1"_qs});
        commitAt(u"z"_qs, 300, {u"a3"_qs});
        commitAt(u"x3"_qs, 135, {u"z"_qs});
        commitAt(u"y3"_qs, 135, {u"a3"_qs});
        commitAt(u"X3"_qs, 310, {u"y3"_qs, u"x3"_qs});
        commitAt(u"Y3"_qs, 311, {u"y3"_qs, u"x3"_qs});
        commitAt(u"o1"_qs, 300, {});
        fixture.git(QStringLiteral("repo"),
                    {QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), c[u"Mm"_qs]});
        const GraphLayout layout = GetParam();
        if (layout == GraphLayout::mainOnly)
            writeCommitGraph(fixture, QStringLiteral("repo"), CommitGraphWrite::single);
        if (layout == GraphLayout::twoLayers)
            writeCommitGraph(fixture, QStringLiteral("repo"), CommitGraphWrite::splitLayer);
        for (auto named = c.cbegin(); named != c.cend(); ++named)
            fixture.git(QStringLiteral("repo"),
                        {QStringLiteral("update-ref"), QStringLiteral("refs/tags/") + named.key(), named.value()});
        if (layout == GraphLayout::everything)
            writeCommitGraph(fixture, QStringLiteral("repo"), CommitGraphWrite::single);
        if (layout == GraphLayout::everythingWithLevels)
            writeCommitGraph(fixture, QStringLiteral("repo"), CommitGraphWrite::singleWithLevels);
        if (layout == GraphLayout::twoLayers)
            writeCommitGraph(fixture, QStringLiteral("repo"), CommitGraphWrite::splitLayer);
        repository = open(fixture.path(QStringLiteral("repo")));
        ASSERT_TRUE(repository);
    }

    // Writes a commit with the empty tree through git hash-object, dated `time`.
    void commitAt(const QString& name, qint64 time, const QStringList& parents)
    {
        QByteArray text = "tree 4b825dc642cb6eb9a060e54bf8d69288fbee4904\n";
        for (const QString& parent : parents)
            text += "parent " + c[parent].toLatin1() + '\n';
        const QByteArray stamp = QByteArray::number(time) + " +0000\n";
        text +=
            "author A <a@example.com> " + stamp + "committer C <c@example.com> " + stamp + '\n' + name.toUtf8() + '\n';
        const QString file = QStringLiteral("objects/") + name;
        fixture.write(file, text);
        c[name] =
            fixture.git(QStringLiteral("repo"), {QStringLiteral("hash-object"), QStringLiteral("-t"),
                                                 QStringLiteral("commit"), QStringLiteral("-w"), fixture.path(file)});
    }

    GitFixture fixture;
    QHash<QString, QString> c;
    std::unique_ptr<GitRepository> repository;
};

TEST_P(DatedHistory, MergeBaseOfEveryPairMatchesGit)
{
    EXPECT_EQ(repository->commitGraph() != nullptr, GetParam() != GraphLayout::none);
    const QStringList tips{u"r"_qs,  u"a1"_qs, u"a3"_qs, u"a5"_qs, u"s1"_qs, u"s3"_qs, u"s6"_qs,
                           u"Mm"_qs, u"x1"_qs, u"y1"_qs, u"X2"_qs, u"Y2"_qs, u"k1"_qs, u"P"_qs,
                           u"Q"_qs,  u"O"_qs,  u"X3"_qs, u"Y3"_qs, u"o1"_qs};
    for (const QString& a : tips) {
        for (const QString& b : tips) {
            const GitFixture::Output git =
                fixture.run(QStringLiteral("repo"), {QStringLiteral("merge-base"), c[a], c[b]});
            const std::optional<ObjectID> expected =
                git.status == 0 ? std::optional(id(git.stdout.trimmed())) : std::nullopt;
            EXPECT_EQ(repository->mergeBase(id(c[a]), id(c[b])), expected) << a.toStdString() << " " << b.toStdString();
        }
    }
}

TEST_P(DatedHistory, LogMatchesGit)
{
    for (const QString& start : {u"Mm"_qs, u"P"_qs, u"O"_qs, u"Y2"_qs})
        expectLogLikeGit(fixture, *repository, c[start]);
}

INSTANTIATE_TEST_SUITE_P(GitHistory, DatedHistory,
                         testing::Values(GraphLayout::none, GraphLayout::mainOnly, GraphLayout::everything,
                                         GraphLayout::everythingWithLevels, GraphLayout::twoLayers),
                         [](const auto& info) {
                             switch (info.param) {
                             case GraphLayout::none:
                                 return "WithoutGraph";
                             case GraphLayout::mainOnly:
                                 return "GraphOfMainOnly";
                             case GraphLayout::everything:
                                 return "Graph";
                             case GraphLayout::everythingWithLevels:
                                 return "GraphWithLevels";
                             case GraphLayout::twoLayers:
                                 return "SplitGraph";
                             }
                             return "";
                         });

TEST_F(HistoryWalks, IsAheadComparesHeadWithTheBranch)
{
    const auto headAt = [&](const QString& commit) {
        git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("--detach"), c[commit]});
    };
    git({QStringLiteral("branch"), QStringLiteral("tip"), c[u"m4"_qs]});
    headAt(u"m4"_qs);
    EXPECT_EQ(repository->isAhead(QStringLiteral("tip")), false);
    headAt(u"m3"_qs);
    EXPECT_EQ(repository->isAhead(QStringLiteral("tip")), false);
    // f1 is reached from m4 only through the feature branch.
    headAt(u"f1"_qs);
    EXPECT_EQ(repository->isAhead(QStringLiteral("tip")), false);
    headAt(u"M2"_qs);
    EXPECT_EQ(repository->isAhead(QStringLiteral("tip")), true);
    headAt(u"f4"_qs);
    EXPECT_EQ(repository->isAhead(QStringLiteral("tip")), true);
    EXPECT_EQ(repository->isAhead(QStringLiteral("absent")), std::nullopt);
    EXPECT_EQ(repository->isAhead(QStringLiteral("other")), std::nullopt);

    // origin's branch wins over the local one of the same name.
    git({QStringLiteral("update-ref"), QStringLiteral("refs/remotes/origin/tip"), c[u"f4"_qs]});
    EXPECT_EQ(repository->isAhead(QStringLiteral("tip")), false);
}

} // namespace

namespace {

// What a repository says to read in place of its history: a commit given
// other parents by a graft, by a replacement made with "git replace
// --graft", and a commit replaced by another, packed or loose. The log
// follows them as git's does.
struct RewriteRow {
    const char* name;
    // Rewrites the history of "repo", whose commits are c[0] to c[4], oldest
    // first.
    void (*rewrite)(const GitFixture&, const QStringList& c);
};

const RewriteRow rewriteRows[] = {
    {"Graft", [](const GitFixture& f,
                 const QStringList& c) { f.write("repo/.git/info/grafts", (c[3] + ' ' + c[1] + '\n').toUtf8()); }},
    {"GraftedRoot",
     [](const GitFixture& f, const QStringList& c) { f.write("repo/.git/info/grafts", (c[2] + '\n').toUtf8()); }},
    {"ReplacedByAGraft",
     [](const GitFixture& f, const QStringList& c) {
         f.git("repo", {"replace", "--graft", c[3], c[0]});
     }},
    {"ReplacedAndPacked",
     [](const GitFixture& f, const QStringList& c) {
         f.git("repo", {"replace", c[2], c[0]});
         f.git("repo", {"pack-refs", "--all"});
     }},
};

class HistoryRewrite : public testing::TestWithParam<RewriteRow> {};

TEST_P(HistoryRewrite, LogFollowsItAsGitDoes)
{
    GitFixture fixture;
    fixture.init("repo");
    QStringList c;
    for (int n = 0; n < 5; ++n) {
        fixture.write("repo/a.txt", QByteArray::number(n) + '\n');
        c << fixture.commit("repo", QStringLiteral("c%1").arg(n));
    }
    GetParam().rewrite(fixture, c);
    const QString git = fixture.git("repo", {"log", "--format=%H %s", c[4]});
    const auto repository = open(fixture.path("repo"));
    ASSERT_TRUE(repository);
    QStringList ours;
    for (const GitRepository::LogEntry& entry : repository->log(id(c[4]), 50))
        ours << entry.id.hex() + u' ' + entry.headline;
    EXPECT_EQ(ours.join(u'\n'), git);
    EXPECT_NE(ours.size(), 5);
}

INSTANTIATE_TEST_SUITE_P(GitHistory, HistoryRewrite, testing::ValuesIn(rewriteRows),
                         [](const testing::TestParamInfo<RewriteRow>& info) { return std::string(info.param.name); });

} // namespace
