/*
 * Plays a second program that rewrites, deletes or touches a file while a LooseFile has it open.
 * The tests follow three things: the editor's text, the disk text the file takes as its base, and
 * the notice that the two sides have parted. A clean document simply follows the disk, while a
 * dirty one raises the notice and waits for a decision. Most tests call checkDisk() themselves, so
 * the moment of each look is fixed; the last leaves it to the watch.
 */
#include "loose_fixture.h"

#include <QDateTime>

#include <utime.h>

namespace {

using LooseDiskTest = LooseFolder;

// Gives the file a modification time of its own, so the next look sees a new
// stamp even within the file system's clock tick.
void stampAnew(const QString& path, int seconds)
{
    // utimbuf holds whole seconds, so a test that stamps twice passes 5 and then 10: the second
    // stamp differs from the first even when both are set within one second.
    const time_t when = QDateTime::currentSecsSinceEpoch() + seconds;
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST_F(LooseDiskTest, ACleanDocumentTakesTheNewTextWithoutANotice)
{
    const QString path = write(u"clean.txt"_s, "one\n");
    const auto file = open(path);
    write(u"clean.txt"_s, "one\r\ntwo\r\n");
    stampAnew(path, 5);
    file->checkDisk();
    EXPECT_FALSE(file->diskChange());
    EXPECT_FALSE(file->isDirty());
    // Text is held with plain \n whatever the file uses. The \r\n survives only in lineEndings(),
    // which has to follow the disk's new version too.
    EXPECT_EQ(file->editorText(), u"one\ntwo\n"_s);
    EXPECT_EQ(file->disk(), u"one\ntwo\n"_s);
    EXPECT_EQ(file->lineEndings().majority(), u"\r\n"_s);
}

TEST_F(LooseDiskTest, ADirtyDocumentWaitsForTheUserAndNeitherSideIsOverwritten)
{
    const QString path = write(u"dirty.txt"_s, "one\n");
    const auto file = open(path);
    edit(*file, u"mine\n"_s);
    write(u"dirty.txt"_s, "theirs\n");
    stampAnew(path, 5);
    file->checkDisk();
    EXPECT_EQ(file->diskChange(), LooseFile::DiskChange::changed);
    EXPECT_FALSE(file->canSave());
    EXPECT_EQ(file->editorText(), u"mine\n"_s);
    EXPECT_EQ(read(path), "theirs\n");

    // "Keep mine": the file's text is the new base and the edits stay, so a
    // save writes them.
    file->keepMine();
    EXPECT_FALSE(file->diskChange());
    // The base moves to "theirs" while the editor keeps "mine", so the document is still dirty and
    // can now be saved.
    EXPECT_EQ(file->disk(), u"theirs\n"_s);
    EXPECT_TRUE(file->isDirty());
    EXPECT_TRUE(file->save());
    EXPECT_EQ(read(path), "mine\n");

    // "Use the version on disk": the edits go.
    edit(*file, u"mine again\n"_s);
    write(u"dirty.txt"_s, "theirs again\n");
    stampAnew(path, 10);
    file->checkDisk();
    ASSERT_EQ(file->diskChange(), LooseFile::DiskChange::changed);
    file->reload();
    EXPECT_FALSE(file->diskChange());
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(file->editorText(), u"theirs again\n"_s);
}

TEST_F(LooseDiskTest, ASaveDoesNotOverwriteAChangeThePollHasNotSeen)
{
    const QString path = write(u"between.txt"_s, "one\n");
    const auto file = open(path);
    edit(*file, u"mine\n"_s);
    write(u"between.txt"_s, "theirs\n");
    // No checkDisk() comes between the write and this call, so save() has to look at the disk
    // itself. It refuses once, raising the notice but no problem().
    EXPECT_FALSE(file->save());
    EXPECT_EQ(file->diskChange(), LooseFile::DiskChange::changed);
    EXPECT_FALSE(file->problem());
    EXPECT_EQ(read(path), "theirs\n");
    // Asked again, as the closing question does, the user's text goes over it.
    EXPECT_TRUE(file->save());
    EXPECT_EQ(read(path), "mine\n");
    EXPECT_FALSE(file->diskChange());
}

TEST_F(LooseDiskTest, ADeletedFileKeepsItsTextUnsavedAndComesBackBySaveOrByItself)
{
    const QString path = write(u"gone.txt"_s, "keep me\n");
    const auto file = open(path);
    ASSERT_TRUE(QFile::remove(path));
    file->checkDisk();
    EXPECT_EQ(file->diskChange(), LooseFile::DiskChange::deleted);
    EXPECT_TRUE(file->isDirty());
    // Unlike a changed file, a deleted one can be saved at once: there is no other text to lose.
    EXPECT_TRUE(file->canSave());
    // This drops the notice only. The text stays dirty, since no file holds it.
    file->acknowledgeDeletion();
    EXPECT_FALSE(file->diskChange());
    EXPECT_TRUE(file->isDirty());
    EXPECT_TRUE(file->save());
    EXPECT_EQ(read(path), "keep me\n");

    // Deleted and put back with the same text: the notice goes by itself.
    ASSERT_TRUE(QFile::remove(path));
    file->checkDisk();
    ASSERT_EQ(file->diskChange(), LooseFile::DiskChange::deleted);
    write(u"gone.txt"_s, "keep me\n");
    file->checkDisk();
    EXPECT_FALSE(file->diskChange());
    EXPECT_FALSE(file->isDirty());
}

TEST_F(LooseDiskTest, ATouchOrAnUnreadableReplacementChangesNothingVisible)
{
    const QString path = write(u"touched.txt"_s, "same\n");
    const auto file = open(path);
    stampAnew(path, 5);
    file->checkDisk();
    EXPECT_FALSE(file->diskChange());
    EXPECT_EQ(file->editorText(), u"same\n"_s);

    edit(*file, u"mine\n"_s);
    // A null byte and six letters make seven bytes. checkDisk() passes over content that is not
    // text and keeps quiet, but the save below must not write over it unasked.
    write(u"touched.txt"_s, QByteArray("\0binary", 7));
    stampAnew(path, 10);
    file->checkDisk();
    EXPECT_FALSE(file->diskChange());
    EXPECT_EQ(file->editorText(), u"mine\n"_s);
    // The save's own look finds no text it knows, so it is refused first.
    EXPECT_FALSE(file->save());
    EXPECT_EQ(file->diskChange(), LooseFile::DiskChange::changed);
}

TEST_F(LooseDiskTest, TheEncodingFoundAtOpeningIsKeptAcrossAReload)
{
    // \xe9 is é in Latin-1 and not valid UTF-8 before a line break, so opening settles on a
    // one-byte encoding. The next write uses UTF-8, where é is the two bytes \xc3\xa9.
    const QString path = write(u"latin.txt"_s, "caf\xe9\n");
    const auto file = open(path);
    write(u"latin.txt"_s, "caf\xc3\xa9 cr\xc3\xa8me\n");
    stampAnew(path, 5);
    file->checkDisk();
    EXPECT_EQ(file->editorText(), u"café crème\n"_s);
    edit(*file, u"café crème brûlée\n"_s);
    ASSERT_TRUE(file->save());
    // The save goes back to one byte per accented letter. The last e is spelt \x65 because a hex
    // escape takes in every hex digit that follows: \xe9e would be read as one number.
    EXPECT_EQ(read(path), "caf\xe9 cr\xe8me br\xfbl\xe9\x65\n");
}

TEST_F(LooseDiskTest, TheWatchLooksAgainOnItsOwnUntilStopped)
{
    const QString path = write(u"watched.txt"_s, "one\n");
    LooseFile::Options options;
    // A short interval keeps the test quick. Nothing here calls checkDisk(), so the new text can
    // arrive only through the watch.
    options.poll = std::chrono::milliseconds(20);
    const auto file = open(path, std::move(options));
    file->startWatching();
    write(u"watched.txt"_s, "two\n");
    stampAnew(path, 5);
    EXPECT_TRUE(waitUntil([&] { return file->editorText() == u"two\n"_s; }));
    file->stop();
    EXPECT_FALSE(file->isWatching());
}

} // namespace
