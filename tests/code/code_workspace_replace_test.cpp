#include "workspace_fixture.h"

#include <QDirIterator>
#include <QFileInfo>

#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using ReplaceTest = WorkspaceTest;

ino_t inodeOf(const QString& file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info.st_ino;
}

// A folder no new file can be made in while it lives: read-only, and for a
// superuser, whom modes do not stop, immutable too.
class LockedFolder {
public:
    explicit LockedFolder(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_locked = ::chmod(m_folder.constData(), 0555) == 0 && (::geteuid() != 0 || setImmutable(true));
    }
    ~LockedFolder()
    {
        if (::geteuid() == 0)
            setImmutable(false);
        ::chmod(m_folder.constData(), 0755);
    }
    bool isLocked() const { return m_locked; }

private:
    bool setImmutable(bool immutable) const
    {
        const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    QByteArray m_folder;
    bool m_locked = false;
};

// The first scan opens a changed file as a preview; these tests want files
// that are not open.
std::unique_ptr<CodeWorkspace> withoutTabs(std::unique_ptr<CodeWorkspace> workspace)
{
    while (!workspace->openTabs().tabs().isEmpty())
        workspace->openTabs().close(workspace->openTabs().tabs().first());
    return workspace;
}

// Runs a replace and waits for its count.
int replaceNow(CodeWorkspace& workspace, const QStringList& paths, const SearchOptions& options,
               const QString& replacement, const std::optional<SearchMatch>& only = std::nullopt)
{
    std::optional<int> count;
    workspace.replaceInFiles(paths, options, replacement, only, [&](int replaced) { count = replaced; });
    EXPECT_TRUE(waitUntil([&] { return count.has_value(); }));
    return count.value_or(-1);
}

TEST_F(ReplaceTest, RewritesClosedFilesAsTheyWereReadAndEditsOpenOnesInTheirEditor)
{
    struct Case {
        const char* path;
        QByteArray before;
        // How the file is shown when the replace runs.
        enum class Shown { closed, kept, preview } shown;
        QByteArray onDisk;
        QString inEditor;
    };
    const QList<Case> cases{
        {"utf8.txt", "beta alpha beta\n", Case::Shown::closed, "gamma alpha gamma\n", {}},
        {"crlf.txt", "beta\r\nbeta\r\n", Case::Shown::closed, "gamma\r\ngamma\r\n", {}},
        {"latin1.txt", "caf\xe9 beta\n", Case::Shown::closed, "caf\xe9 gamma\n", {}},
        {"open.txt", "beta\r\n", Case::Shown::kept, "beta\r\n", u"gamma\n"_s},
        {"preview.txt", "one beta\n", Case::Shown::preview, "one beta\n", u"one gamma\n"_s},
    };
    QStringList paths;
    for (const Case& each : cases) {
        write(QString::fromLatin1(each.path), each.before);
        paths.append(QString::fromLatin1(each.path));
    }
    const auto workspace = withoutTabs(openWorkspace());
    for (const Case& each : cases) {
        if (each.shown != Case::Shown::closed)
            workspace->open(QString::fromLatin1(each.path), each.shown == Case::Shown::kept
                                                                ? CodeWorkspace::TabKind::kept
                                                                : CodeWorkspace::TabKind::preview);
    }

    EXPECT_EQ(replaceNow(*workspace, paths, {.query = u"BETA"_s}, u"gamma"_s), 7);

    for (const Case& each : cases) {
        SCOPED_TRACE(each.path);
        const QString path = QString::fromLatin1(each.path);
        EXPECT_EQ(read(path), each.onDisk);
        OpenFile* tab = workspace->openTabs().tab(path);
        if (each.shown == Case::Shown::closed) {
            EXPECT_EQ(tab, nullptr);
            continue;
        }
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->editor().text(), each.inEditor);
        EXPECT_EQ(tab->editor().undoNames(), QStringList{u"Replace"_s});
        EXPECT_TRUE(tab->document().isDirty);
        EXPECT_FALSE(tab->isPreview());
        EXPECT_TRUE(waitUntil([&] { return draft(path).has_value(); }));
    }
    EXPECT_FALSE(workspace->problem().has_value());
}

// A file with a byte-order mark and one line broken unlike the others, its
// "two" made "TWO" by each way the workspace writes a file.
TEST_F(ReplaceTest, EveryWayOfWritingAFileKeepsItsByteOrderMarkAndTheBreakOfEachLine)
{
    const QByteArray before = "\xef\xbb\xbfone\r\ntwo\nthree\r\n";
    const QByteArray after = "\xef\xbb\xbfone\r\nTWO\nthree\r\n";
    const QString edited = u"one\nTWO\nthree\n"_s;
    const auto replaceTwo = [](CodeWorkspace& workspace, const QString& path) {
        EXPECT_EQ(replaceNow(workspace, {path}, {.query = u"two"_s}, u"TWO"_s), 1);
    };
    struct Way {
        const char* name;
        std::function<void(const QString& path)> write;
    };
    const QList<Way> ways{
        {"saved from its tab",
         [&](const QString& path) {
             const auto workspace = openWorkspace();
             OpenFile* tab = openTab(*workspace, path);
             tab->editor().edit(edited);
             EXPECT_TRUE(workspace->save(tab));
         }},
        {"replaced while not open", [&](const QString& path) { replaceTwo(*withoutTabs(openWorkspace()), path); }},
        {"replaced in its tab, then saved",
         [&](const QString& path) {
             const auto workspace = openWorkspace();
             OpenFile* tab = openTab(*workspace, path);
             replaceTwo(*workspace, path);
             EXPECT_TRUE(workspace->save(tab));
         }},
        {"restored from its draft, then saved",
         [&](const QString& path) {
             {
                 const auto workspace = openWorkspace();
                 openTab(*workspace, path)->editor().edit(edited);
                 ASSERT_TRUE(waitUntil([&] { return draft(path).has_value(); }));
             }
             const auto restarted = openWorkspace();
             OpenFile* tab = restarted->openTabs().tab(path);
             ASSERT_NE(tab, nullptr);
             ASSERT_TRUE(tab->document().isDirty);
             EXPECT_TRUE(restarted->save(tab));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString path = QString::fromLatin1(way.name).replace(u' ', u'-') + u".txt"_s;
        write(path, before);
        way.write(path);
        EXPECT_EQ(read(path), after);
    }
}

TEST_F(ReplaceTest, RewritesManyFilesWholeAndLeavesOneItCannotWriteAsItWas)
{
    struct Kind {
        QByteArray before;
        mode_t mode;
        QByteArray after;
    };
    const QList<Kind> kinds{
        {"beta one\nbeta two\n", 0644, "gamma one\ngamma two\n"},
        {"#!/bin/sh\r\necho beta\r\n", 0755, "#!/bin/sh\r\necho gamma\r\n"},
        {"caf\xe9 beta\n", 0600, "caf\xe9 gamma\n"},
    };
    // More files than the write keeps open at once, over several folders,
    // and one with a name as long as a folder allows.
    QStringList paths;
    for (int index = 0; index < 300; ++index)
        paths.append(u"part%1/file%2.txt"_s.arg(index % 7).arg(index));
    paths.insert(150, u"part0/"_s + QString(251, u'n') + u".txt"_s);
    const QString blocked = u"locked/file.txt"_s;
    paths.insert(100, blocked);
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const Kind& kind = kinds[index % kinds.size()];
        write(paths[index], kind.before);
        ASSERT_EQ(::chmod(QFile::encodeName(file(paths[index])).constData(), kind.mode), 0);
    }
    const auto workspace = withoutTabs(openWorkspace());
    const LockedFolder locked(file(u"locked"_s));
    if (!locked.isLocked())
        GTEST_SKIP() << "no folder here can be made unwritable";

    EXPECT_EQ(replaceNow(*workspace, paths, {.query = u"beta"_s}, u"gamma"_s), 402);

    EXPECT_EQ(workspace->problem(),
              u"Could not replace in locked/file.txt: the text would not save back as it was read."_s);
    for (qsizetype index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE(paths[index].toStdString());
        const Kind& kind = kinds[index % kinds.size()];
        EXPECT_EQ(read(paths[index]), paths[index] == blocked ? kind.before : kind.after);
        EXPECT_EQ(modeOf(file(paths[index])), kind.mode);
    }
    // Nothing of the writes is left beside the files.
    QDirIterator files(checkout(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(files.next().contains(u".tavrin-"_s)) << files.filePath().toStdString();
}

TEST_F(ReplaceTest, LeavesFilesWithoutAMatchAndFilesOutsideTheCheckoutAlone)
{
    write(u"plain.txt"_s, "nothing here\n");
    QTemporaryDir outside;
    const QString secret = outside.filePath(u"secret.txt"_s);
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("token beta\n");
    }
    ASSERT_TRUE(QFile::link(secret, file(u"linked.txt"_s)));
    const auto workspace = withoutTabs(openWorkspace());
    const ino_t plain = inodeOf(file(u"plain.txt"_s));

    EXPECT_EQ(replaceNow(*workspace, {u"plain.txt"_s, u"linked.txt"_s}, {.query = u"beta"_s}, u"x"_s), 0);

    EXPECT_EQ(inodeOf(file(u"plain.txt"_s)), plain);
    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "token beta\n");
}

TEST_F(ReplaceTest, NamesTheFilesWhoseEncodingCannotHoldTheReplacement)
{
    struct Case {
        QStringList latin1;
        QString problem;
    };
    const QList<Case> cases{
        {{u"one.txt"_s}, u"Could not replace in one.txt: the text would not save back as it was read."_s},
        {{u"one.txt"_s, u"two.txt"_s}, u"Could not replace in 2 files: the text would not save back as it was read."_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.problem.toStdString());
        for (const QString& path : each.latin1)
            write(path, "caf\xe9 price\n");
        write(u"utf8.txt"_s, "price\n");
        const auto workspace = withoutTabs(openWorkspace());

        EXPECT_EQ(replaceNow(*workspace, each.latin1 + QStringList{u"utf8.txt"_s}, {.query = u"price"_s}, u"€"_s), 1);

        EXPECT_EQ(workspace->problem(), each.problem);
        for (const QString& path : each.latin1)
            EXPECT_EQ(read(path), "caf\xe9 price\n");
        EXPECT_EQ(read(u"utf8.txt"_s), "€\n");
    }
}

TEST_F(ReplaceTest, ReplacesOnlyTheChosenMatch)
{
    write(u"list.txt"_s, "a a a\n");
    const auto workspace = withoutTabs(openWorkspace());

    EXPECT_EQ(
        replaceNow(*workspace, {u"list.txt"_s}, {.query = u"a"_s}, u"b"_s, SearchMatch{.line = 1, .range = {2, 1}}), 1);

    EXPECT_EQ(read(u"list.txt"_s), "a b a\n");
}

TEST_F(ReplaceTest, ABacktrackingPatternEndsWithTheTimeLimitProblem)
{
    write(u"earlier.txt"_s, "aaa\n");
    write(u"as.txt"_s, QByteArray(40, 'a') + "b\n");
    write(u"later.txt"_s, "aaa\n");
    const auto workspace = withoutTabs(openWorkspace());

    // What came before the stop is replaced and counted; nothing after it.
    EXPECT_EQ(replaceNow(*workspace, {u"earlier.txt"_s, u"as.txt"_s, u"later.txt"_s},
                         {.query = u"(a+)+$"_s, .regex = true}, u"x"_s),
              1);

    EXPECT_EQ(workspace->problem(), u"That pattern takes too long to match in as.txt, so nothing more was replaced."_s);
    EXPECT_EQ(read(u"earlier.txt"_s), "x\n");
    EXPECT_EQ(read(u"later.txt"_s), "aaa\n");
}

TEST_F(ReplaceTest, ABadPatternOrAnEmptyQueryChangesNothing)
{
    write(u"x.txt"_s, "(a\n");
    const auto workspace = withoutTabs(openWorkspace());

    EXPECT_EQ(replaceNow(*workspace, {u"x.txt"_s}, {.query = u"(a"_s, .regex = true}, u"b"_s), 0);
    EXPECT_EQ(replaceNow(*workspace, {u"x.txt"_s}, {}, u"b"_s), 0);

    EXPECT_EQ(read(u"x.txt"_s), "(a\n");
    EXPECT_FALSE(workspace->problem().has_value());
}

} // namespace
