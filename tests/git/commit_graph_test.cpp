/*
 * Checks the commit-graph reader against git on one small history with a merge and an octopus
 * merge. The shared fixture builds that history, writes the graph in the layout asked for and adds
 * one commit the graph lacks. The tests then open the repository and compare stored commits, merge
 * bases and first-parent logs with git's answers. Damaged graphs must be dropped whole, with a log
 * line, while the answers stay the same. The log is installed before a repository is opened, and
 * damage is done after the history is made.
 */
#include "commit_graph_writer.h"
#include "git/commit_graph.h"
#include "git/git_repository.h"
#include "object_ids.h"
#include "platform/log_ring.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The form in which make() writes the graph. singleWithLevels is the one whose generations are not
// corrected dates; twoLayers is a chain of two files.
enum class Layout { single, singleWithLevels, twoLayers };

// The layers of the split chain, base first.
QStringList layers(const QString& objects)
{
    QFile chain(objects + u"/info/commit-graphs/commit-graph-chain"_s);
    EXPECT_TRUE(chain.open(QIODevice::ReadOnly));
    QStringList paths;
    for (const QByteArray& line : chain.readAll().split('\n'))
        if (!line.isEmpty())
            paths.append(objects + u"/info/commit-graphs/graph-"_s + QString::fromLatin1(line) + u".graph"_s);
    // The damage cases take first() as the base layer and last() as the upper one, which holds
    // only for a chain of exactly two.
    EXPECT_EQ(paths.size(), 2);
    return paths;
}

// A history with a merge and an octopus merge of main and two branches:
//
//   main: c1 - c2 - c3 - M - O - c7    (c7 is newer than the graph)
//          \     \     /   /|
//           \     +- b1    / |
//            +- b2 --------+  |
//                 c2 - b3 ----+
//
// With two layers, the lower one holds the history up to M.
class CommitGraphHistory : public testing::Test {
protected:
    void SetUp() override { fixture.init(u"repo"_s); }

    QString git(const QStringList& arguments) const { return fixture.git(u"repo"_s, arguments); }
    // Commits one new file named after the commit. As no two commits touch the same file, the
    // merges in make() can't conflict.
    QString step(const QString& name)
    {
        fixture.write(u"repo/"_s + name + u".txt"_s, name.toUtf8());
        return fixture.commit(u"repo"_s, name);
    }
    // Ends back on main, so that the next step() or merge continues main and not the new branch.
    QString onBranch(const QString& branch, const QString& from, const QString& name)
    {
        git({u"switch"_s, u"-q"_s, u"-c"_s, branch, from});
        const QString made = step(name);
        git({u"switch"_s, u"-q"_s, u"main"_s});
        return made;
    }

    // The order of steps decides what each layer holds. For two layers the first write comes right
    // after M, so b2, b3 and O are left for the upper one, and O then has a parent in each layer:
    // M below, b2 and b3 beside it.
    void make(Layout layout)
    {
        const QString c1 = step(u"c1"_s);
        const QString c2 = step(u"c2"_s);
        onBranch(u"b1"_s, c2, u"b1"_s);
        step(u"c3"_s);
        git({u"merge"_s, u"-q"_s, u"--no-ff"_s, u"-m"_s, u"M"_s, u"b1"_s});
        if (layout == Layout::twoLayers)
            writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::splitLayer);
        onBranch(u"b2"_s, c1, u"b2"_s);
        onBranch(u"b3"_s, c2, u"b3"_s);
        git({u"merge"_s, u"-q"_s, u"--no-ff"_s, u"-m"_s, u"O"_s, u"b2"_s, u"b3"_s});
        switch (layout) {
        case Layout::single:
            writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::single);
            break;
        case Layout::singleWithLevels:
            writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::singleWithLevels);
            break;
        case Layout::twoLayers:
            writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::splitLayer);
            break;
        }
        // Made after the last write, so the tip of main is not in the graph and a walk from it has
        // to start from the commit itself before it reaches stored ones.
        newest = step(u"c7"_s);
    }

    std::unique_ptr<GitRepository> open() const
    {
        auto repository = GitRepository::open(fixture.path(u"repo"_s));
        EXPECT_TRUE(repository.has_value());
        return repository ? std::move(*repository) : nullptr;
    }

    // Every pair of branch tips and commits of note has git's merge base, and
    // the log from each is git's; `gitOptions` go before git's command.
    void expectWalksLikeGit(const GitRepository& repository, const QStringList& gitOptions) const
    {
        // main~2 is M: main is c7 and main~1 is O.
        const QStringList tips{u"main"_s, u"b1"_s, u"b2"_s, u"b3"_s, u"main~2"_s};
        QHash<QString, ObjectID> ids;
        for (const QString& tip : tips)
            ids[tip] = id(git(gitOptions + QStringList{u"rev-parse"_s, tip}));
        for (const QString& a : tips) {
            // Pairs are taken in both orders and with themselves, so a result that depends on
            // which side comes first shows up.
            for (const QString& b : tips) {
                const QString expected = git(gitOptions + QStringList{u"merge-base"_s, a, b});
                EXPECT_EQ(repository.mergeBase(ids[a], ids[b]), id(expected))
                    << a.toStdString() << " " << b.toStdString();
            }
            // The limit of 50 is far above the nine commits made, so the log runs to the root;
            // from main it is c7, O, M, c3, c2, c1.
            QList<ObjectID> walked;
            for (const auto& entry : repository.log(ids[a], 50))
                walked.append(entry.id);
            QList<ObjectID> expected;
            const QString lines = git(gitOptions + QStringList{u"log"_s, u"--first-parent"_s, u"--format=%H"_s, a});
            for (const QString& line : lines.split(u'\n'))
                expected.append(id(line));
            EXPECT_EQ(walked, expected) << a.toStdString();
        }
    }

    GitFixture fixture;
    QString newest;
};

// The parameter is added here and not in CommitGraphHistory, so that a plain TEST_F can use the
// same history.
class CommitGraphLayouts : public CommitGraphHistory, public testing::WithParamInterface<Layout> {};

// Parents in order (the octopus's through the edge list), dates and
// generations, against git's own account of every commit.
TEST_P(CommitGraphLayouts, StoredCommitsMatchGit)
{
    make(GetParam());
    const auto repository = open();
    const CommitGraph* graph = repository->commitGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->hasCorrectedDates(), GetParam() != Layout::singleWithLevels);
    if (GetParam() == Layout::twoLayers) {
        EXPECT_EQ(layers(fixture.path(u"repo/.git/objects"_s)).size(), 2);
    }

    int octopusParents = 0;
    const QString all = git({u"log"_s, u"--all"_s, u"--format=%H %ct %P"_s});
    for (const QString& line : all.split(u'\n')) {
        // The root commit has no parents, so its line may end in a space; skipping empty parts
        // keeps that from being read as a parent. It leaves two fields, for which sliced(2) is an
        // empty list.
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        const auto stored = graph->commit(id(fields[0]));
        if (fields[0] == newest) {
            EXPECT_FALSE(stored.has_value()) << "c7 was made after the graph";
            continue;
        }
        ASSERT_TRUE(stored.has_value()) << line.toStdString();
        QList<ObjectID> parents;
        for (const QString& parent : fields.sliced(2))
            parents.append(id(parent));
        EXPECT_EQ(stored->parents, parents) << line.toStdString();
        EXPECT_EQ(stored->committed, fields[1].toLongLong());
        octopusParents = std::max(octopusParents, int(parents.size()));
        // The parent can be looked up without a check because a graph that holds a commit holds
        // its ancestors too. A walk may stop early only if generations strictly grow from parent
        // to child.
        for (const ObjectID& parent : parents)
            EXPECT_LT(graph->commit(parent)->generation, stored->generation) << line.toStdString();
        if (graph->hasCorrectedDates()) {
            // A corrected date is the commit's own date, raised where needed to pass its parents':
            // if c1 and c2 were made in the same second t, they get t and t + 1.
            EXPECT_GE(stored->generation, std::uint64_t(stored->committed));
        }
    }
    // O has M, b2 and b3 as parents. This proves the loop really met a commit with more than two,
    // the case that needs the edge list.
    EXPECT_EQ(octopusParents, 3);
    expectWalksLikeGit(*repository, {});
}

INSTANTIATE_TEST_SUITE_P(GitHistory, CommitGraphLayouts,
                         testing::Values(Layout::single, Layout::singleWithLevels, Layout::twoLayers),
                         [](const auto& info) {
                             switch (info.param) {
                             case Layout::single:
                                 return "SingleFile";
                             case Layout::singleWithLevels:
                                 return "SingleFileWithLevels";
                             case Layout::twoLayers:
                                 return "SplitChain";
                             }
                             return "";
                         });

struct GraphDamageCase {
    std::string name;
    // Must suit the damage: the single file exists only with Layout::single, and layers() needs
    // the chain of Layout::twoLayers.
    Layout layout;
    // Damages the files under the objects folder.
    std::function<void(const QString& objects)> damage;
};

// The last byte before the trailing checksum: the end of the last chunk,
// where nothing but the checksum shows the change.
void flipLastByte(QByteArray& bytes)
{
    // The checksum is a SHA-1 of 20 bytes. In a file of 1000 bytes it takes 980 to 999, and the
    // byte changed is 979.
    const qsizetype at = bytes.size() - 21;
    bytes[at] = char(bytes[at] ^ 0x01);
}

// Chopping 30 bytes takes the whole checksum and ten bytes before it. In the layer cases one file
// stays intact, yet the chain must be given up as a whole, because positions in an upper layer
// count on from the layers below.
const GraphDamageCase graphDamageCases[] = {
    {"FlippedByte", Layout::single,
     [](const QString& objects) { rewriteFile(objects + u"/info/commit-graph"_s, flipLastByte); }},
    {"Truncated", Layout::single,
     [](const QString& objects) { rewriteFile(objects + u"/info/commit-graph"_s, [](QByteArray& b) { b.chop(30); }); }},
    {"EmptyFile", Layout::single,
     [](const QString& objects) { rewriteFile(objects + u"/info/commit-graph"_s, [](QByteArray& b) { b.clear(); }); }},
    {"FlippedByteInTheUpperLayer", Layout::twoLayers,
     [](const QString& objects) { rewriteFile(layers(objects).last(), flipLastByte); }},
    {"FlippedByteInTheBaseLayer", Layout::twoLayers,
     [](const QString& objects) { rewriteFile(layers(objects).first(), flipLastByte); }},
    {"MissingLayer", Layout::twoLayers,
     [](const QString& objects) { ASSERT_TRUE(QFile::remove(layers(objects).first())); }},
    {"LayersSwapped", Layout::twoLayers,
     [](const QString& objects) {
         // Both layer files stay intact here, so their checksums still match and only their order
         // in the chain is wrong. Trimming first drops the last line feed, leaving exactly the two
         // names.
         rewriteFile(objects + u"/info/commit-graphs/commit-graph-chain"_s, [](QByteArray& b) {
             const QList<QByteArray> lines = b.trimmed().split('\n');
             b = lines[1] + '\n' + lines[0] + '\n';
         });
     }},
};

class DamagedCommitGraph : public CommitGraphHistory, public testing::WithParamInterface<GraphDamageCase> {};

// A damaged graph is left aside, which the log says, and every answer is
// still the one git gives from the commits themselves.
TEST_P(DamagedCommitGraph, IsIgnoredAndLogged)
{
    LogRing::install();
    make(GetParam().layout);
    const QString objects = fixture.path(u"repo/.git/objects"_s);
    // Comes after make(), whose git commands still read a sound graph, and before open(), so the
    // repository never sees the undamaged files.
    GetParam().damage(objects);
    const auto repository = open();
    EXPECT_EQ(repository->commitGraph(), nullptr);
    const QList<LogRing::Line> lines = LogRing::lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [&](const LogRing::Line& line) {
        return line.category == u"git" && line.message.startsWith(u"Ignoring the commit-graph"_s) &&
               line.message.contains(fixture.path(u"repo/.git"_s));
    }));
    // git would read the damaged graph as well, so it is told to leave it alone and answer from
    // the commits.
    expectWalksLikeGit(*repository, {u"-c"_s, u"core.commitGraph=false"_s});
}

INSTANTIATE_TEST_SUITE_P(GitHistory, DamagedCommitGraph, testing::ValuesIn(graphDamageCases), CaseName());

// A missing graph is an ordinary state, unlike a damaged one: both give a null graph, but only
// damage is logged.
TEST_F(CommitGraphHistory, NoGraphIsNoGraphAndNothingLogged)
{
    LogRing::install();
    make(Layout::single);
    QFile::remove(fixture.path(u"repo/.git/objects/info/commit-graph"_s));
    const auto repository = open();
    EXPECT_EQ(repository->commitGraph(), nullptr);
    // Another repository with a damaged graph logs, so a line for this one
    // would have been there by now.
    GitFixture other;
    other.init(u"repo"_s);
    other.commit(u"repo"_s);
    writeCommitGraph(other, u"repo"_s, CommitGraphWrite::single);
    rewriteFile(other.path(u"repo/.git/objects/info/commit-graph"_s), flipLastByte);
    auto damaged = GitRepository::open(other.path(u"repo"_s));
    ASSERT_TRUE(damaged.has_value());
    EXPECT_EQ((*damaged)->commitGraph(), nullptr);
    const QList<LogRing::Line> lines = LogRing::lines();
    EXPECT_TRUE(std::ranges::any_of(
        lines, [&](const LogRing::Line& line) { return line.message.contains(other.path(u"repo/.git"_s)); }));
    // The two fixtures have folders of their own, so the path in a message tells which repository
    // it is about.
    EXPECT_FALSE(std::ranges::any_of(
        lines, [&](const LogRing::Line& line) { return line.message.contains(fixture.path(u"repo/.git"_s)); }));
}

} // namespace
