#include "commit_graph_writer.h"
#include "git/git_repository.h"
#include "support/case_name.h"
#include "support/git_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int olderCommits = 600;
constexpr int newerCommits = 5;

// `count` commits on main written by fast-import, each merging a side commit
// every tenth time, with varied authors, dates and messages; the first one
// continues main when it already has commits.
QByteArray historyStream(int first, int count)
{
    const auto data = [](const QByteArray& bytes) { return "data " + QByteArray::number(bytes.size()) + '\n' + bytes; };
    QByteArray stream;
    for (int n = first; n < first + count; ++n) {
        const QByteArray number = QByteArray::number(n);
        const QByteArray when = QByteArray::number(1'600'000'000 + n * 90) + " +0200\n";
        if (n % 10 == 5) {
            stream += "commit refs/heads/side\nmark :" + QByteArray::number(100'000 + n) +
                      "\ncommitter Side <side@example.com> " + when + data("side " + number + '\n');
            stream += "from refs/heads/main\nM 100644 inline side.txt\n" + data(number) + '\n';
        }
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(n) + "\nauthor Author " +
                  QByteArray::number(n % 7) + " <a@example.com> " + when + "committer C <c@example.com> " + when;
        // Some messages start with an empty line or have a body: the
        // headline is the first non-empty line either way.
        stream += data(QByteArray(n % 3 == 0 ? "\n" : "") + "Change " + number +
                       (n % 4 == 0 ? "\n\nBody of the change\n" : "\n"));
        if (n == first && first > 0)
            stream += "from refs/heads/main^0\n";
        if (n % 10 == 5)
            stream += "merge :" + QByteArray::number(100'000 + n) + '\n';
        stream += "M 100644 inline file" + QByteArray::number(n % 13) + ".txt\n" + data(number) + '\n';
    }
    return stream;
}

// The log as one line per commit, from git or from the repository, in the
// same fields: id, first parent, author, author time, headline.
QStringList gitLog(const GitFixture& fixture, const QStringList& options)
{
    const QString out =
        fixture.git(u"repo"_s, options + QStringList{u"log"_s, u"--first-parent"_s,
                                                     u"--format=%H %P%x09%an%x09%at%x09%s"_s, u"main"_s});
    QStringList lines;
    for (const QString& line : out.split(u'\n')) {
        // Only the first of the parents.
        const qsizetype tab = line.indexOf(u'\t');
        QStringList ids = line.first(tab).split(u' ', Qt::SkipEmptyParts);
        lines << ids.value(0) + u' ' + ids.value(1) + line.sliced(tab);
    }
    return lines;
}

QStringList ourLog(const GitRepository& repository, const ObjectID& start, int limit)
{
    QStringList lines;
    for (const GitLogEntry& entry : repository.log(start, limit))
        lines << entry.id.hex() + u' ' + (entry.parent ? entry.parent->hex() : QString()) + u'\t' + entry.author +
                     u'\t' + (entry.date ? QString::number(entry.date->toSecsSinceEpoch()) : QString()) + u'\t' +
                     entry.headline;
    return lines;
}

// Gives a commit-graph file a trailing checksum that fits its bytes again.
void refitChecksum(QByteArray& bytes)
{
    bytes.chop(20);
    bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// Where a chunk starts in a commit-graph file.
qsizetype chunkStart(const QByteArray& bytes, QByteArrayView name)
{
    for (qsizetype entry = 8; entry + 12 <= bytes.size(); entry += 12)
        if (QByteArrayView(bytes).sliced(entry, 4) == name)
            return qsizetype(qFromBigEndian<quint64>(bytes.constData() + entry + 4));
    ADD_FAILURE() << "no chunk " << name.data();
    return 0;
}

// What each case does to the repository after the older commits, before
// the newer ones, and the options git gets for the answer.
struct FirstParentLogCase {
    std::string name;
    std::function<void(const GitFixture&)> prepare;
    QStringList gitOptions;
    // Whether the repository reads a commit-graph.
    bool graphRead = false;
    // The commit, counted along the log from its start, whose object is
    // removed after the newer commits; -1 for none.
    int missingAt = -1;
};

void writeSingle(const GitFixture& fixture)
{
    writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::single);
}

const QString graphPath = u"repo/.git/objects/info/commit-graph"_s;

const FirstParentLogCase logCases[] = {
    {"NoGraph", [](const GitFixture&) {}, {}},
    {"SingleGraph", writeSingle, {}, true},
    {"SplitChain",
     [](const GitFixture& fixture) {
         fixture.gitBytes(u"repo"_s, {u"fast-import"_s, u"--quiet"_s}, historyStream(olderCommits, 300));
         writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::splitLayer);
         fixture.gitBytes(u"repo"_s, {u"fast-import"_s, u"--quiet"_s}, historyStream(olderCommits + 300, 300));
         writeCommitGraph(fixture, u"repo"_s, CommitGraphWrite::splitLayer);
     },
     {},
     true},
    {"DamagedGraph",
     [](const GitFixture& fixture) {
         writeSingle(fixture);
         rewriteFile(fixture.path(graphPath), [](QByteArray& bytes) { bytes[bytes.size() / 2] ^= 0x10; });
     },
     {u"-c"_s, u"core.commitGraph=false"_s}},
    // A graph whose checksum fits yet names another first parent for one
    // commit: the commits themselves decide.
    {"GraphNamingAnotherParent",
     [](const GitFixture& fixture) {
         writeSingle(fixture);
         const QStringList ids = fixture.git(u"repo"_s, {u"rev-list"_s, u"--all"_s}).split(u'\n');
         QStringList sorted = ids;
         sorted.sort();
         const QStringList chain =
             fixture.git(u"repo"_s, {u"rev-list"_s, u"--first-parent"_s, u"main~400"_s}).split(u'\n');
         rewriteFile(fixture.path(graphPath), [&](QByteArray& bytes) {
             const qsizetype data = chunkStart(bytes, "CDAT");
             const qsizetype at = data + sorted.indexOf(chain[0]) * 36 + 20;
             qToBigEndian<quint32>(quint32(sorted.indexOf(chain[3])), bytes.data() + at);
             refitChecksum(bytes);
         });
     },
     {u"-c"_s, u"core.commitGraph=false"_s},
     true},
    {"GraphOverMissingCommit", writeSingle, {}, true, 450},
    {"MissingCommitWithoutGraph", [](const GitFixture&) {}, {}, false, 450},
};

class FirstParentLog : public testing::TestWithParam<FirstParentLogCase> {};

// The whole first-parent log and its first 50 entries, from a tip newer than
// any graph, equal git's; a commit that cannot be read ends the log there.
TEST_P(FirstParentLog, MatchesGit)
{
    const FirstParentLogCase& each = GetParam();
    GitFixture fixture;
    fixture.init(u"repo"_s);
    fixture.gitBytes(u"repo"_s, {u"fast-import"_s, u"--quiet"_s}, historyStream(0, olderCommits));
    each.prepare(fixture);
    const int written = int(fixture.git(u"repo"_s, {u"rev-list"_s, u"--count"_s, u"main"_s}).toInt());
    fixture.gitBytes(u"repo"_s, {u"fast-import"_s, u"--quiet"_s}, historyStream(written, newerCommits));
    QStringList expected = gitLog(fixture, each.gitOptions);
    ASSERT_GT(expected.size(), 500);
    if (each.missingAt >= 0) {
        // Loose objects, so that one commit can be taken away.
        const QDir packs(fixture.path(u"repo/.git/objects/pack"_s));
        for (const QFileInfo& pack : packs.entryInfoList({u"*.pack"_s})) {
            QFile file(pack.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            file.close();
            ASSERT_TRUE(QFile::remove(pack.filePath()));
            ASSERT_TRUE(QFile::remove(pack.path() + u'/' + pack.completeBaseName() + u".idx"_s));
            fixture.gitBytes(u"repo"_s, {u"unpack-objects"_s, u"-q"_s}, bytes);
        }
        const QString missing = expected[each.missingAt].first(40);
        ASSERT_TRUE(QFile::remove(fixture.path(u"repo/.git/objects/"_s + missing.first(2) + u'/' + missing.sliced(2))));
        expected = expected.first(each.missingAt);
    }
    const auto repository = GitRepository::open(fixture.path(u"repo"_s));
    ASSERT_TRUE(repository.has_value());
    EXPECT_EQ((*repository)->commitGraph() != nullptr, each.graphRead);
    const ObjectID tip = **(*repository)->resolve(u"refs/heads/main"_s);
    EXPECT_EQ(ourLog(**repository, tip, std::numeric_limits<int>::max()), expected);
    EXPECT_EQ(ourLog(**repository, tip, 50), expected.first(50));
    // The log from an older commit that the graph holds, cut by its limit.
    const ObjectID older = *ObjectID::fromHex(QStringView(expected[20]).first(40));
    EXPECT_EQ(ourLog(**repository, older, 300), expected.sliced(20, std::min<qsizetype>(300, expected.size() - 20)));
}

INSTANTIATE_TEST_SUITE_P(GitHistory, FirstParentLog, testing::ValuesIn(logCases), CaseName());

} // namespace
