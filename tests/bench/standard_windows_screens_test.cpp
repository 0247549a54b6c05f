#include "bench_fixture.h"
#include "bench_screens.h"

#include "app/tavrin_scene_root.h"
#include "ui/calendar_field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The standard windows a bench window opens over itself, a menu, a tooltip and
// a date field's calendar, in the app's look, under screens/bench: they take
// the look from the application rather than from the window.
class StandardWindowsScreensTest : public BenchFixture {
protected:
    void SetUp() override
    {
        window.setCentralWidget(new QWidget);
        auto* column = new QVBoxLayout(window.centralWidget());
        date = new QDateEdit(QDate(2026, 3, 5));
        CalendarField::install(*date);
        column->addWidget(date);
        new TavrinSceneRoot(window, wide);
        window.resize(480, 320);
        window.show();
    }

    QMainWindow window;
    QDateEdit* date = nullptr;
};

TEST_F(StandardWindowsScreensTest, MenuTooltipAndCalendar)
{
    QMenu* menu = window.menuBar()->addMenu(u"Edit"_s);
    menu->addAction(u"Undo Move to Building"_s)->setShortcut(QKeySequence::Undo);
    menu->addAction(u"Redo"_s)->setEnabled(false);
    menu->addSeparator();
    QAction* finished = menu->addAction(u"Show Finished Projects"_s);
    finished->setCheckable(true);
    finished->setChecked(true);
    menu->addMenu(u"Text Size"_s)->addAction(u"Bigger"_s);
    menu->popup(window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
    renderBenchScreens(*menu, wide, u"standard-menu"_s);
    menu->hide();

    QToolTip::showText(window.mapToGlobal(QPoint(40, 40)), u"What you are making, and what comes next"_s, &window);
    QWidget* tip = nullptr;
    ASSERT_TRUE(waitUntil([&tip] {
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->inherits("QTipLabel") && candidate->isVisible())
                tip = candidate;
        return tip != nullptr;
    }));
    renderBenchScreens(*tip, wide, u"standard-tooltip"_s);
    QToolTip::hideText();

    // F4 opens the calendar, as the field's arrow does.
    window.activateWindow();
    date->setFocus();
    ASSERT_TRUE(waitUntil([this] { return date->hasFocus(); }));
    QTest::keyClick(date, Qt::Key_F4);
    QWidget* calendar = date->calendarWidget()->window();
    ASSERT_TRUE(waitUntil([calendar] { return calendar->isVisible(); }));
    renderBenchScreens(*calendar, wide, u"standard-calendar"_s);
}

} // namespace
