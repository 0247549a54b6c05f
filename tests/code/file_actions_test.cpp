/*
 * Checks making, renaming and duplicating items in a checkout against real files and links. An
 * action takes paths relative to the checkout and gives back either the new relative path or the
 * text of a refusal, and the tests compare both. Refusals are also checked by comparing the whole
 * tree before and after, including the folder beside the checkout. The last test goes through a
 * workspace instead, following a name that is not UTF-8 from disk to tab, through a save and a
 * rename.
 */
#include "workspace_fixture.h"

#include "code/workspace/file_actions.h"
#include "code/workspace/file_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A checkout folder beside a folder it must never reach, with links out of
// it and within it.
class PathGuardTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(u"checkout/src"_s));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(u"checkout/.git"_s));
        ASSERT_TRUE(QDir(m_root.path()).mkpath(u"outside"_s));
        write(u"checkout/a.txt"_s, "a\n");
        // Needs a file system that tells case apart; elsewhere this would overwrite a.txt.
        write(u"checkout/A.txt"_s, "capital\n");
        write(u"checkout/b.txt"_s, "b\n");
        write(u"checkout/src/c.txt"_s, "c\n");
        write(u"checkout/.git/config"_s, "[core]\n");
        write(u"outside/secret.txt"_s, "secret\n");
        // A relative target is resolved from the folder that holds the link, so this one leads
        // from checkout up to its neighbour. The next link stays inside the checkout, to show that
        // links within it are refused as a way through as well.
        ASSERT_TRUE(QFile::link(u"../outside"_s, path(u"checkout/out"_s)));
        ASSERT_TRUE(QFile::link(u"src"_s, path(u"checkout/in"_s)));
    }

    QString path(const QString& relative) const { return m_root.path() + u'/' + relative; }
    QString checkout() const { return path(u"checkout"_s); }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Every item under the root folder with its contents, links as their
    // targets, so a test sees whatever changed anywhere.
    std::string snapshot() const
    {
        QStringList items;
        const std::function<void(const QString&)> walk = [&](const QString& folder) {
            // Hidden brings in .git, and System brings in links whose target is gone. Sorting by
            // name gives an unchanged tree the same text each time.
            for (const QFileInfo& each :
                 QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                            QDir::Name)) {
                // Drops the root and the slash after it, so "<root>/checkout/a.txt" becomes
                // "checkout/a.txt".
                const QString name = each.filePath().sliced(m_root.path().size() + 1);
                // Has to come before isDir(), which follows links: a linked folder would otherwise
                // be walked as a real one, and a changed target could go unseen.
                if (each.isSymLink()) {
                    items.append(name + u" -> "_s + each.symLinkTarget());
                } else if (each.isDir()) {
                    items.append(name + u'/');
                    walk(each.filePath());
                } else {
                    QFile file(each.filePath());
                    items.append(name + u": "_s + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
                }
            }
        };
        walk(m_root.path());
        return items.join(u'\n').toStdString();
    }

    QTemporaryDir m_root;
};

// The refusal names the whole path, with folder and name joined: "x.txt" in "out" is reported as
// "out/x.txt".
QString outside(const QString& path)
{
    return u"“"_s + path + u"” leads out of the checkout or through a link."_s;
}

// A result as the failure message shows it.
std::string shown(const std::expected<QString, QString>& result)
{
    // The prefixes keep a returned path from ever comparing equal to a refusal with the same text.
    return (result ? u"made "_s + *result : u"refused: "_s + result.error()).toStdString();
}

QString taken(const QString& name)
{
    return u"There's already something named “"_s + name + u"” here."_s;
}

TEST_F(PathGuardTest, RefusedActionsChangeNothingAnywhere)
{
    using namespace FileActions;
    struct Case {
        const char* name;
        // Holding the call as a function puts it off until the loop has taken its first snapshot.
        std::function<std::expected<QString, QString>(const QString& checkout)> action;
        QString refusal;
    };
    // Where a path ends up doesn't excuse how it gets there: "src/../a.txt" and "in/x" both stay
    // inside the checkout and are refused. The NUL rows matter because system calls stop reading a
    // path at a NUL, so "a.txt", NUL, "x" would act on a.txt. Renaming b.txt to "src" is a clash,
    // not a move into that folder.
    const QList<Case> cases{
        {"a path up and out", [](const QString& c) { return rename(u"../outside/secret.txt"_s, u"x"_s, c); },
         outside(u"../outside/secret.txt"_s)},
        {"a path up and back in", [](const QString& c) { return rename(u"src/../a.txt"_s, u"x"_s, c); },
         outside(u"src/../a.txt"_s)},
        {"an absolute path", [&](const QString& c) { return duplicate(path(u"outside/secret.txt"_s), c); },
         outside(path(u"outside/secret.txt"_s))},
        {"a NUL in a path", [](const QString& c) { return rename(u"a.txt"_s + QChar(0) + u"x"_s, u"x"_s, c); },
         outside(u"a.txt"_s + QChar(0) + u"x"_s)},
        {"a NUL in a new name", [](const QString& c) { return rename(u"a.txt"_s, u"x"_s + QChar(0), c); },
         u"“x"_s + QChar(0) + u"” can't be used as a name."_s},
        {"git's own files", [](const QString& c) { return rename(u".git/config"_s, u"x"_s, c); },
         outside(u".git/config"_s)},
        {"a new file in a linked folder", [](const QString& c) { return newFile(u"x.txt"_s, u"out"_s, c); },
         outside(u"out/x.txt"_s)},
        {"a new file through a linked folder", [](const QString& c) { return newFile(u"out/x.txt"_s, u""_s, c); },
         outside(u"out/x.txt"_s)},
        {"a new folder in a link within", [](const QString& c) { return newFolder(u"x"_s, u"in"_s, c); },
         outside(u"in/x"_s)},
        {"a rename under a linked folder", [](const QString& c) { return rename(u"out/secret.txt"_s, u"x"_s, c); },
         outside(u"out/secret.txt"_s)},
        {"a copy under a linked folder", [](const QString& c) { return duplicate(u"out/secret.txt"_s, c); },
         outside(u"out/secret.txt"_s)},
        {"a rename onto an existing file", [](const QString& c) { return rename(u"a.txt"_s, u"b.txt"_s, c); },
         taken(u"b.txt"_s)},
        {"a rename onto an existing folder", [](const QString& c) { return rename(u"b.txt"_s, u"src"_s, c); },
         taken(u"src"_s)},
        {"a new file over an existing one", [](const QString& c) { return newFile(u"c.txt"_s, u"src"_s, c); },
         taken(u"c.txt"_s)},
        {"a change of case onto another file", [](const QString& c) { return rename(u"a.txt"_s, u"A.txt"_s, c); },
         taken(u"A.txt"_s)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Taken anew for each row, so a change made by one action isn't blamed on the rows after
        // it.
        const std::string before = snapshot();

        EXPECT_EQ(shown(each.action(checkout())), shown(std::unexpected(each.refusal)));

        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(PathGuardTest, LinksAreActedOnThemselvesAndACaseOnlyRenameIsAnOrdinaryOne)
{
    using namespace FileActions;
    // Nothing else is called B.txt, so this succeeds, where a.txt to A.txt is refused because both
    // files exist.
    EXPECT_EQ(rename(u"b.txt"_s, u"B.txt"_s, checkout()), u"B.txt"_s);
    // Qt's name filters ignore case by default, so the list shows the spelling on disk, and would
    // show two entries if the old name had stayed.
    EXPECT_EQ(QDir(checkout()).entryList({u"b.txt"_s, u"B.txt"_s}, QDir::Files, QDir::Name | QDir::IgnoreCase),
              QStringList{u"B.txt"_s});

    // A link may be the item acted on, as the last part of the path; it is refused only as a
    // folder on the way, as in "out/secret.txt".
    EXPECT_EQ(rename(u"out"_s, u"away"_s, checkout()), u"away"_s);
    EXPECT_EQ(QFileInfo(path(u"checkout/away"_s)).symLinkTarget(), path(u"outside"_s));
    // The copy is another link to the same target, not a copy of the folder behind it. The listing
    // of the outside folder below shows that nothing was added there.
    EXPECT_EQ(duplicate(u"away"_s, checkout()), u"away copy"_s);
    EXPECT_EQ(QFileInfo(path(u"checkout/away copy"_s)).symLinkTarget(), path(u"outside"_s));
    EXPECT_EQ(QDir(path(u"outside"_s)).entryList(QDir::Files), QStringList{u"secret.txt"_s});

    EXPECT_EQ(duplicate(u"src"_s, checkout()), u"src copy"_s);
    // The name may itself hold folders, and those not there yet, deep and deep/er, are made on the
    // way.
    EXPECT_EQ(newFile(u"deep/er/d.txt"_s, u"src copy"_s, checkout()), u"src copy/deep/er/d.txt"_s);
    EXPECT_TRUE(QFileInfo(path(u"checkout/src copy/c.txt"_s)).isFile());
    EXPECT_TRUE(QFileInfo(path(u"checkout/src copy/deep/er/d.txt"_s)).isFile());
}

TEST(FileActionsCopies, CopyNamesFollowTheItemsKind)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(u"lib.d/inner"_s));
    ASSERT_TRUE(QDir(root.path()).mkpath(u"docs"_s));
    for (const QString& name : {u"archive.tar.gz"_s, u".env"_s, u"Makefile"_s, u"docs/notes.txt"_s}) {
        // Opening for writing is enough to create the file, which stays empty.
        QFile file(root.path() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // For a file, " copy" goes before the last suffix only, so archive.tar.gz splits into
    // "archive.tar" and ".gz". The dot that starts .env begins no suffix, and a folder's name is
    // never split, so lib.d becomes "lib.d copy".
    const QList<std::pair<QString, QString>> cases{
        {u"lib.d"_s, u"lib.d copy"_s},
        {u"archive.tar.gz"_s, u"archive.tar copy.gz"_s},
        {u".env"_s, u".env copy"_s},
        {u"Makefile"_s, u"Makefile copy"_s},
        {u"docs/notes.txt"_s, u"docs/notes copy.txt"_s},
    };
    for (const auto& [source, copy] : cases)
        EXPECT_EQ(FileActions::duplicate(source, root.path()), copy) << source.toStdString();
    EXPECT_TRUE(QFileInfo(root.path() + u"/lib.d copy/inner"_s).isDir());
}

using StrayByteTest = WorkspaceTest;

// A name that is not UTF-8 keeps its bytes from the disk to the tab and back.
TEST_F(StrayByteTest, AFileWhoseNameIsNotUtf8OpensSavesAndRenames)
{
    // The helpers below use system calls on plain bytes, so the file's name on disk is checked
    // without passing through the text conversion under test.
    const QByteArray folder = QFile::encodeName(checkout());
    const auto make = [&](const QByteArray& name, const QByteArray& bytes) {
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    const auto readBytes = [&](const QByteArray& name) {
        // Room for the short texts used here; anything past 64 bytes would be cut off.
        QByteArray bytes(64, '\0');
        const int fd = ::open((folder + '/' + name).constData(), O_RDONLY);
        const ssize_t got = fd < 0 ? -1 : ::read(fd, bytes.data(), size_t(bytes.size()));
        if (fd >= 0)
            ::close(fd);
        // A file that can't be opened reads as empty, which is how the check after the rename
        // tells that the old name is gone.
        return got < 0 ? QByteArray() : bytes.first(got);
    };
    make("caf\xFF.txt", "first\n");
    // The byte FF can't occur in UTF-8, so the workspace is given the text form that FilePath can
    // turn back into the same bytes.
    const QString name = FilePath::text("caf\xFF.txt");
    const auto workspace = openWorkspace();

    workspace->open(name, CodeWorkspace::TabKind::kept);
    OpenFile* tab = workspace->openTabs().tab(name);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->editor().text(), u"first\n"_s);
    tab->editor().edit(u"second\n"_s);
    ASSERT_TRUE(workspace->save(tab));
    EXPECT_EQ(readBytes("caf\xFF.txt"), "second\n");

    workspace->startRename(name, ItemKind::file);
    // The new name adds a second stray byte. The id is read while the naming begun by startRename
    // is still open; once the commit is accepted, naming() is empty.
    workspace->commitNaming(FilePath::text("caf\xFF\xFE.txt"), CodeWorkspace::NamingEnd::returned,
                            workspace->naming()->id);
    EXPECT_FALSE(workspace->naming().has_value());
    EXPECT_EQ(readBytes("caf\xFF\xFE.txt"), "second\n");
    EXPECT_EQ(readBytes("caf\xFF.txt"), QByteArray());
    // The open tab has followed the file and is found under its new path.
    EXPECT_NE(workspace->openTabs().tab(FilePath::text("caf\xFF\xFE.txt")), nullptr);
    // The temporary folder goes by names Qt reads as text, which this one
    // is not.
    ::unlink((folder + "/caf\xFF\xFE.txt").constData());
}

} // namespace
