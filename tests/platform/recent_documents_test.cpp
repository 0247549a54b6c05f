/*
 * Checks how RecentDocuments adds to, reads and clears an XBEL list of recently used files that
 * other programs share. Each test works on a list inside its own temporary folder, often starting
 * from one that two other programs have filled. The checks compare the raw text of the file as
 * well as what read returns, so that a change to someone else's entry is noticed even when the XML
 * still means the same. The last test replaces the list with a pipe to control when the background
 * add can read it.
 */
#include "platform/file_name_bytes.h"
#include "platform/recent_documents.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A list as another program wrote it: an entry of its own with a title that
// is not ASCII, and one for a file Tavrin opens later.
const QByteArray othersList = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/u/caf%C3%A9/menu.txt" added="2026-01-02T10:00:00.000000Z" modified="2026-01-02T10:00:00.000000Z" visited="2026-01-02T10:00:00.000000Z">
    <title>Café — menu</title>
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:groups>
          <bookmark:group>Editor</bookmark:group>
        </bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="Editor" exec="&apos;editor %u&apos;" modified="2026-01-02T10:00:00.000000Z" count="3"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="file:///work/shared.md" added="2026-01-03T10:00:00Z" modified="2026-01-03T10:00:00Z" visited="2026-01-03T10:00:00Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/markdown"/>
        <bookmark:applications>
          <bookmark:application name="Viewer" exec="&apos;viewer %f&apos;" modified="2026-01-03T10:00:00Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

// The share folder is not made up front: writeList creates it when a test needs an existing list,
// and a test that skips writeList leaves that to the code it calls.
class RecentDocumentsTest : public testing::Test {
protected:
    QString list() const { return m_dir.filePath(u"share/recently-used.xbel"_s); }
    // A list that is missing or can't be opened gives empty bytes, not a failure.
    QByteArray listBytes() const
    {
        QFile file(list());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces the whole file. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void writeList(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"share"_s)));
        QFile file(list());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The list reads to its end as namespace-aware XML without an error.
    static bool isWellFormed(const QByteArray& bytes)
    {
        // An unbound prefix or an element left open counts as an error here, and atEnd also turns
        // true on an error, so the loop ends on broken text too.
        QXmlStreamReader reader(bytes);
        while (!reader.atEnd())
            reader.readNext();
        return !reader.hasError();
    }
    // A time in December 2026, later than those in othersList: at(1) appears in the file as
    // 2026-12-01T09:30:00.000Z.
    static QDateTime at(int day) { return QDateTime(QDate(2026, 12, day), QTime(9, 30), Qt::UTC); }
    // The bookmark element of `href` in the list's text.
    QByteArray bookmark(const QByteArray& href) const
    {
        const QByteArray bytes = listBytes();
        const qsizetype start = bytes.indexOf("<bookmark href=\"" + href + '"');
        // Closing tags such as </bookmark:groups> don't match, because a colon follows the name
        // there. The returned text stops before the closing tag and is empty when there is no such
        // entry.
        const qsizetype end = bytes.indexOf("</bookmark>", start);
        return start < 0 || end < 0 ? QByteArray() : bytes.sliced(start, end - start);
    }

    QTemporaryDir m_dir;
};

TEST_F(RecentDocumentsTest, AddingKeepsOtherProgramsEntriesAsTheyWereWritten)
{
    writeList(othersList);

    ASSERT_TRUE(RecentDocuments::add(u"/work/repo/notes.md"_s, list(), at(1)));

    const QByteArray written = listBytes();
    EXPECT_TRUE(isWellFormed(written));
    const QByteArray added = bookmark("file:///work/repo/notes.md");
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(added.contains("added=\"2026-12-01T09:30:00.000Z\""));
    EXPECT_TRUE(added.contains("<mime:mime-type type=\"text/markdown\"/>"));
    EXPECT_TRUE(added.contains("<bookmark:application name=\"Tavrin\" exec=\"&apos;tavrin %u&apos;\""));
    // Taking the new entry out gives back the other program's text exactly.
    QByteArray without = written;
    // The entry starts with two spaces of indent, which bookmark leaves out, hence the 2. The
    // sizeof counts the ending zero byte as well, so 13 - 1 = 12 covers the closing tag and its
    // newline.
    without.remove(without.indexOf("  " + added), added.size() + 2 + int(sizeof("</bookmark>\n")) - 1);
    EXPECT_EQ(without.toStdString(), othersList.toStdString());
    // The list now has three entries, but read gives only the one that Tavrin registered.
    EXPECT_EQ(RecentDocuments::read(list()), QStringList{u"/work/repo/notes.md"_s});
}

TEST_F(RecentDocumentsTest, AFileAnotherProgramListedIsMarkedUsedByTavrinToo)
{
    writeList(othersList);
    const QByteArray before = listBytes();
    // The text from the start of the first entry to the start of the second, kept to show that
    // updating the second leaves the first untouched byte for byte.
    const QByteArray firstEntry = before.sliced(before.indexOf("  <bookmark href=\"file:///home"),
                                                before.indexOf("  <bookmark href=\"file:///work") -
                                                    before.indexOf("  <bookmark href=\"file:///home"));

    ASSERT_TRUE(RecentDocuments::add(u"/work/shared.md"_s, list(), at(2)));
    // The same file a second time: the existing use is counted up to 2 and takes the later date,
    // instead of a second one being added.
    ASSERT_TRUE(RecentDocuments::add(u"/work/shared.md"_s, list(), at(3)));

    const QByteArray written = listBytes();
    EXPECT_TRUE(isWellFormed(written));
    EXPECT_TRUE(written.contains(firstEntry));
    // Still two entries, so the file's existing bookmark was updated in place. Its added date
    // stays, while visited and modified move to the later use.
    EXPECT_EQ(written.count("<bookmark href="), 2);
    const QByteArray shared = bookmark("file:///work/shared.md");
    EXPECT_TRUE(shared.contains("added=\"2026-01-03T10:00:00Z\""));
    EXPECT_TRUE(shared.contains("visited=\"2026-12-03T09:30:00.000Z\""));
    EXPECT_TRUE(shared.contains("modified=\"2026-12-03T09:30:00.000Z\""));
    EXPECT_TRUE(shared.contains(
        "<bookmark:application name=\"Viewer\" exec=\"&apos;viewer %f&apos;\" modified=\"2026-01-03T10:00:00Z\" "
        "count=\"1\"/>"));
    EXPECT_TRUE(shared.contains("name=\"Tavrin\" exec=\"&apos;tavrin %u&apos;\" modified=\"2026-12-03T09:30:00.000Z\" "
                                "count=\"2\"/>"));
    EXPECT_EQ(RecentDocuments::read(list()), QStringList{u"/work/shared.md"_s});
}

TEST_F(RecentDocumentsTest, ANewListIsMadeAndReadBackNewestFirst)
{
    // The byte 0xFF is not valid UTF-8, so this name can't pass through ordinary text conversion.
    // It has to come out of the list as it went in, written there as %FF, with the space and the
    // ampersand escaped as well.
    const QString stray = FileNameBytes::text("/work/caf\xFF & co");
    ASSERT_TRUE(RecentDocuments::add(u"/work/a.txt"_s, list(), at(1)));
    ASSERT_TRUE(RecentDocuments::add(stray, list(), at(3)));
    // Added last but dated between the other two, so the expected order can come only from the
    // dates and not from the position in the file.
    ASSERT_TRUE(RecentDocuments::add(u"/work/b.txt"_s, list(), at(2)));

    EXPECT_TRUE(isWellFormed(listBytes()));
    EXPECT_TRUE(listBytes().contains("href=\"file:///work/caf%FF%20%26%20co\""));
    EXPECT_EQ(RecentDocuments::read(list()), (QStringList{stray, u"/work/b.txt"_s, u"/work/a.txt"_s}));
    // With a limit of 1 the newest is kept, so the cut must come after the sorting.
    EXPECT_EQ(RecentDocuments::read(list(), 1), QStringList{stray});
}

TEST_F(RecentDocumentsTest, ClearingTakesOutTavrinsUseAlone)
{
    writeList(othersList);
    ASSERT_TRUE(RecentDocuments::add(u"/work/repo/notes.md"_s, list(), at(1)));
    ASSERT_TRUE(RecentDocuments::add(u"/work/repo/todo.md"_s, list(), at(2)));

    ASSERT_TRUE(RecentDocuments::clear(list()));
    // Both entries were Tavrin's alone, so they go completely and the file is back to its first
    // text.
    EXPECT_EQ(listBytes().toStdString(), othersList.toStdString());

    // This entry belongs to Viewer too, so clearing may take out only Tavrin's application element
    // and must keep the bookmark.
    ASSERT_TRUE(RecentDocuments::add(u"/work/shared.md"_s, list(), at(3)));
    ASSERT_TRUE(RecentDocuments::clear(list()));
    const QByteArray shared = bookmark("file:///work/shared.md");
    EXPECT_TRUE(isWellFormed(listBytes()));
    EXPECT_FALSE(shared.contains("Tavrin"));
    EXPECT_TRUE(shared.contains("<bookmark:application name=\"Viewer\""));
    EXPECT_TRUE(listBytes().contains("<title>Café — menu</title>"));
    EXPECT_EQ(RecentDocuments::read(list()), QStringList());
}

TEST_F(RecentDocumentsTest, AListThatIsNotXbelIsLeftAlone)
{
    // The first text breaks off with its elements open; the second is well-formed but has another
    // root element. Both calls have to report failure and leave the bytes as they are, as
    // rewriting could destroy data that isn't understood.
    for (const QByteArray& bytes : {QByteArray("<xbel version=\"1.0\"><bookmark href=\"x\">"),
                                    QByteArray("<?xml version=\"1.0\"?><html></html>\n")}) {
        writeList(bytes);

        EXPECT_FALSE(RecentDocuments::add(u"/work/a.txt"_s, list(), at(1)));
        EXPECT_FALSE(RecentDocuments::clear(list()));

        EXPECT_EQ(listBytes(), bytes);
        EXPECT_EQ(RecentDocuments::read(list()), QStringList());
    }
}

Q_LOGGING_CATEGORY(lcRecentTest, "com.brindlecove.Tavrin.tests.recent")

// The list is a pipe here: it reads only once a writer opens it, as a list on
// a busy disk reads only once the disk gets to it. The add returns before
// that; the writer waits for the return, or, when the add never returns by
// itself, gives up waiting so the test ends.
TEST_F(RecentDocumentsTest, AnAddInTheBackgroundReturnsBeforeTheListIsReadAndALaterReadSeesIt)
{
    // The pipe is made directly at the list's path, so its folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"share"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(list()).constData(), 0600), 0);
    std::mutex lock;
    std::condition_variable returnedChanged;
    bool returned = false;
    bool returnedFirst = false;
    std::thread writer([&] {
        {
            std::unique_lock guard(lock);
            // True once the flag is set, even if that happened before the wait began, and false
            // after 20 seconds without it. That tells an add that returned at once from one that
            // was blocked on the pipe.
            returnedFirst = returnedChanged.wait_for(guard, std::chrono::seconds(20), [&] { return returned; });
        }
        // Opening a pipe for writing blocks until someone opens it for reading, so this line also
        // waits for the background add to reach the list.
        const int fd = ::open(QFile::encodeName(list()).constData(), O_WRONLY);
        if (fd < 0)
            return;
        const bool written = ::write(fd, othersList.constData(), size_t(othersList.size())) == othersList.size();
        ::close(fd);
        EXPECT_TRUE(written);
    });

    RecentDocuments::addInBackground(u"/work/repo"_s, lcRecentTest(), list());
    {
        // Set under the same lock the writer holds while it checks the flag, so the change can't
        // slip in between its check and its wait.
        std::lock_guard guard(lock);
        returned = true;
    }
    returnedChanged.notify_all();
    // After the join the writer is finished, so returnedFirst can be read without the lock.
    writer.join();

    EXPECT_TRUE(returnedFirst);
    // Nothing here waits for the background add to finish, so read itself must not answer before
    // the pending entry is in the list.
    const QStringList read = RecentDocuments::read(list());
    EXPECT_EQ(read, QStringList{u"/work/repo"_s});
    EXPECT_TRUE(listBytes().contains("<title>Café — menu</title>"));
}

} // namespace
