/*
 * Drives the clock panel and the tray clock as a user would and checks what reaches the keeper and
 * its store. The panel tests show a real panel over the fixture's keeper, look widgets up by
 * object name, send mouse and key events, and then read the running session, the entries or the
 * tasks. Since an action can make the panel rebuild, widgets are looked up again after it instead
 * of being kept. The table-driven suites feed durations, row counts and project names to the
 * figures, the list height and the tray title and compare exact results.
 */
#include "time/clock_fixture.h"

#include "support/case_name.h"
#include "support/wait_until.h"
#include "timescreens/menu_bar_clock.h"
#include "timescreens/time_panel.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

class TimePanelTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);
    Project* loom = addProject(u"Loom"_s);
    // The member initialisers run first, so both projects exist by this save and neither is left
    // pending when a test begins.
    TimePanelTest() { keeper->save(); }

    std::unique_ptr<TimePanel> showPanel()
    {
        auto panel = std::make_unique<TimePanel>(*keeper, TimePanel::Actions{});
        panel->show();
        QCoreApplication::processEvents();
        return panel;
    }

    // The shown widget of that name, once the panel has rebuilt.
    template <class T> T* find(const TimePanel& panel, const QString& name)
    {
        // Hidden widgets of the same name do not count, and of several visible ones the last wins.
        // If none turns up before the wait ends, the result is null.
        T* found = nullptr;
        waitUntil([&] {
            for (T* child : panel.findChildren<T*>(name))
                if (child->isVisible())
                    found = child;
            return found != nullptr;
        });
        return found;
    }

    void click(const TimePanel& panel, const QString& name)
    {
        QWidget* target = find<QWidget>(panel, name);
        // A failure here leaves only this helper: the calling test carries on with its next line.
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    QWidget* projectRow(const TimePanel& panel, const Project& project)
    {
        QWidget* found = nullptr;
        waitUntil([&] {
            // All project rows share one object name, so the end of the tooltip tells them apart.
            // The space before the name keeps "Loom" from matching a project called "BigLoom".
            for (QWidget* row : panel.findChildren<QWidget*>(u"timePanelProject"_s))
                if (row->isVisible() && row->toolTip().endsWith(u" "_s + project.name()))
                    found = row;
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(TimePanelTest, ARowClickStartsTheClockAndASecondStopsIt)
{
    auto panel = showPanel();
    QWidget* row = projectRow(*panel, *loom);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(keeper->runningSession(), nullptr);
    EXPECT_EQ(keeper->runningSession()->entry()->project(), loom);
    EXPECT_NE(find<QWidget>(*panel, u"timePanelPause"_s), nullptr);

    advance(60);
    click(*panel, u"timePanelPause"_s);
    EXPECT_EQ(keeper->runningSession(), nullptr);
    EXPECT_NE(find<QWidget>(*panel, u"timePanelResume"_s), nullptr) << "the stopped entry can be resumed";
    click(*panel, u"timePanelResume"_s);
    ASSERT_NE(keeper->runningSession(), nullptr);
    EXPECT_EQ(storedEntries().size(), 1) << "Resume continues the same entry";
}

TEST_F(TimePanelTest, AnEditedNoteIsWrittenBeforeTheClockMovesToAnotherProject)
{
    keeper->start(*kiln);
    advance(60);
    // Held on to because the click below moves the running session to another entry, while the
    // note must land on this one.
    TimeEntry* first = keeper->runningSession()->entry();
    first->setNote(u"firing"_s);
    keeper->save();
    auto panel = showPanel();
    panel->beginNoteEdit(first->note());
    QLineEdit* field = find<QLineEdit>(*panel, u"timePanelNoteField"_s);
    ASSERT_NE(field, nullptr);
    // With the old text selected, the typed keys replace "firing" instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, u"  cooling "_s);
    // The edit is still open here, with no Return pressed, so the row click itself has to write
    // the draft to the old entry before the new one starts.
    QTest::mouseClick(projectRow(*panel, *loom), Qt::LeftButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(first->note(), u"  cooling "_s) << "the note is written as typed";
    ASSERT_NE(keeper->runningSession(), nullptr);
    EXPECT_EQ(keeper->runningSession()->entry()->project(), loom);
    EXPECT_FALSE(panel->isEditingNote());
    EXPECT_EQ(panel->noteDraft(), QString()) << "the new entry's empty note";
}

TEST_F(TimePanelTest, AFiledTaskIsTrimmedAndGoesAfterTheLastToDo)
{
    ProjectTask* last = addTask(kiln, u"Stack shelves"_s);
    // The filed task is expected one step after the highest index, so 7 here gives 8 below.
    last->setSortIndex(7);
    keeper->start(*kiln);
    auto panel = showPanel();
    QLineEdit* field = find<QLineEdit>(*panel, u"timePanelTaskField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), u"A task for Kiln"_s);
    QTest::keyClicks(field, u"   "_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(kiln->tasks().size(), 1) << "a blank title files nothing";

    // Looked up afresh, because the Return above may have made the panel rebuild its field.
    field = find<QLineEdit>(*panel, u"timePanelTaskField"_s);
    field->setText(u"  Order cones \n"_s);
    // QLineEdit::setText does not emit textEdited, which only user edits do, so the signal is sent
    // by hand for the panel to learn of the text.
    Q_EMIT field->textEdited(field->text());
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(kiln->tasks().size(), 2);
    ProjectTask* filed = nullptr;
    for (ProjectTask* task : kiln->tasks())
        if (task != last)
            filed = task;
    EXPECT_EQ(filed->title(), u"Order cones"_s);
    EXPECT_EQ(filed->column(), TaskColumn::todo);
    EXPECT_EQ(filed->priority(), Priority::medium);
    EXPECT_DOUBLE_EQ(filed->sortIndex(), 8);
    EXPECT_FALSE(context->hasChanges());
    field = find<QLineEdit>(*panel, u"timePanelTaskField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString());
    // The confirmation stands in the placeholder, which can be read only because the field was
    // emptied.
    EXPECT_EQ(field->placeholderText(), u"Filed: Order cones"_s);
}

// One duration in seconds and the text that every figure must give for it. Zero stands for no
// entry at all, not for an entry of no length.
struct FigureCase {
    std::string name;
    double seconds;
    QString shown;
};

class PanelFigures : public TimePanelTest, public testing::WithParamInterface<FigureCase> {};

// Paused, the entry, TODAY and the project's row give the same time in one
// format, so a short entry does not read as nothing logged on its row; with
// nothing logged, TODAY reads nought in that format and no row has a time.
TEST_P(PanelFigures, TheEntryTodayAndTheRowReadTheSameTimeAlike)
{
    auto panel = showPanel();
    // The zero case never starts the clock, so no entry exists: TODAY still reads 00:00:00, while
    // the project's own figure is an empty string.
    const bool logs = GetParam().seconds > 0;
    if (logs) {
        QTest::mouseClick(projectRow(*panel, *kiln), Qt::LeftButton);
        ASSERT_NE(keeper->runningSession(), nullptr);
        advance(GetParam().seconds);
        keeper->setNow(clock);
        EXPECT_EQ(TimePanel::projectFigure(*keeper, *kiln), GetParam().shown) << "running";
        click(*panel, u"timePanelPause"_s);
        ASSERT_EQ(keeper->runningSession(), nullptr);
        const StyledLabel* entry = find<StyledLabel>(*panel, u"timePanelFigureEntry"_s);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), GetParam().shown);
    }
    const StyledLabel* today = find<StyledLabel>(*panel, u"timePanelFigureToday"_s);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->text(), GetParam().shown);
    EXPECT_EQ(TimePanel::projectFigure(*keeper, *kiln), logs ? GetParam().shown : QString());
    EXPECT_EQ(TimePanel::projectFigure(*keeper, *loom), QString()) << "nothing logged on it today";
}

// The cases sit on both sides of the hour, where a format that changed with length would show. The
// last one is 10 × 3600 + 20 × 60 + 41 = 37241 seconds.
INSTANTIATE_TEST_SUITE_P(Durations, PanelFigures,
                         testing::Values(FigureCase{"Nothing", 0, u"00:00:00"_s},
                                         FigureCase{"FortySevenSeconds", 47, u"00:00:47"_s},
                                         FigureCase{"JustUnderAnHour", 3599, u"00:59:59"_s},
                                         FigureCase{"AnHour", 3600, u"01:00:00"_s},
                                         FigureCase{"OverTenHours", 37241, u"10:20:41"_s}),
                         CaseName{});

// A row count and a screen height, which may be absent, with the list height expected for them.
struct HeightCase {
    std::string name;
    qsizetype rows;
    std::optional<double> screen;
    double height;
};

class ListHeight : public testing::TestWithParam<HeightCase> {};

TEST_P(ListHeight, FollowsTheRowsAndTheScreen)
{
    EXPECT_DOUBLE_EQ(TimePanel::listHeight(GetParam().rows, GetParam().screen), GetParam().height);
}

// The expected heights run from 90 to 250. Twelve rows reach 250 on a screen of 900 but get only
// 90 on one of 350; without a screen, one row still gets 90 and thirty stop at 250.
INSTANTIATE_TEST_SUITE_P(Heights, ListHeight,
                         testing::Values(HeightCase{"ThreeRows", 3, 900, 100}, HeightCase{"TwelveRows", 12, 900, 250},
                                         HeightCase{"ShortScreen", 12, 350, 90}, HeightCase{"NoScreen", 1, {}, 90},
                                         HeightCase{"NoScreenMany", 30, {}, 250}),
                         CaseName{});

struct TitleCase {
    std::string name;
    QString project;
    double seconds;
    QString title;
};

class TrayTitle : public ClockTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(TrayTitle, ShowsTheRunningProjectAndItsHoursAndMinutes)
{
    EXPECT_EQ(MenuBarClock::title(*keeper), std::nullopt) << "a stopwatch while nothing runs";
    keeper->start(*addProject(GetParam().project));
    advance(GetParam().seconds);
    keeper->setNow(clock);
    EXPECT_EQ(MenuBarClock::title(*keeper), GetParam().title);
}

// Seconds are dropped, not rounded: 3959 is 1 h 5 min 59 s and reads 1:05. Hours run on past a
// day, so 360000 reads 100:00. A name of up to 16 characters stays whole; a longer one keeps 15
// and an ellipsis. Characters are counted as seen, so a letter with its combining accent is one:
// the last name has 18 of them in 22 code units, and the cut falls after the "l" without parting a
// letter from its accent.
INSTANTIATE_TEST_SUITE_P(
    Titles, TrayTitle,
    testing::Values(TitleCase{"HourAndMinutes", u"Kiln"_s, 3959, u"Kiln  1:05"_s},
                    TitleCase{"HundredHours", u"Kiln"_s, 360000, u"Kiln  100:00"_s},
                    TitleCase{"UnderAMinute", u"Kiln"_s, 59, u"Kiln  0:00"_s},
                    TitleCase{"SixteenStayWhole", u"Sixteen chars ab"_s, 60, u"Sixteen chars ab  0:01"_s},
                    TitleCase{"SeventeenAreCut", u"Seventeen chars a"_s, 60, u"Seventeen chars\u2026  0:01"_s},
                    TitleCase{"CharactersAsSeen", u"Caf\u0065\u0301 Cre\u0300me Bru\u0302le\u0301e!"_s, 60,
                              u"Caf\u0065\u0301 Cre\u0300me Bru\u0302l\u2026  0:01"_s}),
    CaseName{});

// The tray's menu lists the linked repositories it is given, and one chosen
// opens its folder.
TEST_F(TimePanelTest, TheTrayMenuListsTheLinkedRepositoriesAndOpensOne)
{
    MenuBarClock tray(*keeper, TimePanel::Actions{}, [](QWidget&) {}, Theme::dark);
    QStringList opened;
    tray.repositories = [] {
        return QList<MenuBarClock::Repository>{{u"kiln"_s, u"/src/kiln"_s}, {u"loom"_s, u"/src/loom"_s}};
    };
    tray.openRepository = [&opened](const QString& path) { opened << path; };
    // Emitted by hand to bring the menu up to date without popping it up. The repositories
    // callback has to be set before this, as the actions are read straight afterwards.
    Q_EMIT tray.menu().aboutToShow();
    QStringList texts;
    // Hides the fixture's project of the same name for the rest of this test.
    QAction* loom = nullptr;
    for (QAction* action : tray.menu().actions()) {
        texts << action->text();
        if (action->text() == u"loom"_s)
            loom = action;
    }
    // The empty strings are actions without text, so the comparison also fixes the grouping and
    // the order of the menu.
    EXPECT_EQ(texts, (QStringList{u"Open Clock"_s, QString(), u"Start the Clock on Kiln"_s, u"Start the Clock on Loom"_s,
                                  QString(), u"kiln"_s, u"loom"_s, QString()}));
    ASSERT_TRUE(loom);
    loom->trigger();
    EXPECT_EQ(opened, QStringList{u"/src/loom"_s});
}

} // namespace
