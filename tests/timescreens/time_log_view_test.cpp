#include "time/clock_fixture.h"

#include "support/wait_until.h"
#include "time/time_log.h"
#include "timescreens/time_entry_sheet_view.h"
#include "timescreens/time_log_row.h"
#include "timescreens/time_log_view.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;

class TimeLogViewTest : public ClockTest {
protected:
    Project* kiln = addProject(u"Kiln"_s);

    template <class T> T* shown(const QWidget& view, const QString& name, const std::function<bool(T*)>& also = {})
    {
        T* found = nullptr;
        waitUntil([&] {
            for (T* child : view.findChildren<T*>(name))
                if (child->isVisible() && (!also || also(child)))
                    found = child;
            return found != nullptr;
        });
        return found;
    }
};

TEST_F(TimeLogViewTest, BoxesSelectEntriesAndEditOpensTheSheet)
{
    TimeEntry* first = addEntry(kiln, {{berlin(2026, 3, 5, 6), berlin(2026, 3, 5, 7)}}, u"A"_s);
    TimeEntry* second = addEntry(kiln, {{berlin(2026, 3, 5, 8), berlin(2026, 3, 5, 9)}}, u"B"_s);
    TimeLogView view(*keeper);
    view.resize(760, 560);
    view.show();
    EXPECT_EQ(shown<StyledLabel>(view, u"timeLogTotal"_s)->text(), u"02:00:00"_s);

    for (TimeEntry* entry : {first, second}) {
        auto* row = shown<TimeLogRow>(view, u"timeLogRow"_s, [entry](TimeLogRow* r) { return &r->entry() == entry; });
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->checkBoxRect().center());
    }
    EXPECT_EQ(view.log().selection().size(), 2);
    QWidget* combine = shown<QWidget>(view, u"timeLogCombine"_s);
    ASSERT_NE(combine, nullptr) << "two entries of one project and one work day can be combined";
    QTest::mouseClick(combine, Qt::LeftButton);
    EXPECT_EQ(view.log().noteChoices(), (QStringList{u"A"_s, u"B"_s})) << "the chooser asks between the notes";
    view.log().closeChooser();

    auto* row = shown<TimeLogRow>(view, u"timeLogRow"_s, [first](TimeLogRow* r) { return &r->entry() == first; });
    QTest::mouseClick(row, Qt::LeftButton, {}, row->editRect().center());
    auto* sheet = shown<TimeEntrySheetView>(view, u"timeEntrySheet"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheet().entry(), first);
}

// The rows with the keyboard alone: Tab reaches a row with the ring, Space
// selects it as its box does, and Return opens its sheet.
TEST_F(TimeLogViewTest, TabReachesARowThatSpaceSelectsAndReturnOpens)
{
    TimeEntry* entry = addEntry(kiln, {{berlin(2026, 3, 5, 6), berlin(2026, 3, 5, 7)}}, u"A"_s);
    TimeLogView view(*keeper);
    view.resize(760, 560);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_NE(shown<TimeLogRow>(view, u"timeLogRow"_s), nullptr);
    TimeLogRow* row = nullptr;
    for (int step = 0; step < 40 && !row; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        row = qobject_cast<TimeLogRow*>(QApplication::focusWidget());
    }
    ASSERT_NE(row, nullptr) << "Tab never reached the row";
    EXPECT_NE(row->focusRing(), nullptr);

    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_TRUE(view.log().isSelected(*entry));
    QCoreApplication::processEvents();
    row = qobject_cast<TimeLogRow*>(QApplication::focusWidget());
    ASSERT_NE(row, nullptr) << "the keyboard left the list";
    EXPECT_EQ(&row->entry(), entry);
    EXPECT_NE(row->focusRing(), nullptr);

    QTest::keyClick(row, Qt::Key_Return);
    auto* sheet = shown<TimeEntrySheetView>(view, u"timeEntrySheet"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheet().entry(), entry);
}

// At both ends of the text scale the header keeps to the top and the note
// stands under it, where the first row would: the spare room stays below.
TEST_F(TimeLogViewTest, AnEmptyRangeSaysSoUnderTheHeader)
{
    addEntry(kiln, {{berlin(2026, 3, 5, 6), berlin(2026, 3, 5, 7)}});
    const QUuid quiet = addProject(u"Quiet"_s)->id();
    for (double scale : {1.0, 1.6}) {
        QWidget window;
        auto& view = *new TimeLogView(*keeper);
        (new QVBoxLayout(&window))->addWidget(&view);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        LookScope::set(&window, Look{Palette::darkTavrin(), Theme::dark, scale});
        window.resize(760, 560);
        window.show();
        ASSERT_NE(shown<TimeLogRow>(view, u"timeLogRow"_s), nullptr);
        // A project with no time: the rows go and the note takes their place.
        view.log().setFilter(quiet);
        auto* empty = shown<StyledLabel>(view, u"timeLogEmpty"_s);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), u"Nothing logged this week."_s);
        StyledLabel* total = shown<StyledLabel>(view, u"timeLogTotal"_s);
        EXPECT_EQ(total->text(), u"00:00:00"_s);
        EXPECT_TRUE(waitUntil([&] {
            return total->mapTo(&view, QPoint()).y() < 40 * scale &&
                   empty->mapTo(&view, QPoint(0, empty->height())).y() < view.height() / 2;
        })) << "at text scale " << scale;
        // Where a row's text would begin, not in the middle of the room.
        EXPECT_EQ(empty->mapTo(&view, QPoint()).x(), 20);
    }
}

// The project filter's text grows with the text scale, also when the scale
// changes on a log already shown.
TEST_F(TimeLogViewTest, TheProjectFiltersTextFollowsTheTextScale)
{
    addEntry(kiln, {{berlin(2026, 3, 5, 6), berlin(2026, 3, 5, 7)}});
    QWidget window;
    auto& view = *new TimeLogView(*keeper);
    (new QVBoxLayout(&window))->addWidget(&view);
    LookScope::set(&window, Look{Palette::lightTavrin(), Theme::light, 1.0});
    window.resize(760, 560);
    window.show();
    auto* filter = shown<QComboBox>(view, u"timeLogFilter"_s);
    ASSERT_NE(filter, nullptr);
    const int small = QFontInfo(filter->font()).pixelSize();
    LookScope::set(&window, Look{Palette::lightTavrin(), Theme::light, 1.6});
    EXPECT_GE(QFontInfo(filter->font()).pixelSize(), small * 3 / 2);
}

// A running entry's day counts on with the clock, as its row does, without
// the log being built again.
TEST_F(TimeLogViewTest, ADaysTotalFollowsTheRunningClock)
{
    addEntry(kiln, {{berlin(2026, 3, 5, 6), berlin(2026, 3, 5, 7)}});
    keeper->start(*kiln);
    TimeLogView view(*keeper);
    view.resize(760, 560);
    view.show();
    const QPointer<TimeLogDayHeader> day = shown<TimeLogDayHeader>(view, u"timeLogDayHeader"_s);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->total(), u"01:00:00"_s);
    advance(90);
    tick();
    EXPECT_EQ(shown<StyledLabel>(view, u"timeLogTotal"_s)->text(), u"01:01:30"_s);
    ASSERT_TRUE(day && day->isVisible()) << "the same head, not one of a new build";
    EXPECT_EQ(day->total(), u"01:01:30"_s);
}

// The log shows the period around the clock's time when it is shown, though
// the clock last took the time the day before, and moves on with the clock.
TEST_F(TimeLogViewTest, TheListFollowsTheClocksTimeFromShowingOn)
{
    const auto hour = [this](const QDateTime& start, const QString& note) {
        return addEntry(kiln, {{start, start.addSecs(3600)}}, note);
    };
    hour(berlin(2026, 3, 4, 9), u"yesterday"_s);
    TimeEntry* today = hour(berlin(2026, 3, 5, 9), u"today"_s);
    TimeEntry* tomorrow = hour(berlin(2026, 3, 6, 5), u"tomorrow"_s);
    keeper->setNow(berlin(2026, 3, 4, 12));
    // The saves have been announced: no later change of the store builds the log again.
    QCoreApplication::processEvents();

    TimeLogView view(*keeper);
    view.log().setRange(LogRange::today);
    view.resize(760, 560);
    view.show();
    // The rows on screen once the layout has shown them.
    const auto rowsBecome = [&view](const QList<TimeEntry*>& expected) {
        return waitUntil([&] {
            QList<TimeEntry*> entries;
            for (TimeLogRow* row : view.findChildren<TimeLogRow*>(u"timeLogRow"_s))
                if (row->isVisible())
                    entries.append(&row->entry());
            return entries == expected;
        });
    };
    EXPECT_TRUE(rowsBecome({today}));

    keeper->setNow(berlin(2026, 3, 6, 5));
    EXPECT_TRUE(rowsBecome({tomorrow}));
    EXPECT_EQ(shown<StyledLabel>(view, u"timeLogTotal"_s)->text(), u"01:00:00"_s);
}

} // namespace
