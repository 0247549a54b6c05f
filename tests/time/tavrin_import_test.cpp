/*
 * Feeds JSON files of projects, entries and sessions to TavrinImport and checks what reaches the
 * store, what the summary line says and which files are refused. A Python process writes the JSON
 * from an expression, and the import matches the file's projects to those in the store by a
 * normalized name. An import is all or nothing: a bad record or a refused save must leave neither
 * entries nor pending changes, and a second import of the same file must add nothing.
 */
#include "clock_fixture.h"

#include "support/case_name.h"
#include "support/odd_files.h"
#include "support/store_fault.h"
#include "time/tavrin_import.h"

#include <QProcess>

namespace {

using namespace Qt::StringLiterals;

// Ids of the fixtures: a file project, entry or session by its number.
QString fileID(char kind, int number)
{
    // The number is padded with zeros to seven digits, so fileID('b', 1) gives
    // b0000001-0000-4000-8000-000000000000. The kind must be a hex digit for QUuid to parse the
    // result, and a, b and c have to stay in step with P, E and S in the Python text below.
    return u"%1%2-0000-4000-8000-000000000000"_s.arg(QLatin1Char(kind)).arg(number, 7, 10, QLatin1Char('0'));
}

class TavrinImportTest : public ClockTest {
protected:
    Project* clientWork = addProject(u"Client Work"_s);
    Project* cafe = addProject(u"Caf\u00E9"_s);

    // Puts both projects on disk, so that hasChanges() after an import speaks of the import alone
    // and the projects are still there when a test reopens the store.
    TavrinImportTest() { keeper->save(); }

    // data.json as the python expression writes it with the json module; the
    // expression sees P(n), E(n) and S(n) for ids and iso(...) for dates.
    QByteArray fixture(const QString& expression)
    {
        const QString path = folder.filePath(u"data.json"_s);
        QProcess python;
        // The expression is pasted into the script as code, so it must be valid Python: None
        // becomes null, and iso(2024, 3, 5, 14, 30) becomes "2024-03-05T14:30:00+00:00". Each call
        // overwrites the same data.json.
        python.start(u"python3"_s, {u"-c"_s,
                                    u"import json, sys\n"
                                    "from datetime import datetime, timezone, timedelta\n"
                                    "def P(n): return 'a%07d-0000-4000-8000-000000000000' % n\n"
                                    "def E(n): return 'b%07d-0000-4000-8000-000000000000' % n\n"
                                    "def S(n): return 'c%07d-0000-4000-8000-000000000000' % n\n"
                                    "def iso(*a, **k): return datetime(*a, tzinfo=timezone.utc, **k).isoformat()\n"
                                    "with open(sys.argv[1], 'w') as f: json.dump("_s +
                                        expression + u", f)\n"_s,
                                    path});
        // EXPECT rather than ASSERT, which can't be used in a function that returns a value; a
        // Python error therefore shows up here first and then again in the import.
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Compares parsed ids, not their text. Gives null when no entry has the id, which some tests
    // expect.
    TimeEntry* storedEntry(const QString& id)
    {
        for (TimeEntry* entry : storedEntries())
            if (entry->id() == QUuid(id))
                return entry;
        return nullptr;
    }
};

// Two projects matched by letters and digits, one skipped, one unknown to the
// file; finished runs come across, running ones and entries left without runs
// do not.
const QString mixedFile = uR"({
    "projects": [{"id": P(1), "name": "client-work"}, {"id": P(2), "name": "Cafe"},
                 {"id": P(3), "name": "CLIENT WORK!"}, {"id": P(4), "name": "Gone"}],
    "entries": [{"id": E(1), "projectID": P(1), "note": "kick-off"},
                {"id": E(2), "projectID": P(2)},
                {"id": E(3), "projectID": P(3), "note": None},
                {"id": E(4), "projectID": P(9)},
                {"id": E(5), "projectID": P(4)},
                {"id": E(6), "projectID": P(1)},
                {"id": E(7), "projectID": P(2)},
                {"id": E(8), "projectID": P(1)}],
    "sessions": [{"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 14, 30), "end": iso(2024, 3, 5, 15, 30)},
                 {"id": S(2), "entryID": E(1), "start": iso(2024, 3, 5, 16), "end": iso(2024, 3, 5, 16, 15)},
                 {"id": S(3), "entryID": E(3), "start": "2024-03-06T09:00:00+01:00", "end": "2024-03-06T10:00:00+01:00"},
                 {"id": S(4), "entryID": E(6), "start": iso(2024, 3, 7, 9)},
                 {"id": S(5), "entryID": E(2), "start": iso(2024, 3, 7, 9), "end": iso(2024, 3, 7, 10)},
                 {"id": S(6), "entryID": E(4), "start": iso(2024, 3, 7, 9), "end": iso(2024, 3, 7, 10)}]
})"_s;

TEST_F(TavrinImportTest, BringsFinishedRunsUnderTheProjectOfTheSameName)
{
    const auto counts = TavrinImport::run(fixture(mixedFile), *context, clock);
    ASSERT_TRUE(counts) << counts.error().description().toStdString();
    // E(1) and E(3) come across. Cafe has no match because the store's name carries an accent, and
    // Gone has none at all; Gone is named although its one entry has no run. E(4) points at P(9),
    // which the file does not define, so there is no name to report and its finished run is
    // dropped without a word.
    EXPECT_EQ(*counts, (TavrinImport::Counts{.entries = 2, .skipped = {u"Cafe"_s, u"Gone"_s}, .already = 0}));
    EXPECT_EQ(TavrinImport::summary(*counts), u"Brought 2 entries \u00B7 skipped Cafe, Gone."_s);
    EXPECT_FALSE(context->hasChanges()) << "what was brought is saved";

    ASSERT_EQ(storedEntries().size(), 2);
    TimeEntry* first = storedEntry(fileID('b', 1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->project(), clientWork);
    // The name is the store's spelling, not the file's "client-work".
    EXPECT_EQ(first->projectName(), u"Client Work"_s);
    EXPECT_EQ(first->note(), u"kick-off"_s);
    EXPECT_EQ(first->taskID(), std::nullopt);
    EXPECT_EQ(first->liveSessions().size(), 2);
    // 14:30 to 15:30 is 3600 seconds and 16:00 to 16:15 another 900.
    EXPECT_DOUBLE_EQ(first->seconds(clock), 4500);
    TimeEntry* third = storedEntry(fileID('b', 3));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->project(), clientWork) << "CLIENT WORK! matches by letters and digits";
    EXPECT_EQ(third->note(), QString());
    ASSERT_EQ(third->liveSessions().size(), 1);
    EXPECT_EQ(third->liveSessions().constFirst()->id(), QUuid(fileID('c', 3)));
    // 09:00 at +01:00 is 08:00 UTC.
    EXPECT_EQ(third->startedAt(), QDateTime(QDate(2024, 3, 6), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(storedEntry(fileID('b', 6)), nullptr) << "an entry whose only run still goes is not kept";
    EXPECT_EQ(storedEntry(fileID('b', 8)), nullptr) << "an entry without runs is not kept";
}

TEST_F(TavrinImportTest, ImportingAgainBringsNothingNewAndSaysWhatIsAlreadyHere)
{
    const QByteArray bytes = fixture(mixedFile);
    ASSERT_TRUE(TavrinImport::run(bytes, *context, clock));
    const auto again = TavrinImport::run(bytes, *context, clock);
    ASSERT_TRUE(again);
    EXPECT_EQ(TavrinImport::summary(*again), u"Brought 0 entries \u00B7 2 already here \u00B7 skipped Cafe, Gone."_s);
    EXPECT_EQ(storedEntries().size(), 2);
    // S(1) and S(2) of the first entry and S(3) of the third, each stored once.
    EXPECT_EQ(storedSessions().size(), 3);
}

TEST_F(TavrinImportTest, ADuplicateIdInTheFileKeepsTheFirstRecord)
{
    // The second S(1) has other times than the first, 11:00 to 12:00, and is still dropped: a
    // repeated id decides, not the content.
    const auto counts = TavrinImport::run(fixture(uR"({
        "projects": [{"id": P(1), "name": "Client Work"}],
        "entries": [{"id": E(1), "projectID": P(1), "note": "first"}, {"id": E(1), "projectID": P(1), "note": "second"}],
        "sessions": [{"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 9), "end": iso(2024, 3, 5, 10)},
                     {"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 11), "end": iso(2024, 3, 5, 12)}]
    })"_s),
                                          *context, clock);
    ASSERT_TRUE(counts) << counts.error().description().toStdString();
    EXPECT_EQ(TavrinImport::summary(*counts), u"Brought 1 entry."_s);
    ASSERT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(storedEntries().constFirst()->note(), u"first"_s);
    EXPECT_EQ(storedSessions().size(), 1);
}

TEST_F(TavrinImportTest, NamesMadeOnlyOfSymbolsMatchEachOther)
{
    // Neither "***" nor "#!" has a letter or digit, so their keys are equal and the entry lands
    // here, not under one of the two projects the fixture added.
    Project* stars = addProject(u"***"_s);
    const auto counts = TavrinImport::run(fixture(uR"({
        "projects": [{"id": P(1), "name": "#!"}],
        "entries": [{"id": E(1), "projectID": P(1)}],
        "sessions": [{"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 9), "end": iso(2024, 3, 5, 10)}]
    })"_s),
                                          *context, clock);
    ASSERT_TRUE(counts);
    ASSERT_EQ(storedEntries().size(), 1);
    EXPECT_EQ(storedEntries().constFirst()->project(), stars);
}

// Two names and whether their keys should be equal; the keys themselves are not spelled out, so
// their form may change as long as the same names meet.
struct NameCase {
    std::string name;
    QString a;
    QString b;
    bool match;
};

class NameKey : public testing::TestWithParam<NameCase> {};

TEST_P(NameKey, MatchesOnLettersAndDigits)
{
    EXPECT_EQ(TavrinImport::normalizedName(GetParam().a) == TavrinImport::normalizedName(GetParam().b),
              GetParam().match);
}

// The last two cases belong together. An accent counts, so Café and Cafe differ, yet é as one code
// point and e followed by the combining U+0301 must give one key. Stripping the marks would break
// the first, comparing code points as they come the second.
INSTANTIATE_TEST_SUITE_P(Names, NameKey,
                         testing::Values(NameCase{"CaseAndPunctuation", u"Client Work"_s, u"client-work"_s, true},
                                         NameCase{"Capitals", u"Client Work"_s, u"CLIENT WORK"_s, true},
                                         NameCase{"Digits", u"Kiln 2"_s, u"kiln-2"_s, true},
                                         NameCase{"DigitsDiffer", u"Kiln 2"_s, u"Kiln 3"_s, false},
                                         NameCase{"AccentKept", u"Caf\u00E9"_s, u"Cafe"_s, false},
                                         NameCase{"ComposedAndDecomposed", u"Caf\u00E9"_s, u"cafe\u0301"_s, true}),
                         CaseName{});

// `file` is a Python expression for fixture(), not finished JSON.
struct RefusedCase {
    std::string name;
    QString file;
};

class RefusedFile : public TavrinImportTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, FailsWholeAndWritesNothing)
{
    const auto counts = TavrinImport::run(fixture(GetParam().file), *context, clock);
    ASSERT_FALSE(counts);
    EXPECT_FALSE(counts.error().description().isEmpty());
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_TRUE(storedSessions().isEmpty());
    EXPECT_FALSE(context->hasChanges());
}

// Each file is good but for one thing, placed after records that would import.
const QString goodStart = uR"("projects": [{"id": P(1), "name": "Client Work"}],
    "entries": [{"id": E(1), "projectID": P(1)})"_s;

// goodStart leaves the entries list open: a case either closes it and adds sessions, or appends
// one more entry and then closes it. The 250000 microseconds make Python write "14:30:00.250000",
// and the reversed run ends just one second before its start, 14:59:59 against 15:00:00.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    testing::Values(RefusedCase{"FractionalSeconds", u"{"_s + goodStart + uR"(], "sessions": [
            {"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 9), "end": iso(2024, 3, 5, 10)},
            {"id": S(2), "entryID": E(1), "start": iso(2024, 3, 5, 14, 30, 0, 250000), "end": iso(2024, 3, 5, 15)}]})"_s},
                    RefusedCase{"EndsBeforeItStarts", u"{"_s + goodStart + uR"(], "sessions": [
            {"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 9), "end": iso(2024, 3, 5, 10)},
            {"id": S(2), "entryID": E(1), "start": iso(2024, 3, 5, 15), "end": iso(2024, 3, 5, 14, 59, 59)}]})"_s},
                    RefusedCase{"NoZone", u"{"_s + goodStart + uR"(], "sessions": [
            {"id": S(1), "entryID": E(1), "start": "2024-03-05T09:00:00", "end": iso(2024, 3, 5, 10)}]})"_s},
                    RefusedCase{"MissingKey", u"{"_s + goodStart + uR"(, {"projectID": P(1)}]})"_s},
                    RefusedCase{"MalformedId", u"{"_s + goodStart + uR"(, {"id": "E-2", "projectID": P(1)}]})"_s},
                    RefusedCase{"NoteNotText",
                                u"{"_s + goodStart + uR"(, {"id": E(2), "projectID": P(1), "note": 5}]})"_s},
                    RefusedCase{"ListNotList", uR"({"projects": {"id": P(1)}})"_s},
                    RefusedCase{"TopLevelNotObject", uR"([1, 2])"_s}),
    CaseName{});

TEST_F(TavrinImportTest, EmptyFilesAndUnknownProjectsBringNothing)
{
    // A missing list and a null one count as empty, whereas the object in place of a list among
    // the refused files is an error. The third file has a finished run, but its project is
    // unknown, and skipped names alone do not make a summary.
    for (const QString& file :
         {uR"({})"_s, uR"({"projects": [], "entries": None})"_s,
          uR"({"projects": [{"id": P(1), "name": "Gone"}], "entries": [{"id": E(1), "projectID": P(1)}],
                                    "sessions": [{"id": S(1), "entryID": E(1), "start": iso(2024, 3, 5, 9),
                                                  "end": iso(2024, 3, 5, 10)}]})"_s}) {
        const auto counts = TavrinImport::run(fixture(file), *context, clock);
        ASSERT_TRUE(counts);
        EXPECT_EQ(TavrinImport::summary(*counts), u"Nothing to bring across."_s);
    }
    EXPECT_TRUE(storedEntries().isEmpty());
}

TEST_F(TavrinImportTest, AFailedSaveBringsNothingThenOrLater)
{
    const QByteArray bytes = fixture(mixedFile);
    // The keeper holds a reference to the context, so it goes first. The store is then opened
    // again with the fault in place, and isWatching() confirms that it took hold.
    keeper.reset();
    context.reset();
    StoreFault fault(u"default.store"_s);
    context = openBench(storePath);
    keeper = makeKeeper();
    ASSERT_TRUE(fault.isWatching());
    // Refuses one commit only, the import's own, so the save further down goes through and would
    // carry along anything the import had left behind.
    fault.refuseCommits(1);

    const auto counts = TavrinImport::run(bytes, *context, clock);
    ASSERT_FALSE(counts) << "a refused save is no import";
    EXPECT_TRUE(storedEntries().isEmpty());
    // The next save of something else does not bring half of it in after all.
    addProject(u"Loom"_s);
    keeper->save();
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_TRUE(storedSessions().isEmpty());
    // A second context on the same file shows what is on disk, whatever the first one holds in
    // memory.
    auto reopened = openBench(storePath);
    EXPECT_TRUE(reopened->fetch<TimeEntry>().value_or(QList<TimeEntry*>{}).isEmpty());
}

TEST(TavrinImportSummary, SaysWhatCameAcross)
{
    using Counts = TavrinImport::Counts;
    EXPECT_EQ(TavrinImport::summary(Counts{.entries = 3, .skipped = {u"Alpha"_s, u"Beta"_s}, .already = 1}),
              u"Brought 3 entries \u00B7 1 already here \u00B7 skipped Alpha, Beta."_s);
    EXPECT_EQ(TavrinImport::summary(Counts{.entries = 1}), u"Brought 1 entry."_s);
    EXPECT_EQ(TavrinImport::summary(Counts{.already = 2}), u"Brought 0 entries \u00B7 2 already here."_s);
    // With nothing brought and nothing already here the skipped names are left out, while a count
    // of 2 already here is enough for a "Brought 0 entries" line.
    EXPECT_EQ(TavrinImport::summary(Counts{.skipped = {u"Alpha"_s}}), u"Nothing to bring across."_s);
}

TEST_F(TavrinImportTest, TheLineShownForAFileThatCannotBeRead)
{
    EXPECT_TRUE(TavrinImport::importFile(folder.filePath(u"missing.json"_s), *context)
                    .error()
                    .startsWith(u"Could not read that file \u2014 "_s));
    // Called for the data.json it leaves in the folder, which importFile() then reads by path.
    const QByteArray bytes = fixture(u"[]"_s);
    EXPECT_EQ(TavrinImport::importFile(folder.filePath(u"data.json"_s), *context).error(),
              u"Could not read that file \u2014 the file is not a JSON object"_s);
}

TEST_F(TavrinImportTest, WhatIsNoRegularFileIsRefusedUnreadAndNothingComesAcross)
{
    const QString pipe = folder.filePath(u"data.json"_s);
    ASSERT_TRUE(OddFiles::fifo(pipe));
    // Opening a pipe to read can block until someone writes to it, and /dev/zero never ends, so
    // the kind of file has to be settled before any reading or the test would hang.
    for (const QString& path : {pipe, u"/dev/zero"_s}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(TavrinImport::importFile(path, *context).error(), u"Could not read that file \u2014 Not a regular file"_s);
    }
    EXPECT_FALSE(context->hasChanges());
}

} // namespace
