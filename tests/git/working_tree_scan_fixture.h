#pragma once

#include "git/working_tree_scanner.h"

#include "support/git_fixture.h"
#include "support/scoped_home.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What the scanner's tests share: both sides of a comparison with git's
// status described alike, a fixture with a scanner on a fresh repository, and
// a working tree with a change of every kind the index decides.

inline QString statusWord(FileStatus status)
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
inline QString describe(const QString& status, const QString& path, const QString& origin, const QString& base,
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
inline QStringList scannerChanges(const TreeScan& scan)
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

inline GitChanges gitChanges(const GitFixture& fixture)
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
        // A change of type (a file become a link) is a modification to the scan.
        const QString status = code == u'M' || code == u'T' ? QStringLiteral("modified")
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

// git's changes of the working tree against `base` (a commit's hex), with
// the untracked files, described like the scanner's without ids.
inline QStringList gitChangesSince(const GitFixture& fixture, const QString& base)
{
    QStringList lines;
    const QStringList diff = fixture.git(fixture.root(), {"diff", "--no-renames", "--name-status", "-z", base})
                                 .split(u'\0', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < diff.size(); i += 2) {
        const QChar code = diff[i][0];
        lines << describe(code == u'A'   ? QStringLiteral("added")
                          : code == u'D' ? QStringLiteral("deleted")
                          : code == u'M' || code == u'T' ? QStringLiteral("modified")
                                         : QStringLiteral("unknown ") + code,
                          diff[i + 1], {}, {}, {});
    }
    for (const QString& path : fixture.git(fixture.root(), {"ls-files", "--others", "--exclude-standard", "-z"})
                                   .split(u'\0', Qt::SkipEmptyParts))
        lines << describe(QStringLiteral("added"), path, {}, {}, {});
    lines.sort();
    return lines;
}

// Drops the ids from lines whose counterpart on the other side lacks them, so
// entries git cannot give ids for compare by status and path alone.
inline QStringList withoutIds(QStringList lines)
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

inline void setModified(const QString& path, const QDateTime& when)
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

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A working tree with one change of every kind git's index and attributes
// decide, committed so that its index and its files are git's own.
inline void makeChangedTree(const GitFixture& fixture)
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
        {"eol=crlf file rewritten", [&] { fixture.write("checkout.crlf", fileBytes(fixture.path("checkout.crlf"))); }},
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
inline void writeIndex(const QString& path, QByteArray data)
{
    data.chop(20);
    data += QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

