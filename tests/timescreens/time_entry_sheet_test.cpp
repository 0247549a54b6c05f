/*
 * Checks the sheet that adds or edits a time entry: what it shows on opening, which input it
 * refuses, and what Save writes. Most tests drive the TimeEntrySheet model, opened at the
 * fixture's clock, then changed through setters and commit(); the last one types into the real
 * view. A refused commit() returns false and writes nothing. For a running entry, commit() closes
 * the recorded time as one run and opens a new one at the moment of saving.
 */
#include "time/clock_fixture.h"

#include "support/case_name.h"
#include "support/wait_until.h"
#include "time/time_entry_sheet.h"
#include "timescreens/time_entry_sheet_view.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

class TimeEntrySheetTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);

    // A failed fetch gives an empty list, so the sheet would then have no project to offer.
    QList<Project*> projects() const { return context->fetch<Project>().value_or(QList<Project*>{}); }

    std::unique_ptr<TimeEntrySheet> openSheet(TimeEntrySheet::Mode mode)
    {
        // The keeper gets the clock before the sheet is built, so what the sheet reads on opening
        // matches the fixture's now; load() then supplies the projects to choose from.
        keeper->setNow(clock);
        auto sheet = std::make_unique<TimeEntrySheet>(*keeper, std::move(mode));
        sheet->load(projects());
        return sheet;
    }

    static QList<std::pair<QDateTime, std::optional<QDateTime>>> runsOf(const TimeEntry* entry)
    {
        QList<std::pair<QDateTime, std::optional<QDateTime>>> runs;
        for (const TimeSession* session : entry->liveSessions())
            runs.append({session->start(), session->end()});
        // Orders by start alone, so comparisons don't hang on the order in which an entry lists
        // its sessions. An empty end marks a running one.
        std::ranges::sort(runs, {}, &std::pair<QDateTime, std::optional<QDateTime>>::first);
        return runs;
    }
};

TEST_F(TimeEntrySheetTest, SavingTheRunningEntryUnchangedKeepsTheTimeTheSheetStoodOpen)
{
    keeper->start(*kiln);
    const QDateTime started = clock;
    advance(3600);
    tick();
    TimeEntry* entry = keeper->runningSession()->entry();
    auto sheet = openSheet(TimeEntrySheet::Edit{entry});
    EXPECT_EQ(sheet->totalText(), u"01:00:00"_s);

    // Ten minutes pass before Save; the field still shows the hour it opened with.
    advance(600);
    tick();
    // The total was not edited, so the 600 seconds since opening are added to the 3600 shown: one
    // closed run of 4200. The new open run starts where that one ends and has no length yet.
    ASSERT_TRUE(sheet->commit());

    ASSERT_TRUE(entry->isRunning()) << "a running entry keeps running after Save";
    const auto runs = runsOf(entry);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].first, started);
    EXPECT_EQ(runs[0].second, started.addSecs(4200)) << "the ten minutes the sheet stood open are kept";
    EXPECT_EQ(runs[1].first, clock);
    EXPECT_EQ(runs[1].second, std::nullopt);
    EXPECT_DOUBLE_EQ(entry->seconds(clock), 4200);
}

TEST_F(TimeEntrySheetTest, ATypedTotalOfTheRunningEntryIsTakenAsTyped)
{
    keeper->start(*kiln);
    const QDateTime started = clock;
    advance(3600);
    tick();
    TimeEntry* entry = keeper->runningSession()->entry();
    auto sheet = openSheet(TimeEntrySheet::Edit{entry});
    advance(600);
    // A typed total is final: 1800 seconds from the first start, though 4200 have passed by Save.
    // The 2400 seconds up to the new open run are not counted.
    sheet->setTotalText(u"00:30:00"_s);
    ASSERT_TRUE(sheet->commit());

    const auto runs = runsOf(entry);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].second, started.addSecs(1800));
    EXPECT_EQ(runs[1].first, clock);
    EXPECT_TRUE(keeper->isTicking());
}

TEST_F(TimeEntrySheetTest, EditingAStoppedEntryRewritesItsRunsAsOneAndKeepsTheNoteAsTyped)
{
    const QDateTime nine = berlin(2026, 3, 5, 9, 0);
    // 1800 and 3600 seconds with a half-hour break. Saved as one run of 5400 from nine, the entry
    // ends at 10:30 instead of 11:00, and the break is gone.
    TimeEntry* entry =
        addEntry(kiln, {{nine, nine.addSecs(1800)}, {nine.addSecs(3600), nine.addSecs(7200)}}, u"glaze"_s);
    auto sheet = openSheet(TimeEntrySheet::Edit{entry});
    EXPECT_EQ(sheet->title(), u"Edit entry"_s);
    EXPECT_EQ(sheet->primaryTitle(), u"Save"_s);
    EXPECT_EQ(sheet->project(), kiln);
    EXPECT_EQ(sheet->start(), nine);
    EXPECT_EQ(sheet->totalText(), u"01:30:00"_s);
    EXPECT_EQ(sheet->note(), u"glaze"_s);

    sheet->setProject(loom);
    sheet->setNote(u"  warp  "_s);
    ASSERT_TRUE(sheet->commit());
    EXPECT_EQ(runsOf(entry), (QList<std::pair<QDateTime, std::optional<QDateTime>>>{{nine, nine.addSecs(5400)}}));
    EXPECT_EQ(entry->project(), loom);
    EXPECT_EQ(entry->projectName(), u"Loom"_s);
    EXPECT_EQ(entry->note(), u"  warp  "_s);
    // commit() has saved by itself; nothing waits for a later save.
    EXPECT_FALSE(context->hasChanges());
}

struct TotalCase {
    std::string name;
    QString typed;
    std::optional<double> seconds; // none: refused
};

class TotalField : public TimeEntrySheetTest, public testing::WithParamInterface<TotalCase> {};

// total(), canCommit() and the refusal message have to agree. Zero is refused like unreadable
// text, although TimeKeeper::parseDuration() reads 0:00 as a valid 0.
TEST_P(TotalField, ReadsOrRefusesTheTypedTotal)
{
    auto sheet = openSheet(TimeEntrySheet::Add{clock});
    sheet->setTotalText(GetParam().typed);
    EXPECT_EQ(sheet->total(), GetParam().seconds);
    EXPECT_EQ(sheet->canCommit(), GetParam().seconds.has_value());
    EXPECT_EQ(sheet->messageIsRefusal(), !GetParam().seconds);
    if (!GetParam().seconds) {
        EXPECT_EQ(sheet->message(), u"Enter a total as HH:MM:SS, MM:SS, or a number of minutes."_s);
        EXPECT_FALSE(sheet->commit());
        EXPECT_TRUE(storedEntries().isEmpty()) << "a refused total writes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Totals, TotalField,
                         testing::Values(TotalCase{"Minutes", u"90"_s, 5400},
                                         TotalCase{"MinutesSeconds", u"1:30"_s, 90},
                                         TotalCase{"Hours", u"1:30:00"_s, 5400},
                                         TotalCase{"SecondsPastFiftyNine", u"0:90"_s, 90},
                                         TotalCase{"Blanks", u"  45 "_s, 2700}, TotalCase{"Letters", u"abc"_s, {}},
                                         TotalCase{"Negative", u"-5"_s, {}}, TotalCase{"Zero", u"00:00:00"_s, {}},
                                         TotalCase{"Empty", QString(), {}}, TotalCase{"Fraction", u"1.5"_s, {}},
                                         TotalCase{"FourParts", u"1:0:0:0"_s, {}}),
                         CaseName{});

TEST_F(TimeEntrySheetTest, AddingLogsAClosedRunOnTheFirstOfferedProject)
{
    keeper->start(*loom);
    advance(60);
    auto sheet = openSheet(TimeEntrySheet::Add{clock});
    EXPECT_EQ(sheet->title(), u"Add entry"_s);
    EXPECT_EQ(sheet->project(), loom) << "the running project is offered first";
    // Add starts with a total of one hour, which stays when the start changes: 08:00 gives an end
    // of 09:00.
    EXPECT_EQ(sheet->totalText(), u"01:00:00"_s);
    sheet->setProject(kiln);
    sheet->setStart(berlin(2026, 3, 5, 8, 0));
    ASSERT_TRUE(sheet->commit());

    TimeEntry* added = nullptr;
    // The running Loom entry is stored too, so the new one is found by its project.
    for (TimeEntry* entry : storedEntries())
        if (entry->project() == kiln)
            added = entry;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->taskID(), std::nullopt);
    EXPECT_EQ(runsOf(added), (QList<std::pair<QDateTime, std::optional<QDateTime>>>{
                                 {berlin(2026, 3, 5, 8, 0), berlin(2026, 3, 5, 9, 0)}}));
    EXPECT_FALSE(context->hasChanges());
}

TEST_F(TimeEntrySheetTest, WithoutAProjectNothingCanBeCommitted)
{
    // A project that is done is not offered and neither is a deleted one, which leaves the sheet
    // with none to fall back on.
    kiln->setStage(Stage::done);
    context->remove(loom);
    keeper->save();
    auto sheet = openSheet(TimeEntrySheet::Add{clock});
    EXPECT_EQ(sheet->project(), nullptr);
    EXPECT_FALSE(sheet->canCommit());
    EXPECT_FALSE(sheet->commit());
    EXPECT_TRUE(storedEntries().isEmpty());
}

TEST_F(TimeEntrySheetTest, TheMessageNamesTheWorkDayTheStartCountsTowards)
{
    // Set before openSheet(), which hands the clock to the keeper. Against this now, 02:00 on 5
    // March counts in the work day of 4 March, and a later day is named by its label in lower
    // case.
    clock = berlin(2026, 3, 5, 10, 0);
    auto sheet = openSheet(TimeEntrySheet::Add{clock});
    EXPECT_EQ(sheet->message(), u"Counts towards today."_s);
    sheet->setStart(berlin(2026, 3, 5, 2, 0));
    EXPECT_EQ(sheet->message(), u"Counts towards yesterday."_s);
    sheet->setStart(berlin(2026, 3, 6, 12, 0));
    EXPECT_EQ(sheet->message(), u"Counts towards fri, mar 6."_s);
}

TEST_F(TimeEntrySheetTest, DeletingTheRunningEntryStopsTheClock)
{
    keeper->start(*kiln);
    advance(120);
    auto sheet = openSheet(TimeEntrySheet::Edit{keeper->runningSession()->entry()});
    // Removes the entry together with its open session, so the keeper has nothing left to count.
    sheet->deleteEntry();
    EXPECT_TRUE(storedEntries().isEmpty());
    EXPECT_TRUE(storedSessions().isEmpty());
    EXPECT_FALSE(keeper->isTicking());
}

TEST_F(TimeEntrySheetTest, TheSheetRefusesATypedTotalUntilItReads)
{
    keeper->setNow(clock);
    int dismissed = 0;
    // Declared before the view and so destroyed after it: a parent QWidget deletes the children it
    // still has, and the view lives on the stack.
    QWidget window;
    window.resize(760, 560);
    window.show();
    TimeEntrySheetView view(
        *keeper, TimeEntrySheet::Add{clock}, [&dismissed] { ++dismissed; }, &window);
    view.show();
    auto* total = view.findChild<QLineEdit*>(u"timeEntryTotal"_s);
    auto* message = view.findChild<StyledLabel*>(u"timeEntryMessage"_s);
    auto* commit = view.findChild<QWidget*>(u"timeEntryCommit"_s);
    // findChild() returns null when no child has that type and name, so the test stops before
    // using them.
    ASSERT_TRUE(total && message && commit);
    EXPECT_EQ(message->text(), u"Counts towards today."_s);

    for (const QString& typed : {u"abc"_s, u"-5"_s}) {
        // Key clicks insert into the text already there, so the field is emptied first.
        total->clear();
        QTest::keyClicks(total, typed);
        EXPECT_EQ(message->text(), u"Enter a total as HH:MM:SS, MM:SS, or a number of minutes."_s);
        EXPECT_FALSE(commit->isEnabled());
        // The button is disabled, so the click must not dismiss the sheet.
        QTest::mouseClick(commit, Qt::LeftButton);
        EXPECT_EQ(dismissed, 0);
    }
    total->clear();
    QTest::keyClicks(total, u"45"_s);
    EXPECT_TRUE(commit->isEnabled());
    QTest::mouseClick(commit, Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    ASSERT_EQ(storedEntries().size(), 1);
    EXPECT_DOUBLE_EQ(storedEntries().constFirst()->seconds(clock), 2700);
}

} // namespace
