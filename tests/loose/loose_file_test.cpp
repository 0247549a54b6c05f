/*
 * Puts real files in the fixture's folder, opens each as a LooseFile and checks what the editor
 * gets, what a save leaves on disk and what is refused. The usual path is write, open, edit, save
 * and then read, so the bytes on disk prove the result and not just the object's own state. Dirty
 * state, canSave and problem are checked beside the bytes, since a save can succeed without
 * writing, or fail and keep the edits.
 */
#include "loose_fixture.h"

#include "platform/defaults_keys.h"
#include "support/odd_files.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using LooseFileTest = LooseFolder;

// One trip through a file: the bytes are decoded to `shown`, the whole text is replaced by
// `typed`, and the save must encode that to `saved`. The two byte fields are QByteArray so that
// line breaks, byte-order mark and encoding are compared exactly.
struct RoundTrip {
    const char* name;
    QByteArray onDisk;
    // What the editor shows.
    QString shown;
    QString typed;
    QByteArray saved;
};

TEST_F(LooseFileTest, ASavedEditIsWrittenInTheFilesOwnEncodingAndLineBreaks)
{
    // In the mixed row the file has two CRLF breaks and one LF. The LF after "two" stays as it is,
    // and the added fourth break becomes CRLF, the more common one. In the Latin-1 row 0xE9
    // followed by a line feed is not valid UTF-8, so the text is read as Latin-1 and the typed è
    // is saved as the single byte 0xE8.
    const RoundTrip cases[] = {
        {"utf8", "one\ntwo\n", u"one\ntwo\n"_s, u"one\ntwo é\n"_s, "one\ntwo \xc3\xa9\n"},
        {"crlf", "one\r\ntwo\r\n", u"one\ntwo\n"_s, u"one\n2\n"_s, "one\r\n2\r\n"},
        {"mixed endings stay and a new line takes the most common", "one\r\ntwo\nthree\r\n", u"one\ntwo\nthree\n"_s,
         u"one\ntwo\nthree\n\n"_s, "one\r\ntwo\nthree\r\n\r\n"},
        {"utf8 with a byte-order mark", "\xef\xbb\xbfone\n", u"one\n"_s, u"one\ntwo\n"_s, "\xef\xbb\xbfone\ntwo\n"},
        {"a lone carriage return is text", "one\rtwo\n", u"one\rtwo\n"_s, u"one\rtwo\nx"_s, "one\rtwo\nx"},
        {"latin1", "caf\xe9\n", u"café\n"_s, u"café crème\n"_s, "caf\xe9 cr\xe8me\n"},
        {"empty", "", QString(), u"new"_s, "new"},
    };
    for (const RoundTrip& each : cases) {
        SCOPED_TRACE(each.name);
        // The case name becomes the file name, so no row sees the bytes of the row before it.
        const QString path = write(QString::fromLatin1(each.name) + u".txt"_s, each.onDisk);
        const auto file = open(path);
        ASSERT_FALSE(file->unreadable());
        EXPECT_EQ(file->editorText(), each.shown);
        edit(*file, each.typed);
        EXPECT_TRUE(file->isDirty());
        EXPECT_TRUE(file->canSave());
        EXPECT_TRUE(file->save());
        EXPECT_EQ(read(path), each.saved);
        EXPECT_FALSE(file->isDirty());
        // disk() is the saved text as the editor has it, not the raw bytes: after the crlf row it
        // equals "one\n2\n" although the file holds "one\r\n2\r\n".
        EXPECT_EQ(file->disk(), each.typed);
    }
}

TEST_F(LooseFileTest, SavingKeepsTheModeAndALinkStaysALink)
{
    const QString target = write(u"target.sh"_s, "echo one\n");
    // The execute bits matter here: a file created anew for the save would not normally have them,
    // so a lost mode shows up as something other than 0750.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0750), 0);
    const QString link = m_dir.filePath(u"link.sh"_s);
    ASSERT_TRUE(QFile::link(target, link));

    // Opened through the link, so a save that put a new file at this very path would turn the link
    // into a regular file and leave the target with "echo one".
    const auto file = open(link);
    edit(*file, u"echo two\n"_s);
    ASSERT_TRUE(file->save());

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(target), "echo two\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // st_mode also carries the file type; the mask keeps the permission bits with setuid, setgid
    // and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST_F(LooseFileTest, AFileWithAnotherNameIsSavedWhereItIsSoBothNamesShowTheSave)
{
    const QString path = write(u"one.txt"_s, "one\n");
    const QString other = m_dir.filePath(u"other.txt"_s);
    // A hard link: both names lead to one inode. Saving by renaming a new file over one.txt would
    // split them and leave other.txt with the old text.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);

    const auto file = open(path);
    edit(*file, u"two\n"_s);
    ASSERT_TRUE(file->save());

    EXPECT_EQ(read(path), "two\n");
    EXPECT_EQ(read(other), "two\n");
    // The listing includes hidden files, so a temporary file left behind by the save would fail
    // this too. QDir sorts by name unless told otherwise, which fixes the order.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"one.txt"_s, u"other.txt"_s}));
}

TEST_F(LooseFileTest, FilesThatAreNoTextOrTooLargeAreRefusedWithTheirReason)
{
    // The search for a NUL covers the first 8,000 bytes. Index 7,999 is the last one inside, so
    // that file is refused; index 8,000 is the first one outside, so that file opens as text.
    QByteArray nulLate(8'001, 'a');
    nulLate[8'000] = '\0';
    QByteArray nulEarly(8'001, 'a');
    nulEarly[7'999] = '\0';
    const struct {
        const char* name;
        QByteArray bytes;
        // No value means the file must open. The utf16 row passes its length of 4, as a plain C
        // string would end at the first NUL.
        std::optional<QString> unreadable;
    } cases[] = {
        {"exactly the limit", QByteArray(LooseFile::maximumTextSize, 'a'), std::nullopt},
        {"one byte over", QByteArray(LooseFile::maximumTextSize + 1, 'a'), LooseFile::overSizeMessage},
        {"a NUL at 7,999", nulEarly, LooseFile::notTextMessage},
        {"a NUL at 8,000", nulLate, std::nullopt},
        {"utf16", QByteArray("h\0i\0", 4), LooseFile::notTextMessage},
        {"control bytes", QByteArray(100, '\x01') + "\xff", LooseFile::notTextMessage},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto file = open(write(u"refused.bin"_s, each.bytes));
        EXPECT_EQ(file->unreadable(), each.unreadable);
        EXPECT_EQ(file->editorText().has_value(), !each.unreadable);
        if (each.unreadable) {
            EXPECT_TRUE(file->disk().isEmpty());
            EXPECT_FALSE(file->canSave());
            // Saving a refused file reports success though there is nothing to write, so a caller
            // must look at unreadable() or canSave() to learn that it holds no text.
            EXPECT_TRUE(file->save());
        }
    }
}

TEST_F(LooseFileTest, AFileThatCannotBeReadCountsAsNoText)
{
    // A regular file that opens but fails its read whoever the user is: the
    // process's own memory, read from address 0. Root, which the tests run
    // as under CI, reads a file without permissions.
    EXPECT_EQ(open(u"/proc/self/mem"_s)->unreadable(), LooseFile::notTextMessage);
    QString locked = write(u"locked.txt"_s, "secret\n");
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    // Root can still open the file with its permissions gone; the check then has nothing to show
    // and is passed over.
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_EQ(open(locked)->unreadable(), LooseFile::notTextMessage);
    }
}

TEST_F(LooseFileTest, WhatIsNoRegularFileIsRefusedUnreadWithTheReason)
{
    const QString pipe = m_dir.filePath(u"pipe.txt"_s);
    ASSERT_TRUE(OddFiles::fifo(pipe));
    const QString folder = m_dir.filePath(u"folder.txt"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        const char* name;
        QString path;
        QString unreadable;
    } cases[] = {
        // A plain open waits for a writer that never comes.
        {"pipe with no writer", pipe, u"“pipe.txt” is not a regular file."_s},
        // A plain read never ends.
        {"endless device", u"/dev/zero"_s, u"“zero” is not a regular file."_s},
        {"folder", folder, u"“folder.txt” is not a regular file."_s},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto file = open(each.path);
        EXPECT_EQ(file->unreadable(), each.unreadable);
        EXPECT_FALSE(file->editorText());
        EXPECT_FALSE(file->canSave());
    }
}

TEST_F(LooseFileTest, ACharacterLatin1CannotHoldFailsTheSaveAndWritesNothing)
{
    const QString path = write(u"old.txt"_s, "caf\xe9\n");
    const auto file = open(path);
    // é has a Latin-1 byte and € has none. One such character fails the whole save, and the file
    // keeps its old bytes instead of a part of the new text.
    edit(*file, u"café 5 €\n"_s);
    EXPECT_FALSE(file->save());
    EXPECT_EQ(file->problem(), u"old.txt is Latin-1 text, and something typed here has no Latin-1 form. Nothing was saved."_s);
    EXPECT_EQ(read(path), "caf\xe9\n");
    EXPECT_TRUE(file->isDirty());
    // Taking the euro sign out again saves, and the problem goes.
    edit(*file, u"café 5\n"_s);
    EXPECT_TRUE(file->save());
    EXPECT_FALSE(file->problem());
    EXPECT_EQ(read(path), "caf\xe9 5\n");
}

TEST_F(LooseFileTest, UndoingBackToTheSavedTextClearsTheMarkAndAnUneditedSaveWritesNothing)
{
    const QString path = write(u"notes.txt"_s, "keep\n");
    const auto file = open(path);
    // With no edits save() returns true while canSave() is false: there is nothing to do, and that
    // is no failure.
    EXPECT_TRUE(file->save());
    EXPECT_FALSE(file->canSave());
    edit(*file, u"kept\n"_s);
    EXPECT_TRUE(file->isDirty());
    edit(*file, u"keep\n"_s);
    EXPECT_FALSE(file->isDirty());
    write(u"notes.txt"_s, "changed elsewhere\n");
    // The text equals what was last read, so the save leaves the file alone. Writing "keep" here
    // would wipe out the change made elsewhere.
    EXPECT_TRUE(file->save());
    EXPECT_EQ(read(path), "changed elsewhere\n");
}

TEST_F(LooseFileTest, AFailedWriteSaysWhyAndKeepsTheEdits)
{
    // A folder now stands where the file was: nothing can take its place.
    const QString path = write(u"file.txt"_s, "one\n");
    const auto file = open(path);
    edit(*file, u"two\n"_s);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + u"/inside"_s));
    // The first save stops at the finding that the disk changed. The second, made with that
    // already known, fails for the reason that the write itself gives.
    EXPECT_FALSE(file->save());
    ASSERT_EQ(file->diskChange(), LooseFile::DiskChange::changed);
    EXPECT_FALSE(file->save());
    ASSERT_TRUE(file->problem());
    EXPECT_TRUE(file->problem()->startsWith(u"Could not save file.txt: "_s)) << file->problem()->toStdString();
    EXPECT_TRUE(file->isDirty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(LooseFileTest, TheWrapChoiceIsTheProgramsOneSetting)
{
    m_defaults.setBool(DefaultsKeys::codeWraps, true);
    const auto file = open(write(u"wrap.txt"_s, "x\n"));
    EXPECT_TRUE(file->wraps());
    int told = 0;
    // The file is also the context object, so the connection ends with it and cannot outlive the
    // counter it refers to.
    QObject::connect(file.get(), &EditorCommandTarget::commandStateChanged, file.get(), [&told] { ++told; });
    file->setWraps(false);
    EXPECT_FALSE(file->wraps());
    // setWraps() writes through to the shared setting and signals once; the choice is not kept for
    // this file alone.
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeWraps), false);
    EXPECT_EQ(told, 1);
}

} // namespace
