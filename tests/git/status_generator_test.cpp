#include "working_tree_scan_fixture.h"

#include "git/working_tree_scanner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Small repositories made with git from a seed: files of every kind of
// content and links, attributes and settings drawn from what changes how git
// sees a file, then random edits, touches, git commands and rule changes
// between the scans of one scanner. Each state is compared with git's own
// answer. TAVRIN_STATUS_SEEDS=N runs N seeds instead of the 60 of CI.

namespace {

using namespace Qt::StringLiterals;

// Picks from the seed's generator.
class Draw {
public:
    explicit Draw(quint32 seed) : m_random(seed) {}

    int below(int count) { return int(m_random.bounded(count)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& one(const std::vector<T>& from)
    {
        return from[std::size_t(below(int(from.size())))];
    }

private:
    QRandomGenerator m_random;
};

const std::vector<QString> names{"a.txt", "b.txt",      "d/c.txt", "d/e/f.bin", "sp ace.txt",
                                 "x.up",  "y.id",       "z.auto",  "d/g.up",    "h.bin"};
const std::vector<QByteArray> contents{
    "one\ntwo\n",         "one\r\ntwo\r\n",      "mixed\r\nends\n",        QByteArray("bin\0ary\r\n", 10),
    "",                   "lone\rcr\r\n",         "$Id$ keyword\n",         "lower case\r\n",
    "end\r\n\x1a",        "no final line end",
};
const std::vector<QString> patterns{"*.txt", "*.bin", "d/*", "*.up", "*", "sp*", "*.id", "*.auto", "d/**"};
const std::vector<QString> attributes{"text",       "-text",  "text=auto", "eol=crlf", "eol=lf", "binary",
                                      "crlf",       "-crlf",  "filter=upper", "ident",  "m",      "-m",
                                      "n",          "!text", "crlf=input"};
// Macro definitions, one of which names the other.
const std::vector<QString> macros{"[attr]m text", "[attr]m -text eol=crlf", "[attr]n m ident", "[attr]n filter=upper",
                                  "[attr]m text=auto"};

// A random attributes text of a few lines.
QByteArray attributesText(Draw& draw)
{
    QByteArray text;
    for (int line = draw.below(4); line > 0; --line) {
        if (draw.chance(25))
            text += draw.one(macros).toUtf8() + '\n';
        QString rule = draw.one(patterns);
        for (int count = 1 + draw.below(2); count > 0; --count)
            rule += u' ' + draw.one(attributes);
        text += rule.toUtf8() + '\n';
    }
    return text;
}

// The lines without ids and with each rename as the file added and the one
// deleted: the scan pairs by content what git pairs only once staged.
QString unpaired(const QStringList& lines)
{
    QStringList split;
    for (const QString& line : lines) {
        const qsizetype arrow = line.indexOf(u" <- ");
        if (line.startsWith(u"renamed ") && arrow > 0)
            split << u"added "_s + line.mid(8, arrow - 8) << u"deleted "_s + line.mid(arrow + 4);
        else
            split << line;
    }
    split.sort();
    return split.join(u'\n');
}

// git's answer for the scan: its status, except where a file changed both
// in the index and in the working tree, where the status says nothing of
// the working tree against the commit and git's diff with it answers.
QString gitAnswer(const GitFixture& fixture)
{
    QSet<QString> both;
    const QStringList records =
        fixture.git(fixture.root(), {"status", "--porcelain=v2", "-z", "--untracked-files=all"})
            .split(u'\0', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& record = records[i];
        const bool renamed = record.startsWith(u"2 ");
        if ((record.startsWith(u"1 ") || renamed) && record[2] != u'.' && record[3] != u'.')
            both.insert(record.section(u' ', renamed ? 9 : 8));
        i += renamed;
    }
    const auto of = [&](const QStringList& lines, bool inBoth) {
        QStringList kept;
        for (const QString& line : withoutIds(lines)) {
            const QString path = line.section(u' ', 1).section(u" <- "_s, 0, 0);
            if (both.contains(path) == inBoth)
                kept << line;
        }
        return kept;
    };
    return unpaired(of(gitChanges(fixture).lines, false) + of(gitChangesSince(fixture, u"HEAD"_s), true));
}

class StatusGenerator : public WorkingTreeScanTest {
protected:
    void write(const QString& name, const QByteArray& bytes) { fixture.write(name, bytes); }

    // One random change, as a user or a tool would make it.
    void change(Draw& draw, QStringList& done)
    {
        const QString name = draw.one(names);
        const QString path = fixture.path(name);
        switch (draw.below(13)) {
        case 0:
        case 1:
            QFile::remove(path);
            write(name, draw.one(contents));
            done << "write " + name;
            break;
        case 2:
            if (QFileInfo::exists(path)) {
                setModified(path, QDateTime::fromSecsSinceEpoch(1'600'000'000 + draw.below(1000)));
                done << "touch " + name;
            }
            break;
        case 3:
            QFile::remove(path);
            done << "remove " + name;
            break;
        case 4:
            fixture.run(fixture.root(), {"add", "-A", "--", name});
            done << "add " + name;
            break;
        case 5:
            fixture.run(fixture.root(), {"reset", "-q", "--", name});
            done << "reset " + name;
            break;
        case 6:
            write(".gitattributes", attributesText(draw));
            done << "attributes";
            break;
        case 7:
            write(".git/info/attributes", attributesText(draw));
            done << "info/attributes";
            break;
        case 8: {
            const QString value = draw.one(std::vector<QString>{"true", "input", "false"});
            fixture.git(fixture.root(), {"config", "core.autocrlf", value});
            done << "autocrlf " + value;
            break;
        }
        case 9:
            QFile::remove(path);
            QDir().mkpath(QFileInfo(path).path());
            ::symlink(draw.chance(50) ? "a.txt" : "missing", QFile::encodeName(path).constData());
            done << "link " + name;
            break;
        case 10:
            if (QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
                ::chmod(QFile::encodeName(path).constData(), draw.chance(50) ? 0755 : 0644);
                done << "chmod " + name;
            }
            break;
        case 11:
            fixture.run(fixture.root(), {"commit", "-q", "-a", "-m", "more"});
            done << "commit -a";
            break;
        case 12:
            fixture.git(fixture.root(), {"config", "filter.upper.clean", draw.chance(50) ? "tr a-z A-Z" : "cat"});
            done << "filter";
            break;
        }
    }

    // A repository from the seed, then rounds of changes, each state
    // compared with git's status by the same scanner.
    void runSeed(quint32 seed)
    {
        Draw draw(seed);
        QStringList done;
        fixture.init(fixture.root());
        fixture.git(fixture.root(), {"config", "filter.upper.clean", "tr a-z A-Z"});
        if (draw.chance(20))
            fixture.git(fixture.root(), {"config", "core.fileMode", "false"});
        if (draw.chance(30))
            fixture.git(fixture.root(), {"config", "core.autocrlf", draw.chance(50) ? "true" : "input"});
        for (const QString& name : names)
            if (draw.chance(70))
                write(name, draw.one(contents));
        if (draw.chance(60))
            write(".gitattributes", attributesText(draw));
        if (draw.chance(30))
            write(".git/info/attributes", attributesText(draw));
        fixture.commit(fixture.root(), "base");
        if (draw.chance(20)) {
            fixture.git(fixture.root(), {"update-index", "--split-index"});
            done << "split index";
        }
        WorkingTreeScanner warm(fixture.root());
        for (int round = 0; round < 4; ++round) {
            const auto scanned = warm.scan(CodeBase::lastCommit());
            // git's own status tells whether git can read the tree at all.
            const GitFixture::Output status = fixture.run(fixture.root(), {"status", "--porcelain=v2"});
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": " +
                         done.join(u", ").toStdString());
            if (status.status != 0) {
                // git refuses too (a required filter, say): so must the scan.
                EXPECT_FALSE(scanned) << status.stderr.toStdString();
            } else {
                ASSERT_TRUE(scanned) << scanned.error().message().toStdString();
                EXPECT_EQ(unpaired(withoutIds(scannerChanges(*scanned))).toStdString(),
                          gitAnswer(fixture).toStdString());
            }
            if (testing::Test::HasFailure())
                return;
            for (int changes = 1 + draw.below(3); changes > 0; --changes)
                change(draw, done);
        }
    }
};

TEST_F(StatusGenerator, EveryStateAgreesWithGit)
{
    const int seeds = qEnvironmentVariableIsSet("TAVRIN_STATUS_SEEDS") ? qEnvironmentVariableIntValue("TAVRIN_STATUS_SEEDS") : 60;
    for (int seed = 1; seed <= seeds && !HasFailure(); ++seed) {
        ASSERT_TRUE(QDir(fixture.root()).removeRecursively());
        runSeed(quint32(seed));
    }
}

} // namespace
