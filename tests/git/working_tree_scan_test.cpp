#include "git/git_repository.h"
#include "git/working_tree_scanner.h"

#include "platform/log_ring.h"
#include "raw_name_file.h"
#include "support/git_fixture.h"
#include "support/scoped_home.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString statusWord(FileStatus status)
{
    switch (status) {
    case FileStatus::unchanged:
        return QStringLiteral("unchanged");
    case FileStatus::modified:
        return QStringLiteral("modified");
    case FileStatus::added:
        return QStringLiteral("added");
    case FileStatus::deleted:
        return QStringLiteral("deleted");
    case FileStatus::renamed:
        return QStringLiteral("renamed");
    case FileStatus::ignored:
        return QStringLiteral("ignored");
    }
    return {};
}

// One line per changed file, "status path" with " <- origin" for renames and
// the base and work ids when known, so both sides print the same way.
QString describe(const QString& status, const QString& path, const QString& origin, const QString& base,
                 const QString& work)
{
    QString line = status + u' ' + path;
    if (!origin.isEmpty())
        line += QStringLiteral(" <- ") + origin;
    if (!base.isEmpty())
        line += QStringLiteral(" base ") + base;
    if (!work.isEmpty())
        line += QStringLiteral(" work ") + work;
    return line;
}

// The scanner's changed files (unchanged and ignored ones left out), sorted.
QStringList scannerChanges(const TreeScan& scan)
{
    QStringList lines;
    for (const CodeFile& file : scan.files) {
        if (file.status == FileStatus::unchanged || file.status == FileStatus::ignored)
            continue;
        lines << describe(statusWord(file.status), file.path, file.origin.value_or(QString()),
                          file.baseID ? file.baseID->hex() : QString(), file.workID ? file.workID->hex() : QString());
    }
    lines.sort();
    return lines;
}

// git's changes against HEAD from porcelain v2 (NUL-separated), described like
// the scanner's. The index column wins over the work-tree column; ids are
// known only where the work tree matches the index. Untracked folders (git's
// view of a nested repository) are returned apart.
struct GitChanges {
    QStringList lines;
    QStringList untrackedFolders;
};

GitChanges gitChanges(const GitFixture& fixture)
{
    // Every untracked file, unless the repository's setting hides them.
    const bool hidden = fixture.run(fixture.root(), {"config", "status.showUntrackedFiles"}).stdout == u"no\n";
    const QString out = fixture.git(fixture.root(), QStringList{"status", "--porcelain=v2", "-z"} +
                                                        (hidden ? QStringList{} : QStringList{"--untracked-files=all"}));
    const QStringList records = out.split(u'\0', Qt::SkipEmptyParts);
    const QString zero(40, u'0');
    GitChanges changes;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& record = records[i];
        if (record.startsWith(u"? ")) {
            const QString path = record.mid(2);
            if (path.endsWith(u'/'))
                changes.untrackedFolders << path;
            else
                changes.lines << describe(QStringLiteral("added"), path, {}, {}, {});
            continue;
        }
        // A path in conflict: "u", the two letters, the submodule field,
        // four modes and three ids (the base's, HEAD's and the other
        // side's), then the path. Listed against HEAD, which may lack it.
        if (record.startsWith(u"u ")) {
            const QStringList parts = record.split(u' ');
            changes.lines << describe(parts[8] == zero ? QStringLiteral("added") : QStringLiteral("modified"),
                                      record.section(u' ', 10), {}, {}, {});
            continue;
        }
        const bool renamed = record.startsWith(u"2 ");
        // Fields before the path: 8 for ordinary entries, 9 for renames.
        const qsizetype fields = renamed ? 9 : 8;
        const QStringList parts = record.split(u' ');
        const QString path = record.section(u' ', int(fields));
        const QChar index = parts[1][0];
        const QChar work = parts[1][1];
        const QChar code = index != u'.' ? index : work;
        const QString status = code == u'M'   ? QStringLiteral("modified")
                               : code == u'A' ? QStringLiteral("added")
                               : code == u'D' ? QStringLiteral("deleted")
                               : code == u'R' ? QStringLiteral("renamed")
                                              : QStringLiteral("unknown ") + code;
        const bool idsKnown = work == u'.';
        const QString base = idsKnown && parts[6] != zero ? parts[6] : QString();
        const QString workId = idsKnown && code != u'D' ? parts[7] : QString();
        const QString origin = renamed ? records[++i] : QString();
        changes.lines << describe(status, path, origin, base, workId);
    }
    changes.lines.sort();
    return changes;
}

// Drops the ids from lines whose counterpart on the other side lacks them, so
// entries git cannot give ids for compare by status and path alone.
QStringList withoutIds(QStringList lines)
{
    for (QString& line : lines) {
        const qsizetype at = line.indexOf(QStringLiteral(" base "));
        const qsizetype workAt = line.indexOf(QStringLiteral(" work "));
        const qsizetype cut = at >= 0 ? at : workAt;
        if (cut >= 0)
            line.truncate(cut);
    }
    return lines;
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

class WorkingTreeScanTest : public testing::Test {
protected:
    TreeScan scan()
    {
        auto result = scanner.scan(CodeBase::lastCommit());
        EXPECT_TRUE(result) << result.error().message().toStdString();
        return result ? *result : TreeScan{};
    }
    // The scanned paths in order, sorted in `locale`: the order follows the
    // locale's collation, which the C locale of a test host lacks.
    QStringList scannedPathsIn(const QLocale& locale)
    {
        const QLocale before;
        QLocale::setDefault(locale);
        QStringList paths;
        for (const CodeFile& file : scan().files)
            paths << file.path;
        QLocale::setDefault(before);
        return paths;
    }
    const CodeFile* find(const TreeScan& scan, const QString& path)
    {
        for (const CodeFile& file : scan.files)
            if (file.path == path)
                return &file;
        return nullptr;
    }
    void link(const QByteArray& target, const QString& name)
    {
        ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(fixture.path(name)).constData()), 0);
    }

    ScopedHome home;
    GitFixture fixture;
    WorkingTreeScanner scanner{fixture.root()};
};

TEST_F(WorkingTreeScanTest, StatusesAgreeWithGit)
{
    const QByteArray story = "line one\nline two\nline three\nline four\nline five\nline six\n";
    fixture.init(fixture.root());
    fixture.write(".gitignore", "*.log\ntmp/\n");
    fixture.write("keep.txt", "keep\n");
    fixture.write("edit.txt", "old\n");
    fixture.write("staged edit.txt", "old\n");
    fixture.write("gone.txt", "gone\n");
    fixture.write("docs/moved.txt", "moved unchanged\n");
    fixture.write("docs/story.txt", story);
    fixture.write("deep/a/b/c.txt", "deep\n");
    fixture.commit(fixture.root(), "base");

    fixture.write("edit.txt", "new\n");
    fixture.write("staged edit.txt", "staged new\n");
    QFile::remove(fixture.path("gone.txt"));
    QFile::remove(fixture.path("deep/a/b/c.txt"));
    QDir().mkpath(fixture.path("notes"));
    QFile::rename(fixture.path("docs/moved.txt"), fixture.path("notes/moved.txt"));
    QFile::remove(fixture.path("docs/story.txt"));
    fixture.write("notes/story.txt", story + "line seven\n");
    fixture.write("new file.txt", "new\n");
    link("keep.txt", "link to file");
    link("docs", "link to folder");
    fixture.write("build.log", "ignored\n");
    fixture.write("tmp/scratch.txt", "ignored\n");
    fixture.init(fixture.path("nested"));
    fixture.write("nested/inner.txt", "inner\n");
    // Stage all but a few, so git reports renames and ids as the scanner does.
    fixture.git(fixture.root(), {"add", "--all", "--", ".", ":(exclude)nested"});
    fixture.write("edit.txt", "newer\n");
    fixture.write("untracked.txt", "untracked\n");

    const TreeScan result = scan();
    const GitChanges git = gitChanges(fixture);
    const QStringList ours = scannerChanges(result);

    // Every kind of change is present, so the comparison means something.
    for (const char* kind : {"modified ", "added ", "deleted ", "renamed "})
        EXPECT_TRUE(std::ranges::any_of(git.lines, [&](const QString& line) { return line.startsWith(kind); })) << kind;
    EXPECT_EQ(git.lines.filter(QStringLiteral(" <- ")).size(), 2);
    EXPECT_EQ(withoutIds(ours), withoutIds(git.lines)) << ours.join(u'\n').toStdString() << "\n--- git:\n"
                                                       << git.lines.join(u'\n').toStdString();
    // Where git knows the ids (the work tree matches its index), they agree.
    for (const QString& line : git.lines) {
        if (line.contains(QStringLiteral(" work ")) || line.contains(QStringLiteral(" base "))) {
            EXPECT_TRUE(ours.contains(line)) << line.toStdString();
        }
    }
    // git shows the nested repository as one untracked folder; it is not walked.
    EXPECT_EQ(git.untrackedFolders, QStringList{"nested/"});
    for (const CodeFile& file : result.files)
        EXPECT_FALSE(file.path.startsWith(u"nested/") || file.path.startsWith(u"tmp/") || file.path.endsWith(u".log"))
            << file.path.toStdString();
    EXPECT_EQ(result.branch, QStringLiteral("main"));
    EXPECT_FALSE(result.truncated);
}

TEST_F(WorkingTreeScanTest, BrokenLinksAreLeftOutUnlessTracked)
{
    fixture.init(fixture.root());
    link("missing-before", "tracked broken");
    fixture.commit(fixture.root(), "base");
    link("missing", "untracked broken");
    link("tracked broken", "link to link");
    QDir().mkpath(fixture.path("folder"));
    link("folder", "link to folder");

    const TreeScan result = scan();
    QStringList listed;
    for (const CodeFile& file : result.files)
        listed << file.path + u' ' + statusWord(file.status);
    // The tracked link is what git stores, its target text, so it stays
    // unchanged even though nothing is at the end of it.
    EXPECT_EQ(listed, (QStringList{"link to folder added", "tracked broken unchanged"}))
        << listed.join(u", ").toStdString();
    const CodeFile* folderLink = find(result, "link to folder");
    ASSERT_TRUE(folderLink);
    EXPECT_EQ(folderLink->workID, ObjectID::forBlob("folder"));
}

TEST_F(WorkingTreeScanTest, ChangeHiddenFromStampKeepsCachedIdUntilStampChanges)
{
    fixture.init(fixture.root());
    fixture.write("same.txt", "aaaa");
    fixture.commit(fixture.root(), "base");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    setModified(fixture.path("same.txt"), when);
    EXPECT_EQ(find(scan(), "same.txt")->status, FileStatus::unchanged);

    // Same size and modification date: the warm scan does not read the file.
    fixture.write("same.txt", "bbbb");
    setModified(fixture.path("same.txt"), when);
    const TreeScan warm = scan();
    EXPECT_EQ(find(warm, "same.txt")->status, FileStatus::unchanged);
    EXPECT_EQ(find(warm, "same.txt")->workID, ObjectID::forBlob("aaaa"));

    setModified(fixture.path("same.txt"), when.addSecs(1));
    const TreeScan touched = scan();
    EXPECT_EQ(find(touched, "same.txt")->status, FileStatus::modified);
    EXPECT_EQ(find(touched, "same.txt")->workID, ObjectID::forBlob("bbbb"));

    // A fresh scanner has no cache and reads the content.
    WorkingTreeScanner fresh(fixture.root());
    setModified(fixture.path("same.txt"), when);
    EXPECT_EQ(find(*fresh.scan(CodeBase::lastCommit()), "same.txt")->status, FileStatus::modified);
}

// A warm scan takes a folder's names from the last scan only while the folder
// is as it was then, so it lists what a fresh scanner lists: a folder given a
// file and its old time back, or made again in its place, is read again.
TEST_F(WorkingTreeScanTest, AWarmScanListsTheFoldersAsAFreshOneDoes)
{
    fixture.init(fixture.root());
    for (const char* folder : {"kept", "changed", "dated", "replaced"})
        fixture.write(QString::fromLatin1(folder) + QStringLiteral("/a.txt"), "a\n");
    fixture.commit(fixture.root(), "base");
    // Folders last changed long before the scan, whose names it may keep.
    const timespec old[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
    const auto date = [&](const char* folder) {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fixture.path(QString::fromLatin1(folder))).constData(),
                              old, 0),
                  0);
    };
    for (const char* folder : {"kept", "changed", "dated", "replaced"})
        date(folder);
    ASSERT_EQ(scan().files.size(), 4);

    fixture.write("changed/new.txt", "n\n");
    fixture.write("dated/new.txt", "n\n");
    date("dated");
    ASSERT_TRUE(QDir(fixture.path("replaced")).removeRecursively());
    fixture.write("replaced/a.txt", "a\n");
    fixture.write("replaced/new.txt", "n\n");
    date("replaced");

    const auto listed = [](const TreeScan& scan) {
        QStringList lines;
        for (const CodeFile& file : scan.files)
            lines.append(statusWord(file.status) + u' ' + file.path);
        return lines.join(u'\n').toStdString();
    };
    WorkingTreeScanner fresh(fixture.root());
    const std::string expected = listed(*fresh.scan(CodeBase::lastCommit()));
    EXPECT_EQ(std::ranges::count(expected, '\n'), 6);
    EXPECT_EQ(listed(scan()), expected);
}

TEST_F(WorkingTreeScanTest, WalkStopsAtFileLimitWithoutReportingUnreachedFilesDeleted)
{
    fixture.init(fixture.root());
    fixture.write("z-last.txt", "tracked\n");
    fixture.commit(fixture.root(), "base");
    // Five folders sorted before "z-last.txt", so the limit is reached before
    // it; the last file of the last folder is added later.
    constexpr int folders = 5;
    constexpr int perFolder = int(WorkingTreeScanner::fileLimit) / folders;
    const auto makeFile = [&](int folder, int n) {
        QFile file(fixture.path(QStringLiteral("d%1/%2").arg(folder).arg(n, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(n));
    };
    for (int folder = 0; folder < folders; ++folder) {
        QDir().mkpath(fixture.path(QStringLiteral("d%1").arg(folder)));
        for (int n = 0; n < perFolder - (folder == folders - 1 ? 1 : 0); ++n)
            makeFile(folder, n);
    }

    // Exactly at the limit, with the tracked file: complete.
    const TreeScan full = scan();
    EXPECT_FALSE(full.truncated);
    EXPECT_EQ(full.files.size(), WorkingTreeScanner::fileLimit);
    ASSERT_TRUE(find(full, "z-last.txt"));
    EXPECT_EQ(find(full, "z-last.txt")->status, FileStatus::unchanged);

    makeFile(folders - 1, perFolder - 1);
    const TreeScan over = scan();
    EXPECT_TRUE(over.truncated);
    EXPECT_EQ(over.files.size(), WorkingTreeScanner::fileLimit);
    EXPECT_FALSE(find(over, "z-last.txt"));
    for (const CodeFile& file : over.files) {
        EXPECT_EQ(file.status, FileStatus::added) << file.path.toStdString();
        EXPECT_TRUE(file.path.startsWith(u'd')) << file.path.toStdString();
    }
}

TEST_F(WorkingTreeScanTest, ListsFilesInFileBrowserOrderWhateverTheirStatus)
{
    fixture.init(fixture.root());
    for (const char* name : {"Zeta.txt", "item10.txt", "gone.txt", "alpha.txt", "item9.txt", "sub/Beta.txt"})
        fixture.write(name, name);
    fixture.commit(fixture.root(), "base");
    QFile::remove(fixture.path("gone.txt"));
    fixture.write("item1.txt", "added");
    fixture.write("alpha.txt", "edited");

    // Case ignored and runs of digits by value, deleted and added files among
    // the rest.
    EXPECT_EQ(
        scannedPathsIn(QLocale(QLocale::English, QLocale::UnitedStates)),
        (QStringList{"alpha.txt", "gone.txt", "item1.txt", "item9.txt", "item10.txt", "sub/Beta.txt", "Zeta.txt"}));
}

TEST_F(WorkingTreeScanTest, ListsThousandsOfFilesInFileBrowserOrder)
{
    // Listed by bytes, "n899.txt" comes just before "n9.txt"; with 4,207
    // files that step back falls where one batch of the scan's sort keys
    // ends and the next begins.
    fixture.init(fixture.root());
    constexpr int count = 4207;
    QStringList expected;
    for (int n = 1; n <= count; ++n) {
        const QString name = QStringLiteral("n%1.txt").arg(n);
        QFile file(fixture.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        expected << name;
    }

    EXPECT_EQ(scannedPathsIn(QLocale(QLocale::English, QLocale::UnitedStates)), expected);
}

TEST_F(WorkingTreeScanTest, AKeptScannerSortsAgainWhenTheNamesOrTheLocaleChange)
{
    fixture.init(fixture.root());
    for (const char* name : {"banana.txt", "zebra.txt", "\u00e5ngstr\u00f6m.txt"})
        fixture.write(QString::fromUtf8(name), name);
    fixture.commit(fixture.root(), "base");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(scannedPathsIn(english), (QStringList{"\u00e5ngstr\u00f6m.txt", "banana.txt", "zebra.txt"}));
    // As many paths as before, one of them new.
    ASSERT_TRUE(QFile::rename(fixture.path("zebra.txt"), fixture.path("aardvark.txt")));
    EXPECT_EQ(scannedPathsIn(english), (QStringList{"aardvark.txt", "\u00e5ngstr\u00f6m.txt", "banana.txt"}));
    // The same paths in the same sequence, where Swedish puts "å" after "z".
    EXPECT_EQ(scannedPathsIn(QLocale(QLocale::Swedish, QLocale::Sweden)),
              (QStringList{"aardvark.txt", "banana.txt", "\u00e5ngstr\u00f6m.txt"}));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A working tree with one change of every kind git's index and attributes
// decide, committed so that its index and its files are git's own.
void makeChangedTree(const GitFixture& fixture)
{
    fixture.init(fixture.root());
    // Staged before any attributes, so its blob keeps its CR LF line ends.
    fixture.write("kept.auto", "k\r\nl\r\n");
    fixture.commit(fixture.root(), "before attributes");
    fixture.write(".gitattributes", "*.crlf eol=crlf\n*.txt text\n*.bin binary\n*.raw -text\n*.auto text=auto\n");
    for (const char* name :
         {"keep.txt", "edit.txt", "racy.txt", "gone.txt", "tool.sh", "checkout.crlf", "edited.crlf", "grown.txt"})
        fixture.write(name, QByteArray(name) + "\nsecond line\n");
    // Stored with LF, kept in the working tree with CR LF.
    for (const char* name : {"windows.txt", "windows.auto"})
        fixture.write(name, QByteArray(name) + "\r\nsecond line\r\n");
    fixture.write("data.raw", "data.raw\nsecond line\n");
    fixture.write("data.bin", "p\r\nq\r\n");
    fixture.commit(fixture.root(), "base");
    // A fresh checkout writes CR LF where the attributes ask for it.
    for (const char* name : {"checkout.crlf", "edited.crlf"})
        QFile::remove(fixture.path(name));
    fixture.git(fixture.root(), {"checkout", "--", "checkout.crlf", "edited.crlf"});

    const struct {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"edit", [&] { fixture.write("edit.txt", "edited\n"); }},
        {"same-size edit with the old modification time",
         [&] {
             const QByteArray path = QFile::encodeName(fixture.path("racy.txt"));
             struct stat before;
             ASSERT_EQ(::stat(path.constData(), &before), 0);
             fixture.write("racy.txt", "RACY.TXT\nsecond line\n");
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
         }},
        {"chmod +x", [&] { ASSERT_EQ(::chmod(QFile::encodeName(fixture.path("tool.sh")).constData(), 0755), 0); }},
        {"delete", [&] { QFile::remove(fixture.path("gone.txt")); }},
        {"new file", [&] { fixture.write("new.txt", "new\n"); }},
        {"new file to be staged with intent to add", [&] { fixture.write("planned.txt", "planned\n"); }},
        {"file in a new folder", [&] { fixture.write("fresh/inner/file.txt", "fresh\n"); }},
        // Rewritten as they were: their stat data changes, so git reads them.
        {"eol=crlf file rewritten", [&] { fixture.write("checkout.crlf", readAll(fixture.path("checkout.crlf"))); }},
        {"text file with CR LF rewritten", [&] { fixture.write("windows.txt", "windows.txt\r\nsecond line\r\n"); }},
        {"text=auto file with CR LF rewritten",
         [&] { fixture.write("windows.auto", "windows.auto\r\nsecond line\r\n"); }},
        {"text=auto file staged with CR LF rewritten", [&] { fixture.write("kept.auto", "k\r\nl\r\n"); }},
        {"binary file with CR LF rewritten", [&] { fixture.write("data.bin", "p\r\nq\r\n"); }},
        {"eol=crlf file edited", [&] { fixture.write("edited.crlf", "edited\r\nsecond line\r\n"); }},
        {"-text file given CR LF", [&] { fixture.write("data.raw", "data.raw\r\nsecond line\r\n"); }},
        // The same blob once converted, yet git's status lists it by size.
        {"text file given CR LF", [&] { fixture.write("grown.txt", "grown.txt\r\nsecond line\r\n"); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
    }
}

// Writes an index with its checksum made to fit, so only the change is seen.
void writeIndex(const QString& path, QByteArray data)
{
    data.chop(20);
    data += QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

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
    const QByteArray index = readAll(fixture.path(".git/index"));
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

// A working tree arranged under one of the settings that change what git
// looks at, with the changes git then lists.
struct SettingsRow {
    const char* name;
    std::function<void(GitFixture&, const ScopedHome&)> arrange;
    const char* gitRows;
};

// A time long past, so the index cannot hold the file's new stat data and
// git (and the scan) must look at its content.
void touch(const GitFixture& fixture, const QString& file)
{
    setModified(fixture.path(file), QDateTime::fromSecsSinceEpoch(1'700'000'000));
}

// A sparse checkout of two of four folders (with `options` for git's
// sparse-checkout command), a left-out file back and edited, and an edit.
void checkOutSparsely(const GitFixture& fixture, const QStringList& options)
{
    for (const char* file : {"lib/a.txt", "src/b.txt", "docs/c.txt", "tools/deep/d.txt", "top.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), QStringList{"sparse-checkout", "set"} + options + QStringList{"lib", "src"});
    // A sparse index keeps each left-out folder as one entry.
    EXPECT_EQ(readAll(fixture.path(".git/index")).contains("sdir"), options.contains("--sparse-index"));
    // A left-out file that is back is looked at again.
    fixture.write("docs/c.txt", "back and edited\n");
    fixture.write("lib/a.txt", "edited\n");
}

// Edits one file and deletes another after marking both with `mark`, an
// option of "git update-index" that tells git not to look at them, and edits
// one file left unmarked.
void changeMarkedFiles(const GitFixture& fixture, const QString& mark)
{
    for (const char* file : {"edited.txt", "gone.txt", "plain.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), {"update-index", mark, "edited.txt", "gone.txt"});
    fixture.write("edited.txt", "edited, and longer\n");
    QFile::remove(fixture.path("gone.txt"));
    fixture.write("plain.txt", "edited, and longer\n");
}

// Commits three files, turns line-end conversion on with `turnOn` and checks
// them out again with CR LF line ends: two touched, one edited.
void checkOutAgainWithCRLF(const GitFixture& fixture, const std::function<void()>& turnOn)
{
    for (const char* file : {"a.txt", "b.txt", "edit.txt"})
        fixture.write(file, QByteArray(file) + "\nsecond line\n");
    fixture.commit(fixture.root(), "base");
    turnOn();
    for (const char* file : {"a.txt", "b.txt", "edit.txt"})
        QFile::remove(fixture.path(file));
    fixture.git(fixture.root(), {"checkout", "--", "."});
    ASSERT_EQ(readAll(fixture.path("a.txt")), "a.txt\r\nsecond line\r\n");
    touch(fixture, "a.txt");
    touch(fixture, "b.txt");
    fixture.write("edit.txt", "edited\r\nsecond line\r\n");
}

// Where the submodules' changes are made: on HEAD, or on a branch made from
// it, so that main's commit is the branch point.
enum class SubmoduleBase { head, branchPoint };

// A repository with five submodules of one origin: one left as it is, one
// with a tracked file edited, one with an untracked file, one at a newer
// commit and one at a newer commit that is staged; with `branchPoint`, the
// last two are committed on a branch, and one more submodule is added there.
void addSubmodules(const GitFixture& fixture, const ScopedHome& home, SubmoduleBase base)
{
    const QString origin = home.path("origin");
    fixture.init(origin);
    fixture.write(origin + "/s.txt", "s\n");
    fixture.commit(origin, "first");
    fixture.write(fixture.root() + "/top.txt", "top\n");
    for (const char* name : {"same", "dirty", "untracked content", "moved", "staged"})
        fixture.git(fixture.root(), {"-c", "protocol.file.allow=always", "submodule", "add", "--quiet", origin, name});
    fixture.commit(fixture.root(), "submodules");
    if (base == SubmoduleBase::branchPoint)
        fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "feature"});
    fixture.write("dirty/s.txt", "edited\n");
    // git's status lists a submodule holding untracked files as changed;
    // its diff against a commit does not.
    if (base == SubmoduleBase::head)
        fixture.write("untracked content/new.txt", "new\n");
    for (const char* name : {"moved", "staged"}) {
        fixture.write(QStringLiteral("%1/next.txt").arg(name), "next\n");
        fixture.commit(fixture.path(name), "next");
    }
    fixture.git(fixture.root(), {"add", "staged"});
    if (base == SubmoduleBase::branchPoint) {
        fixture.git(fixture.root(), {"add", "moved"});
        fixture.git(fixture.root(), {"-c", "protocol.file.allow=always", "submodule", "add", "--quiet", origin, "new"});
        fixture.git(fixture.root(), {"commit", "--quiet", "-m", "moved"});
    }
}

const SettingsRow settingsRows[] = {
    {"SparseCheckout",
     [](const GitFixture& fixture, const ScopedHome&) { checkOutSparsely(fixture, {}); },
     "modified docs/c.txt,modified lib/a.txt"},
    {"SparseCheckoutWithSparseIndex",
     [](const GitFixture& fixture, const ScopedHome&) { checkOutSparsely(fixture, {"--sparse-index"}); },
     "modified docs/c.txt,modified lib/a.txt"},
    {"SkipWorktree",
     [](const GitFixture& fixture, const ScopedHome&) { changeMarkedFiles(fixture, "--skip-worktree"); },
     "modified plain.txt"},
    {"AssumeUnchanged",
     [](const GitFixture& fixture, const ScopedHome&) { changeMarkedFiles(fixture, "--assume-unchanged"); },
     "modified plain.txt"},
    {"AutoCRLFTrue",
     [](const GitFixture& fixture, const ScopedHome&) {
         checkOutAgainWithCRLF(fixture, [&] { fixture.git(fixture.root(), {"config", "core.autocrlf", "true"}); });
     },
     "modified edit.txt"},
    {"AutoCRLFFromAnIncludedFile",
     [](const GitFixture& fixture, const ScopedHome&) {
         checkOutAgainWithCRLF(fixture, [&] {
             fixture.write(".git/line ends.inc", "[core]\n\tautocrlf = true\n");
             fixture.git(fixture.root(), {"config", "include.path", "line ends.inc"});
         });
     },
     "modified edit.txt"},
    {"ExcludesFileFromAConditionalIncludeOfTheUser",
     [](GitFixture& fixture, const ScopedHome& home) {
         fixture.readUserConfig(home.root(), home.path("config"));
         fixture.commit(fixture.root(), "base");
         fixture.write(home.path(".gitconfig"),
                       "[includeIf \"gitdir:" + fixture.root().toUtf8() + "/\"]\n\tpath = work.inc\n");
         fixture.write(home.path("work.inc"), "[core]\n\texcludesFile = ~/work excludes\n");
         fixture.write(home.path("work excludes"), "*.custom\n");
         for (const char* file : {"a.custom", "a.txt"})
             fixture.write(file, "new\n");
     },
     "added a.txt"},
    {"AutoCRLFFromAConditionOnTheRemoteURL",
     [](GitFixture& fixture, const ScopedHome& home) {
         fixture.readUserConfig(home.root(), home.path("config"));
         checkOutAgainWithCRLF(fixture, [&] {
             fixture.write(home.path(".gitconfig"),
                           "[includeIf \"hasconfig:remote.*.url:git@example.com:work/**\"]\n\tpath = work.inc\n");
             fixture.write(home.path("work.inc"), "[core]\n\tautocrlf = true\n");
             fixture.git(fixture.root(), {"remote", "add", "origin", "git@example.com:work/project.git"});
         });
     },
     "modified edit.txt"},
    {"ForceAddedIgnoredFiles",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "*.log\nbuild/\n");
         fixture.commit(fixture.root(), "base");
         for (const char* file : {"new.log", "other.log", "build/out.txt", "build/deep/kept.txt", "build/other.txt"})
             fixture.write(file, "new\n");
         fixture.git(fixture.root(), {"add", "--force", "new.log", "build/out.txt", "build/deep/kept.txt"});
     },
     "added build/deep/kept.txt,added build/out.txt,added new.log"},
    {"OrphanBranch",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "*.log\ncache/\n");
         for (const char* file : {"a.txt", "kept.log", "cache/data.bin"})
             fixture.write(file, "kept\n");
         fixture.git(fixture.root(), {"add", "--force", "kept.log", "cache/data.bin"});
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"checkout", "--quiet", "--orphan", "fresh"});
     },
     "added .gitignore,added a.txt,added cache/data.bin,added kept.log"},
    {"StagedFileMarkedSkipWorktreeAndRemoved",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.commit(fixture.root(), "base");
         fixture.write("new.txt", "new\n");
         fixture.git(fixture.root(), {"add", "new.txt"});
         fixture.git(fixture.root(), {"update-index", "--skip-worktree", "new.txt"});
         QFile::remove(fixture.path("new.txt"));
     },
     "added new.txt"},
    {"ModifyDeleteConflictHoldingHeadsVersion",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.write("b.txt", "b\n");
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "other"});
         QFile::remove(fixture.path("a.txt"));
         fixture.commit(fixture.root(), "delete");
         fixture.git(fixture.root(), {"checkout", "--quiet", "main"});
         fixture.write("a.txt", "changed\n");
         fixture.commit(fixture.root(), "change");
         EXPECT_NE(fixture.run(fixture.root(), {"merge", "other"}).status, 0);
         ASSERT_EQ(readAll(fixture.path("a.txt")), "changed\n");
     },
     "modified a.txt"},
    {"FileReplacedByAPipe",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.write("b.txt", "b\n");
         fixture.commit(fixture.root(), "base");
         QFile::remove(fixture.path("a.txt"));
         for (const char* pipe : {"a.txt", "untracked pipe"})
             ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.path(pipe)).constData(), 0644), 0);
     },
     "modified a.txt"},
    {"Submodules",
     [](const GitFixture& fixture, const ScopedHome& home) { addSubmodules(fixture, home, SubmoduleBase::head); },
     "modified dirty,modified moved,modified staged,modified untracked content"},
    // git leaves out what each submodule's "ignore" names.
    {"SubmodulesIgnoringChanges",
     [](const GitFixture& fixture, const ScopedHome& home) {
         addSubmodules(fixture, home, SubmoduleBase::head);
         for (const auto& [name, ignore] : {std::pair{"same", "all"}, std::pair{"dirty", "dirty"},
                                            std::pair{"untracked content", "untracked"}, std::pair{"staged", "all"}})
             fixture.git(fixture.root(), {"config", "--file", ".gitmodules",
                                          QStringLiteral("submodule.%1.ignore").arg(name), ignore});
         // The repository's own setting wins.
         fixture.git(fixture.root(), {"config", "submodule.moved.ignore", "all"});
     },
     "modified .gitmodules,modified staged"},
    // A submodule whose folder is gone, with no ".gitmodules" to name it.
    {"SubmoduleWithoutFolder",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.git(fixture.root(), {"add", "a.txt"});
         fixture.git(fixture.root(), {"update-index", "--add", "--cacheinfo",
                                      "160000,1111111111111111111111111111111111111111,sub"});
         fixture.git(fixture.root(), {"commit", "--quiet", "-m", "base"});
     },
     "deleted sub"},
    {"AutoCRLFInput",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("stored with cr.txt", "kept\r\nas it is\r\n");
         fixture.write("edit.txt", "edit\n");
         fixture.commit(fixture.root(), "before the setting");
         fixture.git(fixture.root(), {"config", "core.autocrlf", "input"});
         // Stored with LF, kept with CR LF in the working tree.
         fixture.write("stored with lf.txt", "converted\r\nwhen staged\r\n");
         fixture.commit(fixture.root(), "after the setting");
         touch(fixture, "stored with cr.txt");
         touch(fixture, "stored with lf.txt");
         fixture.write("edit.txt", "edited\r\n");
     },
     "modified edit.txt"},
    {"UserAttributesFile",
     [](const GitFixture& fixture, const ScopedHome& home) {
         fixture.write("a.txt", "a.txt\nsecond line\n");
         fixture.write("edit.txt", "edit\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(home.path("my attributes"), "*.txt text\n");
         fixture.git(fixture.root(), {"config", "core.attributesFile", home.path("my attributes")});
         // Staged again with CR LF, which the attributes turn into the same
         // blob, so the index records the file's new size.
         fixture.write("a.txt", "a.txt\r\nsecond line\r\n");
         fixture.git(fixture.root(), {"add", "a.txt"});
         touch(fixture, "a.txt");
         fixture.write("edit.txt", "edited\n");
     },
     "modified edit.txt"},
    {"IgnoredFolderHoldingTrackedFiles",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("build/tracked.txt", "tracked\n");
         fixture.commit(fixture.root(), "base");
         // A folder's rule ignores everything in it: a file in it cannot be
         // taken back.
         fixture.write(".gitignore", "build/\n!build/keep.txt\n");
         fixture.commit(fixture.root(), "ignore rules");
         for (const char* file : {"build/untracked.txt", "build/keep.txt", "build/sub/deep.txt", "other.txt"})
             fixture.write(file, "new\n");
     },
     "added other.txt"},
    {"ExcludesFileSetInsteadOfTheXDGOne",
     [](const GitFixture& fixture, const ScopedHome& home) {
         fixture.commit(fixture.root(), "base");
         fixture.write(home.path("config/git/ignore"), "*.xdg\n");
         fixture.write(home.path("my excludes"), "*.custom\n");
         fixture.git(fixture.root(), {"config", "core.excludesFile", home.path("my excludes")});
         for (const char* file : {"a.xdg", "a.custom", "a.txt"})
             fixture.write(file, "new\n");
     },
     "added a.txt,added a.xdg"},
    // Latin-1 bytes in the rules files: comments, and a pattern that names
    // a file by such a byte. The attributes make a file staged with CR LF
    // the same blob.
    {"BytesThatAreNotUtf8InIgnoreAndAttributesFiles",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "# Ren\xe9's build products\n*.log\n");
         fixture.write(".gitattributes", "# donn\xe9" "es\n*.txt text\n");
         fixture.write("a.txt", "a\nsecond line\n");
         fixture.commit(fixture.root(), "base");
         fixture.write(".git/info/exclude", "# \xe9t\xe9\n*.exc\ncaf\xe9.tmp\n");
         fixture.write("a.txt", "a\r\nsecond line\r\n");
         fixture.git(fixture.root(), {"add", "a.txt"});
         touch(fixture, "a.txt");
         for (const char* file : {"build.log", "x.exc", "new.txt"})
             fixture.write(file, "new\n");
         writeRawName(fixture.root(), "caf\xe9.tmp", "new\n");
     },
     "added new.txt"},
    // A Latin-1 name in the user's file, and a Latin-1 comment and path in
    // the file it includes.
    {"BytesThatAreNotUtf8InUserAndIncludedConfig",
     [](GitFixture& fixture, const ScopedHome& home) {
         fixture.readUserConfig(home.root(), home.path("config"));
         checkOutAgainWithCRLF(fixture, [&] {
             fixture.write(home.path(".gitconfig"), "[user]\n\tname = Ren\xe9\n[include]\n\tpath = more.inc\n");
             fixture.write(home.path("more.inc"),
                           "# \xe9\n[core]\n\tautocrlf = true\n\texcludesFile = ~/caf\xe9 excludes\n");
             writeRawName(home.root(), "caf\xe9 excludes", "*.custom\n");
         });
         fixture.write("a.custom", "new\n");
     },
     "modified edit.txt"},
    // Links checked out as plain files holding their targets: one touched,
    // one given another target.
    {"SymlinksOff",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         for (const char* name : {"link", "retargeted"})
             ASSERT_TRUE(QFile::link("a.txt", fixture.path(name)));
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "core.symlinks", "false"});
         for (const char* name : {"link", "retargeted"})
             QFile::remove(fixture.path(name));
         fixture.git(fixture.root(), {"checkout", "--", "."});
         ASSERT_EQ(readAll(fixture.path("link")), "a.txt");
         touch(fixture, "link");
         fixture.write("retargeted", "b.txt");
     },
     "modified retargeted"},
    {"UntrackedFilesHidden",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("kept/a.txt", "a\n");
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "status.showUntrackedFiles", "no"});
         for (const char* file : {"new.txt", "kept/new.txt", "fresh/new.txt", ".env"})
             fixture.write(file, "new\n");
         fixture.write("kept/a.txt", "edited\n");
         fixture.write("staged.txt", "staged\n");
         fixture.git(fixture.root(), {"add", "staged.txt"});
     },
     "added staged.txt,modified kept/a.txt"},
    // HEAD's commit replaced by its parent: the base is the parent's tree.
    {"ReplacedHeadCommit",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "first\n");
         fixture.commit(fixture.root(), "first");
         fixture.write("a.txt", "second\n");
         fixture.write("b.txt", "b\n");
         fixture.commit(fixture.root(), "second");
         fixture.git(fixture.root(), {"replace", "HEAD", "HEAD~1"});
     },
     "added b.txt,modified a.txt"},
    // A ".git" that is no repository leaves its folder an ordinary one; a
    // nested repository and a ".git" file naming one are not walked.
    {"FoldersHoldingAGitEntryThatIsNoRepository",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write("a.txt", "a\n");
         fixture.commit(fixture.root(), "base");
         ASSERT_TRUE(QDir().mkpath(fixture.path("empty/.git")));
         fixture.write("empty/x.txt", "x\n");
         fixture.write("file/.git", "not a link to a repository\n");
         fixture.write("file/y.txt", "y\n");
         fixture.init(fixture.path("nested"));
         fixture.write("nested/z.txt", "z\n");
         fixture.write("linked/.git", "gitdir: " + QFile::encodeName(fixture.path("nested/.git")) + '\n');
         fixture.write("linked/w.txt", "w\n");
     },
     "added empty/x.txt,added file/y.txt"},
    // Kept by repositories copied from systems whose file names ignore
    // letter case: the rules then ignore it too.
    {"IgnoreCase",
     [](const GitFixture& fixture, const ScopedHome&) {
         fixture.write(".gitignore", "*.LOG\nBUILD-OUT/\nsrc/[A-C]*.TMP\n");
         fixture.commit(fixture.root(), "base");
         fixture.git(fixture.root(), {"config", "core.ignoreCase", "true"});
         fixture.write(".git/info/exclude", "Notes.TXT\n");
         for (const char* file : {"x.log", "build-out/a.txt", "notes.txt", "src/b.tmp", "src/d.tmp", "keep.txt"})
             fixture.write(file, "new\n");
     },
     "added keep.txt,added src/d.tmp"},
    // The checkout's objects are the origin's, as "git clone --shared" leaves
    // them; its own commit is loose in its own folder, and a staged file has
    // the base's folders read from their trees.
    {"CloneShared",
     [](const GitFixture& fixture, const ScopedHome& home) {
         const QString origin = home.path("origin");
         fixture.init(origin);
         for (const char* file : {"a.txt", "docs/b.txt", "docs/gone.txt"})
             fixture.write(origin + u'/' + file, QByteArray(file) + '\n');
         fixture.commit(origin, "base");
         ASSERT_TRUE(QDir(fixture.path(".git")).removeRecursively());
         fixture.git(fixture.root(), {"clone", "--quiet", "--shared", origin, "."});
         fixture.write("c.txt", "c\n");
         fixture.commit(fixture.root(), "own");
         fixture.write("docs/b.txt", "edited\n");
         QFile::remove(fixture.path("docs/gone.txt"));
         fixture.write("new.txt", "new\n");
         fixture.git(fixture.root(), {"add", "new.txt"});
     },
     "added new.txt,deleted docs/gone.txt,modified docs/b.txt"},
};

class SettingsScanTest : public WorkingTreeScanTest, public testing::WithParamInterface<SettingsRow> {};

TEST_P(SettingsScanTest, StatusesAgreeWithGit)
{
    fixture.init(fixture.root());
    GetParam().arrange(fixture, home);
    // Scanned first: git's status may write what it found into the index.
    const QStringList ours = scannerChanges(scan());
    const GitChanges git = gitChanges(fixture);
    EXPECT_EQ(withoutIds(git.lines).join(u','), GetParam().gitRows);
    EXPECT_EQ(withoutIds(ours).join(u'\n').toStdString(), withoutIds(git.lines).join(u'\n').toStdString());
    for (const QString& line : git.lines) {
        if (line.contains(QStringLiteral(" work ")) || line.contains(QStringLiteral(" base "))) {
            EXPECT_TRUE(ours.contains(line)) << line.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsScanTest, testing::ValuesIn(settingsRows),
                         [](const testing::TestParamInfo<SettingsRow>& info) { return info.param.name; });

// git's changes of the working tree against `base` (a commit's hex), with
// the untracked files, described like the scanner's without ids.
QStringList gitChangesSince(const GitFixture& fixture, const QString& base)
{
    QStringList lines;
    const QStringList diff = fixture.git(fixture.root(), {"diff", "--no-renames", "--name-status", "-z", base})
                                 .split(u'\0', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < diff.size(); i += 2) {
        const QChar code = diff[i][0];
        lines << describe(code == u'A'   ? QStringLiteral("added")
                          : code == u'D' ? QStringLiteral("deleted")
                          : code == u'M' ? QStringLiteral("modified")
                                         : QStringLiteral("unknown ") + code,
                          diff[i + 1], {}, {}, {});
    }
    for (const QString& path : fixture.git(fixture.root(), {"ls-files", "--others", "--exclude-standard", "-z"})
                                   .split(u'\0', Qt::SkipEmptyParts))
        lines << describe(QStringLiteral("added"), path, {}, {}, {});
    lines.sort();
    return lines;
}

// Files on main, a branch made from it with changes of every kind in and out
// of the folder a sparse checkout (with `options` for git's sparse-checkout
// command) then keeps, and changes in that folder.
void branchOffAndCheckOutSparsely(const GitFixture& fixture, const QStringList& options)
{
    for (const char* file : {"lib/a.txt", "docs/c.txt", "docs/old.txt", "tools/deep/t.txt", "top.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.commit(fixture.root(), "base");
    fixture.git(fixture.root(), {"checkout", "--quiet", "-b", "feature"});
    for (const char* file : {"docs/new.txt", "lib/new.txt", "tools/deep/new.txt", "tools/more/m.txt"})
        fixture.write(file, QByteArray(file) + '\n');
    fixture.write("docs/c.txt", "changed\n");
    QFile::remove(fixture.path("docs/old.txt"));
    fixture.commit(fixture.root(), "feature");
    fixture.git(fixture.root(), QStringList{"sparse-checkout", "set"} + options + QStringList{"lib"});
    EXPECT_FALSE(QFile::exists(fixture.path("docs/c.txt")));
    fixture.write("lib/a.txt", "edited\n");
    fixture.write("lib/untracked.txt", "untracked\n");
}

const SettingsRow branchPointRows[] = {
    {"SparseCheckout",
     [](const GitFixture& fixture, const ScopedHome&) { branchOffAndCheckOutSparsely(fixture, {}); },
     "added docs/new.txt,added lib/new.txt,added lib/untracked.txt,added tools/deep/new.txt,added tools/more/m.txt,"
     "deleted docs/old.txt,modified docs/c.txt,modified lib/a.txt"},
    {"SparseCheckoutWithSparseIndex",
     [](const GitFixture& fixture, const ScopedHome&) { branchOffAndCheckOutSparsely(fixture, {"--sparse-index"}); },
     "added docs/new.txt,added lib/new.txt,added lib/untracked.txt,added tools/deep/new.txt,added tools/more/m.txt,"
     "deleted docs/old.txt,modified docs/c.txt,modified lib/a.txt"},
    {"Submodules",
     [](const GitFixture& fixture, const ScopedHome& home) {
         addSubmodules(fixture, home, SubmoduleBase::branchPoint);
     },
     "added new,modified .gitmodules,modified dirty,modified moved,modified staged"},
};

class BranchPointScanTest : public WorkingTreeScanTest, public testing::WithParamInterface<SettingsRow> {};

TEST_P(BranchPointScanTest, StatusesAgreeWithGitsDiff)
{
    fixture.init(fixture.root());
    GetParam().arrange(fixture, home);
    const QString base = fixture.git(fixture.root(), {"merge-base", "HEAD", "main"});
    const auto scanned = scanner.scan(CodeBase::branchPoint());
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->baseCommit, ObjectID::fromHex(base));
    const QStringList git = gitChangesSince(fixture, base);
    EXPECT_EQ(git.join(u',').toStdString(), GetParam().gitRows);
    EXPECT_EQ(withoutIds(scannerChanges(*scanned)).join(u'\n').toStdString(), git.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Rows, BranchPointScanTest, testing::ValuesIn(branchPointRows),
                         [](const testing::TestParamInfo<SettingsRow>& info) { return info.param.name; });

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
    const QByteArray intact = readAll(fixture.path(".git/index"));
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
    QByteArray index = readAll(indexPath);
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
