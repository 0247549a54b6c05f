#include "working_tree_scan_fixture.h"

#include "git/git_repository.h"
#include "git/working_tree_scanner.h"

#include "platform/log_ring.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct IndexForm {
    int version;
    bool untrackedCache;
    // A split index: the entries in a shared file, the changes staged since
    // in the index file.
    bool split = false;
};

class IndexScanTest : public WorkingTreeScanTest, public testing::WithParamInterface<IndexForm> {};

TEST_P(IndexScanTest, StatusesAgreeWithGit)
{
    makeChangedTree(fixture);
    const IndexForm form = GetParam();
    // Only an entry with extended flags keeps git writing version 3.
    if (form.version >= 3)
        fixture.git(fixture.root(), {"add", "--intent-to-add", "planned.txt"});
    fixture.git(fixture.root(), {"config", "core.untrackedCache", form.untrackedCache ? "true" : "false"});
    fixture.git(fixture.root(), {"update-index", "--index-version", QString::number(form.version),
                                 form.untrackedCache ? "--untracked-cache" : "--no-untracked-cache"});
    if (form.split) {
        fixture.git(fixture.root(), {"update-index", "--split-index"});
        // An entry replaced, one deleted and one added after the split.
        fixture.git(fixture.root(), {"add", "edit.txt", "gone.txt", "new.txt"});
    }
    // A status run lets git refresh its index and fill its untracked cache.
    gitChanges(fixture);
    const QByteArray index = fileBytes(fixture.path(".git/index"));
    ASSERT_EQ(index.mid(4, 4), QByteArray::fromHex(QByteArray::number(form.version, 16).rightJustified(8, '0')));
    EXPECT_EQ(index.contains("UNTR"), form.untrackedCache);
    EXPECT_EQ(index.contains("link"), form.split);

    const QStringList ours = scannerChanges(scan());
    const GitChanges git = gitChanges(fixture);
    EXPECT_EQ(withoutIds(ours).join(u'\n').toStdString(), withoutIds(git.lines).join(u'\n').toStdString());
    // A scan's paths outlive the scanner and the index it read.
    const TreeScan left = *WorkingTreeScanner(fixture.root()).scan(CodeBase::lastCommit());
    EXPECT_EQ(scannerChanges(left), ours);
    // The rows git reports, so the comparison means something: line ends
    // git normalizes are no change, a new executable bit is.
    EXPECT_EQ(withoutIds(git.lines).join(u','),
              "added fresh/inner/file.txt,added new.txt,added planned.txt,deleted gone.txt,modified data.raw,modified "
              "edit.txt,"
              "modified edited.crlf,modified grown.txt,modified racy.txt,modified tool.sh");
    for (const QString& line : git.lines) {
        if (line.contains(QStringLiteral(" work ")) || line.contains(QStringLiteral(" base "))) {
            EXPECT_TRUE(ours.contains(line)) << line.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, IndexScanTest,
                         testing::Values(IndexForm{2, false}, IndexForm{2, true}, IndexForm{3, false},
                                         IndexForm{3, true}, IndexForm{4, false}, IndexForm{4, true},
                                         IndexForm{2, false, true}, IndexForm{4, false, true}),
                         [](const testing::TestParamInfo<IndexForm>& info) {
                             return "Version" + std::to_string(info.param.version) +
                                    (info.param.untrackedCache ? "WithUntrackedCache" : "") +
                                    (info.param.split ? "Split" : "");
                         });

// A file of `size` bytes that takes no room on disk but for `tail`, which
// ends it.
void makeSparse(const QString& path, qint64 size, const QByteArray& tail)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, tail.constData(), size_t(tail.size()), off_t(size - tail.size())), tail.size());
    ::close(fd);
}

// Stages `file` as the blob `id` and commits the index as it stands, with no
// need for the blob to be stored: what git compares the file with.
void commitWithoutBlob(const GitFixture& fixture, const QString& file, const QString& id)
{
    fixture.git(fixture.root(), {"update-index", "--add", "--cacheinfo", "100644," + id + u',' + file});
    const QString tree = fixture.git(fixture.root(), {"write-tree", "--missing-ok"});
    fixture.git(fixture.root(),
                {"update-ref", "refs/heads/main", fixture.git(fixture.root(), {"commit-tree", tree, "-m", "base"})});
}

// git's own SHA-1 takes a quarter of a minute over 2 GiB, so the id it gives
// is worked out here, as git defines it.
TEST_F(WorkingTreeScanTest, AFileOverTwoGiBIsReadToItsEnd)
{
    fixture.init(fixture.root());
    const qint64 size = (qint64(1) << 31) + 4096;
    makeSparse(fixture.path("big.bin"), size, "the end\n");
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData("blob " + QByteArray::number(size) + '\0');
    QFile big(fixture.path("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::ReadOnly));
    while (!big.atEnd())
        sha1.addData(big.read(1 << 20));
    const QString id = QString::fromLatin1(sha1.result().toHex());
    commitWithoutBlob(fixture, "big.bin", id);

    const TreeScan result = scan();
    const CodeFile* file = find(result, "big.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, FileStatus::unchanged);
    EXPECT_EQ(file->workID, ObjectID::fromHex(QStringView(id)));
}

// A large untracked file is read where a deleted file could have moved to
// it, and left unread where none could.
TEST_F(WorkingTreeScanTest, ALargeUntrackedFileIsReadOnlyWhereADeletedFileCouldPairWithIt)
{
    fixture.init(fixture.root());
    const qint64 size = qint64(40) << 20;
    makeSparse(fixture.path("old.bin"), size, "moved\n");
    fixture.write("small.txt", "small\n");
    fixture.commit(fixture.root(), "base");
    ASSERT_TRUE(QFile::rename(fixture.path("old.bin"), fixture.path("new.bin")));
    makeSparse(fixture.path("other.bin"), size + 1, "other\n");

    const TreeScan result = scan();
    const CodeFile* moved = find(result, "new.bin");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, FileStatus::renamed);
    EXPECT_EQ(moved->origin, QStringLiteral("old.bin"));
    EXPECT_EQ(moved->workID, moved->baseID);
    const CodeFile* other = find(result, "other.bin");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, FileStatus::added);
    EXPECT_EQ(other->workID, std::nullopt);
}

TEST_F(WorkingTreeScanTest, ExecutableBitCountsWhereGitComparesIt)
{
    fixture.init(fixture.root());
    fixture.write("tool.sh", "run\n");
    fixture.write("script.sh", "run\n");
    ASSERT_EQ(::chmod(QFile::encodeName(fixture.path("script.sh")).constData(), 0755), 0);
    fixture.commit(fixture.root(), "base");
    ASSERT_EQ(::chmod(QFile::encodeName(fixture.path("tool.sh")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(fixture.path("script.sh")).constData(), 0644), 0);
    for (const char* setting : {"true", "false", "no", "1"}) {
        SCOPED_TRACE(setting);
        fixture.git(fixture.root(), {"config", "core.fileMode", setting});
        const QStringList git = withoutIds(gitChanges(fixture).lines);
        EXPECT_EQ(git.size(), std::strcmp(setting, "true") == 0 || std::strcmp(setting, "1") == 0 ? 2 : 0);
        EXPECT_EQ(withoutIds(scannerChanges(scan())).join(u','), git.join(u','));
    }
}

TEST_F(WorkingTreeScanTest, UnreadableIndexFallsBackToReadingFilesAndSaysSoOnce)
{
    LogRing::install();
    struct Damage {
        const char* what;
        std::function<void(QByteArray&)> apply;
        bool checksumFits;
    };
    const Damage damages[] = {
        {"flipped byte", [](QByteArray& data) { data[data.size() / 2] = char(data[data.size() / 2] ^ 0x20); }, false},
        {"unknown version", [](QByteArray& data) { data[7] = 9; }, true},
        {"extension git requires",
         [](QByteArray& data) { data.insert(data.size() - 20, QByteArray("link\0\0\0\0", 8)); }, true},
    };
    makeChangedTree(fixture);
    // Without an index only content can tell: stage the one file git lists by
    // its size alone.
    fixture.git(fixture.root(), {"add", "grown.txt"});
    const QByteArray intact = fileBytes(fixture.path(".git/index"));
    const GitChanges git = gitChanges(fixture);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        QByteArray data = intact;
        damage.apply(data);
        if (damage.checksumFits) {
            writeIndex(fixture.path(".git/index"), data);
        } else {
            QFile file(fixture.path(".git/index"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(data);
        }
        WorkingTreeScanner fresh(fixture.root());
        const QStringList ours = scannerChanges(*fresh.scan(CodeBase::lastCommit()));
        EXPECT_EQ(withoutIds(ours).join(u'\n').toStdString(), withoutIds(git.lines).join(u'\n').toStdString());
        // A second scan of the same damaged file does not say it again.
        fresh.scan(CodeBase::lastCommit());
        const auto said = std::ranges::count_if(LogRing::lines(), [&](const LogRing::Line& line) {
            return line.category == u"git" && line.message.contains(fixture.root()) &&
                   line.message.contains(QStringLiteral("reading every file"));
        });
        EXPECT_EQ(said, &damage - damages + 1);
    }
}

TEST_F(WorkingTreeScanTest, IndexStandsForFilesItRecordsUnlessStagedInTheSecondItWasWritten)
{
    fixture.init(fixture.root());
    fixture.write("a.txt", "real\n");
    // Older than the index by far, so git's entry is not racily clean.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    setModified(fixture.path("a.txt"), old);
    fixture.commit(fixture.root(), "base");
    // A staged file after it, so the base's files are read from its trees.
    fixture.write("b.txt", "staged\n");
    fixture.git(fixture.root(), {"add", "b.txt"});

    // The entry's stat data still fits the file, so the scan takes the
    // entry's id without reading the file.
    const QString indexPath = fixture.path(".git/index");
    QByteArray index = fileBytes(indexPath);
    const ObjectID other = ObjectID::forBlob("other\n");
    index.replace(12 + 40, int(ObjectID::size), other.view().toByteArray());
    writeIndex(indexPath, index);
    const TreeScan trusted = scan();
    ASSERT_TRUE(find(trusted, "a.txt"));
    EXPECT_EQ(find(trusted, "a.txt")->workID, other);
    EXPECT_EQ(find(trusted, "a.txt")->status, FileStatus::modified);

    // An index written in the second the file was last changed cannot tell
    // a later change in that second: the file is read.
    setModified(indexPath, old);
    const TreeScan racy = scan();
    EXPECT_EQ(find(racy, "a.txt")->workID, ObjectID::forBlob("real\n"));
    EXPECT_EQ(find(racy, "a.txt")->status, FileStatus::unchanged);
}

} // namespace
