/*
 * Checks the life of a review record: the files read at one head of a change, the ticked checklist
 * items, and the notes kept as JSON bytes. Marking files read leads to completion; moving to a new
 * head sets the reading aside, and carrying forward then restores the files whose keys are
 * unchanged. Those calls take their time as an argument, so the tests pass fixed minutes and
 * compare the record's times exactly. The note tests go through the record's bytes and insist that
 * what does not read as a note is kept. The last test takes a record through a save and reload.
 */
#include "bench_fixture.h"

#include "model/project.h"
#include "model/review_record.h"

#include "support/case_name.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

const QDateTime made(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// The moment n minutes after made. Steps of a test use different values of n, so a time found on
// the record tells which call set it.
QDateTime minute(int n)
{
    return made.addSecs(60 * n);
}

// Fixed ids for exact JSON comparisons. The letters in them matter: notes are written with
// capitals, so a final 0a becomes 0A.
const QUuid noteID = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);
const QUuid otherID = QUuid::fromString(u"00000000-0000-4000-8000-00000000000a"_s);

// A record whose last change was at `made`, so that a test sees whether an
// operation touched updatedAt.
std::shared_ptr<ReviewRecord> makeRecord(const QString& head = u"A"_s)
{
    auto record = ModelObject::make<ReviewRecord>(u"PR_1"_s, head);
    record->setUpdatedAt(made);
    return record;
}

TEST(ReviewRecord, StartsWithTheGivenChangeAndHeadAndNothingElse)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto record = ModelObject::make<ReviewRecord>(u"PR_1"_s, u"abc"_s);
    const auto other = ModelObject::make<ReviewRecord>(u"PR_1"_s, u"abc"_s);

    EXPECT_EQ(record->pullRequestNodeID(), u"PR_1"_s);
    EXPECT_EQ(record->headRefOid(), u"abc"_s);
    EXPECT_FALSE(record->id().isNull());
    EXPECT_NE(record->id(), other->id());
    EXPECT_GE(record->updatedAt(), before);
    EXPECT_LE(record->updatedAt(), QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(record->readFileIDs().isEmpty());
    EXPECT_TRUE(record->tickedItems().isEmpty());
    EXPECT_EQ(record->carriedFromOid(), std::nullopt);
    EXPECT_EQ(record->completedAt(), std::nullopt);
    EXPECT_EQ(record->priorReadFileIDs(), std::nullopt);
    EXPECT_EQ(record->notesData(), std::nullopt);
    EXPECT_EQ(record->project(), nullptr);
    EXPECT_EQ(record->syncTableName(), u"reviews"_s);
}

// The state before a move, the head moved to, and the two fields that hold the reading set aside:
// carriedFromOid names the head it came from, priorReadFileIDs the files read there.
struct ReadMoveCase {
    std::string name;
    QString head;
    QStringList read;
    bool completed;
    std::optional<QString> carried;
    std::optional<QStringList> prior;
    QString newHead;
    std::optional<QString> carriedAfter;
    std::optional<QStringList> priorAfter;
};

class MoveToHead : public testing::TestWithParam<ReadMoveCase> {};

TEST_P(MoveToHead, SetsTheReadingAsideAndStartsAfresh)
{
    const ReadMoveCase& c = GetParam();
    const auto record = makeRecord(c.head);
    record->setReadFileIDs(c.read);
    record->setCompletedAt(c.completed ? std::optional(minute(1)) : std::nullopt);
    record->setCarriedFromOid(c.carried);
    record->setPriorReadFileIDs(c.prior);
    record->setUpdatedAt(made);

    record->moveToHead(c.newHead, minute(5));

    EXPECT_EQ(record->headRefOid(), c.newHead);
    EXPECT_EQ(record->carriedFromOid(), c.carriedAfter);
    EXPECT_EQ(record->priorReadFileIDs(), c.priorAfter);
    EXPECT_TRUE(record->readFileIDs().isEmpty());
    EXPECT_EQ(record->completedAt(), std::nullopt);
    EXPECT_EQ(record->updatedAt(), minute(5));
}

const QStringList threeFiles{u"s1a.c"_s, u"s2b.c"_s, u"s3c.c"_s};

// Files read at the old head replace the prior list, and that head becomes the carried one: from B
// with y read, prior goes from the three files to y and carried from A to B. If nothing was read
// or completed at B, A and its three files stay, so a head passed over unread loses nothing.
// Completion without files moves carried to A but keeps the old prior list. An empty head has no
// name to carry, so carried becomes absent although x is set aside.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveToHead,
    testing::Values(
        ReadMoveCase{"threeReadAtA", u"A"_s, threeFiles, false, std::nullopt, std::nullopt, u"B"_s, u"A"_s, threeFiles},
        ReadMoveCase{
            "nothingReadAtBKeepsWhatAWasSetAside", u"B"_s, {}, false, u"A"_s, threeFiles, u"C"_s, u"A"_s, threeFiles},
        ReadMoveCase{"emptyHeadWithReadsCarriesFromNowhere",
                     QString(),
                     {u"x"_s},
                     false,
                     u"Z"_s,
                     std::nullopt,
                     u"B"_s,
                     std::nullopt,
                     QStringList{u"x"_s}},
        ReadMoveCase{"completedWithoutFiles",
                     u"A"_s,
                     {},
                     true,
                     std::nullopt,
                     QStringList{u"old"_s},
                     u"B"_s,
                     u"A"_s,
                     QStringList{u"old"_s}},
        ReadMoveCase{"completedWithReadsReplacesThePrior",
                     u"B"_s,
                     {u"y"_s},
                     true,
                     u"A"_s,
                     threeFiles,
                     u"C"_s,
                     u"B"_s,
                     QStringList{u"y"_s}}),
    CaseName());

TEST(ReviewRecord, MovingToTheSameHeadChangesNothing)
{
    const auto record = makeRecord(u"A"_s);
    record->markRead(u"s1a.c"_s, {u"s1a.c"_s}, minute(1));
    record->setUpdatedAt(made);

    // Moving to the head the record already has must do nothing; treating it as a real move would
    // throw away the reading.
    record->moveToHead(u"A"_s, minute(5));

    EXPECT_EQ(record->readFileIDs(), QStringList{u"s1a.c"_s});
    EXPECT_EQ(record->completedAt(), minute(1));
    EXPECT_EQ(record->carriedFromOid(), std::nullopt);
    EXPECT_EQ(record->priorReadFileIDs(), std::nullopt);
    EXPECT_EQ(record->updatedAt(), made);
}

struct CarryCase {
    std::string name;
    std::optional<QStringList> prior;
    QStringList read;
    // The keys of the current files that name their content.
    QStringList content;
    // Every key of the change, which decides completion; the content list above only decides what
    // may carry.
    QStringList files;
    QStringList readAfter;
    // Whether this call itself completes the reading. It is false where the one file was already
    // read and nothing was added.
    bool completes;
};

class CarryForward : public testing::TestWithParam<CarryCase> {};

TEST_P(CarryForward, MarksUnchangedFilesReadAgain)
{
    const CarryCase& c = GetParam();
    const auto record = makeRecord();
    record->setCarriedFromOid(u"Z"_s);
    record->setPriorReadFileIDs(c.prior);
    record->setReadFileIDs(c.read);
    record->setUpdatedAt(made);

    record->carryForward(c.content, c.files, minute(5));

    EXPECT_EQ(record->readFileIDs(), c.readAfter);
    EXPECT_EQ(record->completedAt(), c.completes ? std::optional(minute(5)) : std::nullopt);
    // The time moves in every case, even where nothing was carried.
    EXPECT_EQ(record->updatedAt(), minute(5));
    EXPECT_EQ(record->priorReadFileIDs(), c.prior);
    EXPECT_EQ(record->carriedFromOid(), u"Z"_s);
}

const QStringList filesAB{u"a"_s, u"b"_s};
const QStringList filesABC{u"a"_s, u"b"_s, u"c"_s};

// A file carries when its key is in the prior list and among the content keys, and it goes after
// the files already read, in the order of the current list. With prior a and b, read c and files
// a, b, c, the result is c, a, b and the reading completes. With gone1 and gone2 already read and
// a carried, there are three keys for two files, but b is still unread, so it does not. An empty
// file list does not complete either, though a was carried.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarryForward,
    testing::Values(CarryCase{"nothingSetAside", std::nullopt, {}, filesAB, filesAB, {}, false},
                    CarryCase{
                        "everythingAlreadyRead", QStringList{u"a"_s}, {u"a"_s}, {u"a"_s}, {u"a"_s}, {u"a"_s}, false},
                    CarryCase{"nothingUnchanged", QStringList{u"a"_s}, {}, {u"b"_s}, {u"b"_s}, {}, false},
                    CarryCase{"inTheOrderOfTheCurrentFiles",
                              QStringList{u"c"_s, u"a"_s},
                              {},
                              filesABC,
                              filesABC,
                              {u"a"_s, u"c"_s},
                              false},
                    CarryCase{"readingEveryFileCompletes",
                              QStringList{u"a"_s, u"b"_s},
                              {u"c"_s},
                              filesABC,
                              filesABC,
                              {u"c"_s, u"a"_s, u"b"_s},
                              true},
                    CarryCase{"onlyKeysNamingContentCarry", filesAB, {}, {u"a"_s}, filesAB, {u"a"_s}, false},
                    CarryCase{"keysOfFilesThatLeftDoNotComplete",
                              QStringList{u"a"_s},
                              {u"gone1"_s, u"gone2"_s},
                              {u"a"_s},
                              filesAB,
                              {u"gone1"_s, u"gone2"_s, u"a"_s},
                              false},
                    CarryCase{"noFilesNeverCompletes", QStringList{u"a"_s}, {}, {u"a"_s}, {}, {u"a"_s}, false}),
    CaseName());

TEST(ReviewRecord, MarkingReadCompletesOnceEveryListedFileIsRead)
{
    const auto record = makeRecord();
    record->markRead(u"a"_s, filesAB, minute(1));
    EXPECT_EQ(record->completedAt(), std::nullopt);
    EXPECT_EQ(record->updatedAt(), minute(1));

    // Marking a file again adds no second key and leaves the time at minute 1.
    record->markRead(u"a"_s, filesAB, minute(2));
    EXPECT_EQ(record->readFileIDs(), QStringList{u"a"_s});
    EXPECT_EQ(record->updatedAt(), minute(1));

    record->markRead(u"b"_s, filesAB, minute(3));
    EXPECT_EQ(record->completedAt(), minute(3));

    // A key outside the list is still added, and completion, judged again, takes the newer time.
    record->markRead(u"c"_s, filesAB, minute(4));
    EXPECT_EQ(record->readFileIDs(), QStringList({u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(record->completedAt(), minute(4));

    const auto noFiles = makeRecord();
    // With no files listed nothing is unread, so marking completes at once, unlike carryForward,
    // which does not complete on an empty list.
    noFiles->markRead(u"a"_s, {}, minute(1));
    EXPECT_EQ(noFiles->completedAt(), minute(1));
}

// A key left by a file that has since left the change makes as many keys as
// the change has files while one of them is still unread.
TEST(ReviewRecord, KeysOfFilesThatLeftTheChangeNeverCompleteTheReading)
{
    const auto record = makeRecord();
    record->setReadFileIDs({u"gone"_s});
    record->markRead(u"a"_s, filesAB, minute(1));
    // gone and a make two keys for two files, but only a is on the list. readCount counts the
    // listed files that are read, and completion has to agree with it, not with the number of
    // keys.
    EXPECT_EQ(record->readCount(filesAB), 1);
    EXPECT_EQ(record->completedAt(), std::nullopt);

    record->markRead(u"b"_s, filesAB, minute(2));
    EXPECT_EQ(record->readCount(filesAB), 2);
    EXPECT_EQ(record->completedAt(), minute(2));
}

struct ToggleCase {
    std::string name;
    QStringList ticked;
    QStringList toggles;
    QStringList tickedAfter;
};

class ToggleItem : public testing::TestWithParam<ToggleCase> {};

TEST_P(ToggleItem, TicksOrUnticksTheFirstOccurrence)
{
    const ToggleCase& c = GetParam();
    const auto record = makeRecord();
    record->setTickedItems(c.ticked);
    for (const QString& key : c.toggles)
        record->toggleItem(key, minute(5));
    EXPECT_EQ(record->tickedItems(), c.tickedAfter);
    EXPECT_EQ(record->updatedAt(), minute(5));
}

// Ticking appends, and unticking removes the first match alone: y, x, y toggled at y gives x, y.
// Two toggles restore the set but not always the order, as y, x becomes x and then x, y.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleItem,
    testing::Values(ToggleCase{"untickedIsAppended", {u"x"_s}, {u"y"_s}, {u"x"_s, u"y"_s}},
                    ToggleCase{"tickedLosesItsFirstOccurrence", {u"y"_s, u"x"_s, u"y"_s}, {u"y"_s}, {u"x"_s, u"y"_s}},
                    ToggleCase{"untickedTwiceIsAsBefore", {u"x"_s}, {u"y"_s, u"y"_s}, {u"x"_s}},
                    ToggleCase{"tickedTwiceMovesToTheEnd", {u"y"_s, u"x"_s}, {u"y"_s, u"y"_s}, {u"x"_s, u"y"_s}}),
    CaseName());

TEST(ReviewRecord, ResetClearsTheReadingButKeepsHeadTicksAndNotes)
{
    const auto record = makeRecord(u"A"_s);
    // Reading a at head A and then moving to B leaves a prior list and a carried head for the
    // reset to clear.
    record->markRead(u"a"_s, {u"a"_s}, minute(1));
    record->moveToHead(u"B"_s, minute(2));
    record->markRead(u"b"_s, {u"b"_s}, minute(3));
    record->toggleItem(u"Tests pass"_s, minute(3));
    ASSERT_TRUE(record->setNotes({GateNote{noteID, u"a.c"_s, std::nullopt, u"Why?"_s}}, minute(3)));
    const std::optional<QByteArray> notes = record->notesData();

    record->reset(minute(4));

    EXPECT_TRUE(record->readFileIDs().isEmpty());
    EXPECT_EQ(record->priorReadFileIDs(), std::nullopt);
    EXPECT_EQ(record->carriedFromOid(), std::nullopt);
    EXPECT_EQ(record->completedAt(), std::nullopt);
    EXPECT_EQ(record->updatedAt(), minute(4));
    EXPECT_EQ(record->headRefOid(), u"B"_s);
    EXPECT_EQ(record->tickedItems(), QStringList{u"Tests pass"_s});
    EXPECT_EQ(record->notesData(), notes);
}

struct CompleteCase {
    std::string name;
    QStringList read;
    bool completed;
    QString askedHead;
    // The number of files in the change as the caller counts them. At zero or less there is
    // nothing to compare with, and completedAt decides.
    int fileCount;
    bool complete;
};

class IsComplete : public testing::TestWithParam<CompleteCase> {};

TEST_P(IsComplete, HoldsOnlyAtTheRecordsHead)
{
    const CompleteCase& c = GetParam();
    const auto record = makeRecord(u"A"_s);
    record->setReadFileIDs(c.read);
    record->setCompletedAt(c.completed ? std::optional(minute(1)) : std::nullopt);
    EXPECT_EQ(record->isComplete(c.askedHead, c.fileCount), c.complete);
}

// With a count above zero, the number of keys read decides and completedAt is ignored: one read of
// two is incomplete even with a completion time, and two read of one is complete without it. At
// zero or minus one the completion time decides. Asked about head B, the answer is no in spite of
// a full reading.
INSTANTIATE_TEST_SUITE_P(Cases, IsComplete,
                         testing::Values(CompleteCase{"everyFileRead", {u"a"_s, u"b"_s}, true, u"A"_s, 2, true},
                                         CompleteCase{"anotherHead", {u"a"_s, u"b"_s}, true, u"B"_s, 2, false},
                                         CompleteCase{"aFileUnread", {u"a"_s}, false, u"A"_s, 2, false},
                                         CompleteCase{
                                             "countedFilesWinOverCompletion", {u"a"_s}, true, u"A"_s, 2, false},
                                         CompleteCase{"moreReadThanCounted", {u"a"_s, u"b"_s}, false, u"A"_s, 1, true},
                                         CompleteCase{"noFilesFollowsCompletion", {}, true, u"A"_s, 0, true},
                                         CompleteCase{"noFilesNotCompleted", {u"a"_s}, false, u"A"_s, 0, false},
                                         CompleteCase{"negativeCountFollowsCompletion", {}, true, u"A"_s, -1, true}),
                         CaseName());

// File ids are a file's content id followed by its path, so an edited or renamed
// file gets a new id and an untouched one keeps it.
TEST(ReviewRecord, CarriesTheReadingOfUnchangedFilesAcrossHeads)
{
    const QString app = u"sha1src/app.c"_s;
    const QString util = u"sha2src/util.c"_s;
    const QString readme = u"sha3README.md"_s;
    const QStringList filesAtA{app, util, readme};
    const auto record = makeRecord(u"A"_s);
    for (const QString& id : filesAtA)
        record->markRead(id, filesAtA, minute(1));
    EXPECT_TRUE(record->isComplete(u"A"_s, 3));

    // Head B edits util.c and adds a file.
    const QString utilAtB = u"sha9src/util.c"_s;
    const QString added = u"sha4src/new.c"_s;
    // app and readme keep their ids at B; util has a new one because its content id went from sha2
    // to sha9.
    const QStringList filesAtB{app, utilAtB, readme, added};
    record->moveToHead(u"B"_s, minute(2));
    // The record now belongs to B, so even the reading finished at A no longer counts there.
    EXPECT_FALSE(record->isComplete(u"A"_s, 3));
    EXPECT_FALSE(record->isComplete(u"B"_s, 4));

    record->carryForward(filesAtB, filesAtB, minute(3));
    // util.c is left out as its old id is not in B's list, and the new file has not been read yet,
    // which makes two of four.
    EXPECT_EQ(record->readFileIDs(), QStringList({app, readme}));
    EXPECT_EQ(record->carriedFromOid(), u"A"_s);
    EXPECT_FALSE(record->isComplete(u"B"_s, 4));

    // The gate carries again after a reload: nothing new.
    record->carryForward(filesAtB, filesAtB, minute(4));
    // The prior list outlives the first carry, so the second one finds the same two files and must
    // not add them twice.
    EXPECT_EQ(record->readFileIDs(), QStringList({app, readme}));

    record->markRead(utilAtB, filesAtB, minute(5));
    record->markRead(added, filesAtB, minute(6));
    EXPECT_TRUE(record->isComplete(u"B"_s, 4));
    EXPECT_EQ(record->completedAt(), minute(6));

    // Head C renames README.md; the rest is as at B.
    const QString renamed = u"sha3README.txt"_s;
    // The content id of the README is unchanged, but its path is part of the key, so it counts as
    // a new file.
    const QStringList filesAtC{app, utilAtB, renamed, added};
    record->moveToHead(u"C"_s, minute(7));
    record->carryForward(filesAtC, filesAtC, minute(8));
    EXPECT_EQ(record->carriedFromOid(), u"B"_s);
    // The files were read at B in the order app, readme, util, added. The carry follows C's list
    // instead and drops the old README key, leaving three of four.
    EXPECT_EQ(record->readFileIDs(), QStringList({app, utilAtB, added}));
    EXPECT_FALSE(record->isComplete(u"C"_s, 4));
    EXPECT_FALSE(record->isComplete(u"B"_s, 4));

    record->markRead(renamed, filesAtC, minute(9));
    EXPECT_TRUE(record->isComplete(u"C"_s, 4));
}

struct LocationCase {
    std::string name;
    std::optional<qint64> line;
    QString location;
};

class NoteLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(NoteLocation, IsThePathWithTheLineWhenThereIsOne)
{
    const GateNote note{noteID, u"src/app.c"_s, GetParam().line, u"text"_s};
    EXPECT_EQ(note.location(), GetParam().location);
}

// A line is shown whenever one is present, so 0 gives src/app.c:0; testing the number itself
// instead of its presence would lose it.
INSTANTIATE_TEST_SUITE_P(Cases, NoteLocation,
                         testing::Values(LocationCase{"noLine", std::nullopt, u"src/app.c"_s},
                                         LocationCase{"line7", 7, u"src/app.c:7"_s},
                                         LocationCase{"line42", 42, u"src/app.c:42"_s},
                                         LocationCase{"lineZero", 0, u"src/app.c:0"_s}),
                         CaseName());

TEST(GateNote, NewNotesGetTheirOwnIDs)
{
    const GateNote first{.path = u"a.c"_s, .text = u"x"_s};
    const GateNote second{.path = u"a.c"_s, .text = u"x"_s};
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
}

TEST(ReviewRecord, WritesNotesAsCompactJsonWithTheKeysInOrder)
{
    const auto record = makeRecord();
    // The first note has quotes, a line break and a slash to escape; the second has no line, so
    // its line key is left out.
    const QList<GateNote> notes{GateNote{noteID, u"src/app.c"_s, 7, u"Say \"why\"\nhere"_s},
                                GateNote{otherID, u"README.md"_s, std::nullopt, u"Typo"_s}};

    ASSERT_TRUE(record->setNotes(notes, minute(5)));

    // The comparison is byte for byte: id, path, line and text in that order, ids in capitals
    // without braces, slashes escaped and no spaces between elements.
    EXPECT_EQ(record->notesData(),
              QByteArray(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"src\/app.c","line":7,)"
                         R"("text":"Say \"why\"\nhere"},)"
                         R"({"id":"00000000-0000-4000-8000-00000000000A","path":"README.md","text":"Typo"}])"));
    EXPECT_EQ(record->notes(), notes);
    EXPECT_EQ(record->updatedAt(), minute(5));
}

TEST(ReviewRecord, AnEmptyNoteListIsStoredAsNoData)
{
    const auto record = makeRecord();
    ASSERT_TRUE(record->setNotes({GateNote{noteID, u"a.c"_s, std::nullopt, u"x"_s}}, minute(1)));
    // Clearing the notes leaves no bytes at all, not an empty array, so the record looks like one
    // that never had notes.
    ASSERT_TRUE(record->setNotes({}, minute(2)));
    EXPECT_EQ(record->notesData(), std::nullopt);
    EXPECT_TRUE(record->notes().isEmpty());
    EXPECT_EQ(record->updatedAt(), minute(2));
}

struct NoteDecodeCase {
    std::string name;
    const char* element;
    std::optional<GateNote> note; // none: the element does not read as a note
};

class NoteDecoding : public testing::TestWithParam<NoteDecodeCase> {};

TEST_P(NoteDecoding, ReadsAnyKeyOrderAndRefusesWrongTypes)
{
    const auto record = makeRecord();
    record->setNotesData(QByteArray("[") + GetParam().element + "]");
    const QList<GateNote> notes = record->notes();
    if (GetParam().note)
        EXPECT_EQ(notes, QList<GateNote>{*GetParam().note});
    else
        EXPECT_TRUE(notes.isEmpty());
}

// noteID is copied while the file's constants are set up in order of definition, so these two must
// stay below it.
const GateNote onLine3{noteID, u"a.c"_s, 3, u"x"_s};
const GateNote onFile{noteID, u"a.c"_s, std::nullopt, u"x"_s};

// Key order, extra keys and the letter case of the id do not matter, and a null line reads as no
// line. Id, path and text are required with the right type. The line must be a whole number: 3
// reads, while 3.5 and the text 3 do not. A braced id is refused too, though QUuid::fromString by
// itself would take it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteDecoding,
    testing::Values(
        NoteDecodeCase{"lowerCaseID",
                       R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","path":"a.c","line":3,"text":"x"})", onLine3},
        NoteDecodeCase{"otherKeyOrderAndUnknownKeys",
                       R"({"text":"x","extra":[1],"line":3,"path":"a.c","id":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})",
                       onLine3},
        NoteDecodeCase{"nullLine",
                       R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"a.c","line":null,"text":"x"})", onFile},
        NoteDecodeCase{"noID", R"({"path":"a.c","text":"x"})", std::nullopt},
        NoteDecodeCase{"noPath", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","text":"x"})", std::nullopt},
        NoteDecodeCase{"noText", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"a.c"})", std::nullopt},
        NoteDecodeCase{"idIsNoUUID", R"({"id":"note-1","path":"a.c","text":"x"})", std::nullopt},
        NoteDecodeCase{"bracedID", R"({"id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","path":"a.c","text":"x"})",
                       std::nullopt},
        NoteDecodeCase{"lineAsText",
                       R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"a.c","line":"3","text":"x"})",
                       std::nullopt},
        NoteDecodeCase{"fractionalLine",
                       R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"a.c","line":3.5,"text":"x"})",
                       std::nullopt},
        NoteDecodeCase{"textAsNumber", R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"a.c","text":1})",
                       std::nullopt},
        NoteDecodeCase{"notAnObject", R"("6F9619FF-8B86-D011-B42D-00C04FC964FF")", std::nullopt}),
    CaseName());

// Written by a newer client, say, or damaged: an element that does not read must
// survive every edit of the notes that do.
TEST(ReviewRecord, NotesThatDoNotReadAreKeptByteForByteThroughEdits)
{
    const QByteArray unreadable1 = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF", "path":"a.c", "kind":"draft"})";
    // A bracket, a comma and an escaped quote stand inside a string, so elements cannot be split
    // by looking for those characters alone.
    const QByteArray unreadable2 = R"([ 1, {"nested" : "a]b,c\"d"} ])";
    const QByteArray readable = R"({"id":"00000000-0000-4000-8000-00000000000a","text":"Keep","path":"b.c"})";
    const auto record = makeRecord();
    // Spaces and a line break surround the elements to show where the bytes of each begin and end:
    // those between elements are dropped, those inside an unreadable one are kept.
    record->setNotesData(" [ " + unreadable1 + " ,\n" + readable + ",  " + unreadable2 + " ] ");

    const QList<GateNote> read = record->notes();
    ASSERT_EQ(read, QList<GateNote>({GateNote{otherID, u"b.c"_s, std::nullopt, u"Keep"_s}}));

    const GateNote added{noteID, u"c.c"_s, 2, u"New"_s};
    ASSERT_TRUE(record->setNotes(read + QList<GateNote>{added}, minute(1)));
    // Readable notes are written anew and come first, in the order given. The unreadable bytes
    // follow in their old order, with single commas between.
    EXPECT_EQ(record->notesData(),
              '[' + read[0].toJson() + ',' + added.toJson() + ',' + unreadable1 + ',' + unreadable2 + ']');
    EXPECT_EQ(record->notes(), QList<GateNote>({read[0], added}));

    // An empty list removes the readable notes only, so the data does not become absent here as it
    // does when nothing unreadable is left.
    ASSERT_TRUE(record->setNotes({}, minute(2)));
    EXPECT_EQ(record->notesData(), '[' + unreadable1 + ',' + unreadable2 + ']');
    EXPECT_TRUE(record->notes().isEmpty());
    EXPECT_EQ(record->updatedAt(), minute(2));
}

struct ForeignDataCase {
    std::string name;
    QByteArray data;
};

class NotesNotAnArray : public testing::TestWithParam<ForeignDataCase> {};

TEST_P(NotesNotAnArray, ReadAsNoNotesAndAreNeverOverwritten)
{
    const auto record = makeRecord();
    record->setNotesData(GetParam().data);
    // Set last, so that a refused write is seen to leave the time as it was.
    record->setUpdatedAt(made);

    EXPECT_TRUE(record->notes().isEmpty());
    // Reading gives the same empty list for foreign data as for no notes, so the refusal has to
    // come from the write, or the edit would replace bytes that were never understood.
    const auto written = record->setNotes({GateNote{noteID, u"a.c"_s, std::nullopt, u"x"_s}}, minute(1));

    ASSERT_FALSE(written.has_value());
    EXPECT_FALSE(written.error().message().isEmpty());
    EXPECT_EQ(record->notesData(), GetParam().data);
    EXPECT_EQ(record->updatedAt(), made);
}

// The truncated array starts like a list but never closes, and the single object would read as a
// note if it stood inside brackets. The last case gives its length of 4 explicitly: a bracket, two
// bytes that are not UTF-8, and a bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotesNotAnArray,
    testing::Values(ForeignDataCase{"notJson", "notes: none"}, ForeignDataCase{"truncatedArray", "[{\"id\":"},
                    ForeignDataCase{"oneObject",
                                    R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","path":"a","text":"x"})"},
                    ForeignDataCase{"aString", "\"a note\""}, ForeignDataCase{"notUtf8", QByteArray("[\xff\xfe]", 4)}),
    CaseName());

TEST(ReviewRecord, EmptyNotesBytesHoldNothingToKeep)
{
    const auto record = makeRecord();
    record->setNotesData(QByteArray(""));
    EXPECT_TRUE(record->notes().isEmpty());
    const GateNote note{noteID, u"a.c"_s, std::nullopt, u"x"_s};
    ASSERT_TRUE(record->setNotes({note}, minute(1)));
    EXPECT_EQ(record->notes(), QList<GateNote>{note});
}

TEST(ReviewRecord, KeepsItsReadingAndNotesAcrossASaveAndReload)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"bench.store"_s);
    const GateNote note{noteID, u"src/app.c"_s, 12, u"Check the bounds"_s};
    QUuid id;
    {
        auto context = openBench(path);
        auto* project = context->insert(
            ModelObject::make<Project>(u"Kiln"_s, nullptr, Stage::building, QString(), made, std::nullopt, QString()));
        auto* record = context->insert(makeRecord(u"A"_s));
        record->setProject(project);
        // Reading a at A, moving to B and reading b there fills the prior list, the carried head
        // and the completion time with values that differ, so a mix-up on loading would show.
        record->markRead(u"a"_s, {u"a"_s}, minute(1));
        record->moveToHead(u"B"_s, minute(2));
        record->markRead(u"b"_s, {u"b"_s}, minute(3));
        record->toggleItem(u"Tests pass"_s, minute(3));
        ASSERT_TRUE(record->setNotes({note}, minute(3)));
        // The id is copied out because record must not be used once its context is gone.
        id = record->id();
        ASSERT_TRUE(context->save());
    }
    auto context = openBench(path);
    const QList<ReviewRecord*> records = context->fetch<ReviewRecord>().value();
    ASSERT_EQ(records.size(), 1);
    const ReviewRecord* record = records[0];
    EXPECT_EQ(record->id(), id);
    EXPECT_EQ(record->pullRequestNodeID(), u"PR_1"_s);
    EXPECT_EQ(record->headRefOid(), u"B"_s);
    EXPECT_EQ(record->readFileIDs(), QStringList{u"b"_s});
    EXPECT_EQ(record->priorReadFileIDs(), QStringList{u"a"_s});
    EXPECT_EQ(record->carriedFromOid(), u"A"_s);
    EXPECT_EQ(record->completedAt(), minute(3));
    EXPECT_EQ(record->tickedItems(), QStringList{u"Tests pass"_s});
    EXPECT_EQ(record->notes(), QList<GateNote>{note});
    EXPECT_EQ(record->updatedAt(), minute(3));
    ASSERT_NE(record->project(), nullptr);
    EXPECT_EQ(record->project()->reviews(), QList<ReviewRecord*>{records[0]});
}

} // namespace
