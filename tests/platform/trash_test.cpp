/*
 * Runs Trash::move on real files in a temporary home and checks the disk afterwards: the item
 * under data/Trash/files, its record under data/Trash/info, and the old path gone. TrashTest moves
 * the process into an empty work folder before a test and back after it, so a test can also show
 * that nothing strayed there. The failing cases check the error and that an item which cannot be
 * moved stays where it was.
 */
#include "platform/file_name_bytes.h"
#include "platform/trash.h"

#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TrashTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt falls back to the working folder when it cannot find a Trash;
        // work from an empty folder so such a fall-back would show.
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(m_home.path("work")));
        ASSERT_TRUE(QDir::setCurrent(m_home.path("work")));
    }
    // The current folder belongs to the whole process, so it is put back for later tests. TearDown
    // runs even when an assertion in SetUp fails, which is why the old folder is saved before
    // those assertions, and it runs before m_home is destroyed.
    void TearDown() override { QDir::setCurrent(m_previousFolder); }

    // Makes missing parent folders first, as QFile does not. The file is closed on return, so its
    // content is written out before a test moves it, and a second call with the same name starts
    // the content afresh.
    QString makeFile(const QString& relative, const QByteArray& content = "text") const
    {
        const QString path = m_home.path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    QString trashed(const QString& name) const { return m_home.path("data/Trash/files/") + name; }

    void expectWorkFolderEmpty() const
    {
        EXPECT_TRUE(QDir(m_home.path("work")).isEmpty()) << "nothing may land in the working folder";
    }

    ScopedHome m_home;
    QString m_previousFolder;
};

TEST_F(TrashTest, MovesAFileIntoTheTrashOfTheDataHomeWithItsRecord)
{
    const QString path = makeFile(QStringLiteral("project/notes.txt"), "keep me");

    const auto moved = Trash::move(path);

    ASSERT_TRUE(moved.has_value()) << moved.error().message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile inTrash(trashed(QStringLiteral("notes.txt")));
    ASSERT_TRUE(inTrash.open(QIODevice::ReadOnly));
    EXPECT_EQ(inTrash.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo::exists(m_home.path("data/Trash/info/notes.txt.trashinfo")));
    expectWorkFolderEmpty();
}

TEST_F(TrashTest, MovesAWholeFolder)
{
    makeFile(QStringLiteral("project/tmp/a.txt"));
    makeFile(QStringLiteral("project/tmp/inner/b.txt"));

    ASSERT_TRUE(Trash::move(m_home.path("project/tmp")).has_value());

    EXPECT_FALSE(QFileInfo::exists(m_home.path("project/tmp")));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("tmp/inner/b.txt"))));
}

TEST_F(TrashTest, KeepsBothItemsWhenTheSameNameIsTrashedTwice)
{
    const QString path = makeFile(QStringLiteral("a.txt"), "first");
    ASSERT_TRUE(Trash::move(path).has_value());
    makeFile(QStringLiteral("a.txt"), "second");
    ASSERT_TRUE(Trash::move(path).has_value());

    // Counts the files without naming the second one, so the test holds whatever name the later
    // item is given.
    EXPECT_EQ(QDir(m_home.path("data/Trash/files")).entryList(QDir::Files).size(), 2);
}

TEST_F(TrashTest, MakesTheTrashWhenTheDataHomeDoesNotExistYet)
{
    // Neither fresh nor share exists yet, so the move has to make the data home itself as well as
    // the Trash in it.
    m_home.set("XDG_DATA_HOME", m_home.path("fresh/share"));
    const QString path = makeFile(QStringLiteral("a.txt"));

    ASSERT_TRUE(Trash::move(path).has_value());

    EXPECT_TRUE(QFileInfo::exists(m_home.path("fresh/share/Trash/files/a.txt")));
    expectWorkFolderEmpty();
}

TEST_F(TrashTest, MovesADanglingSymbolicLink)
{
    const QString link = m_home.path("dangling");
    ASSERT_TRUE(QFile::link(m_home.path("nowhere"), link));

    ASSERT_TRUE(Trash::move(link).has_value());

    // QFileInfo::exists follows a link and would answer false for a dangling one even if it were
    // still there; isSymLink looks at the link itself.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(trashed(QStringLiteral("dangling"))).isSymLink());
}

TEST_F(TrashTest, ADanglingLinkTakesTheNextFreeNameWithItsRecord)
{
    const QString path = makeFile(QStringLiteral("my link"));
    ASSERT_TRUE(Trash::move(path).has_value());
    // The first move freed this path, so the link can take the same name and meets the file
    // already in the Trash.
    ASSERT_TRUE(QFile::link(m_home.path("nowhere"), path));

    ASSERT_TRUE(Trash::move(path).has_value());

    EXPECT_TRUE(QFileInfo(trashed(QStringLiteral("my link"))).isFile());
    EXPECT_TRUE(QFileInfo(trashed(QStringLiteral("my link.2"))).isSymLink());
    QFile record(m_home.path("data/Trash/info/my link.2.trashinfo"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = record.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "[Trash Info]");
    // The path is percent-encoded with its slashes kept: the space in "my link" is written as %20.
    EXPECT_EQ(lines[1], "Path=" + QUrl::toPercentEncoding(path, "/"));
    // Dropping 13 characters removes the key "DeletionDate=" and leaves the ISO date.
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), Qt::ISODate).isValid())
        << lines[2].toStdString();
}

TEST_F(TrashTest, AFileWhoseNameIsNotUtf8GoesByItsBytes)
{
    // The byte 0xFF never occurs in UTF-8, so this name has no plain text form. The file is made
    // and looked up with system calls that take the bytes as they are.
    const QByteArray item = QFile::encodeName(m_home.root()) + "/caf\xFF.txt";
    const int fd = ::open(item.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    ASSERT_TRUE(Trash::move(FileNameBytes::text(item)).has_value());

    struct stat info {};
    EXPECT_NE(::lstat(item.constData(), &info), 0);
    const QByteArray files = QFile::encodeName(m_home.path("data/Trash/files"));
    EXPECT_EQ(::lstat((files + "/caf\xFF.txt").constData(), &info), 0);
    const QByteArray record = QFile::encodeName(m_home.path("data/Trash/info")) + "/caf\xFF.txt.trashinfo";
    QByteArray text(512, '\0');
    const int recordFd = ::open(record.constData(), O_RDONLY);
    ASSERT_GE(recordFd, 0);
    // Cuts the buffer to the bytes really read, so no zero filling is left after the record's
    // text.
    text.truncate(::read(recordFd, text.data(), size_t(text.size())));
    ::close(recordFd);
    EXPECT_TRUE(text.contains("\nPath=" + item.toPercentEncoding("/") + '\n')) << text.toStdString();
    // Checks the expected value itself: the raw byte has to appear as %FF, not as the encoding of
    // a replacement character.
    EXPECT_TRUE(item.toPercentEncoding("/").contains("caf%FF.txt"));
    // The temporary home goes by names Qt reads as text, which these are not.
    ::unlink((files + "/caf\xFF.txt").constData());
    ::unlink(record.constData());
}

TEST_F(TrashTest, AMissingItemFailsWithASentenceNamingIt)
{
    const QString path = m_home.path("gone.txt");

    const auto moved = Trash::move(path);

    ASSERT_FALSE(moved.has_value());
    // The error carries the full path, while its message names just the last part, gone.txt.
    EXPECT_EQ(moved.error().path(), path);
    EXPECT_TRUE(moved.error().message().startsWith(QStringLiteral("“gone.txt” couldn't be moved to the Trash: ")))
        << moved.error().message().toStdString();
    EXPECT_TRUE(moved.error().message().endsWith(u'.'));
    expectWorkFolderEmpty();
}

TEST_F(TrashTest, WithoutAPlaceForTheTrashNothingMoves)
{
    const QString blocker = makeFile(QStringLiteral("blocker"));
    m_home.set("XDG_DATA_HOME", blocker); // a file where the data home should be
    const QString path = makeFile(QStringLiteral("a.txt"));

    const auto moved = Trash::move(path);

    ASSERT_FALSE(moved.has_value());
    // A failed move must leave the item in its place.
    EXPECT_TRUE(QFileInfo::exists(path));
    expectWorkFolderEmpty();
}

} // namespace
