/*
 * Puts each of the clock's screens into a chosen state and saves pictures of it. Every test starts
 * from the same seeded projects, logged entries and running clock, places its view inside one
 * shared host widget and passes it to the render helper, which sets the look on the host and grabs
 * the view. No pixels are compared: a test fails when its data or state is not as needed or a
 * picture cannot be saved.
 */
#include "time/clock_fixture.h"

#include "model/demo_bench.h"
#include "time/time_log.h"
#include "timescreens/menu_bar_clock.h"
#include "timescreens/time_entry_sheet_view.h"
#include "timescreens/time_log_view.h"
#include "timescreens/time_panel.h"
#include "ui/look_scope.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace Qt::StringLiterals;

// Renders the clock's screens from the demo bench with a few days of logged
// time, in both themes and at both ends of the text scale, under
// screens/week-time beside the test executable, for a person to look at.
class TimeScreensTest : public ClockTest {
protected:
    // Parent of the views, which it deletes with itself. As a member of the derived class it goes
    // before the fixture's keeper, so no view outlives the keeper it reads.
    QWidget host;
    QString folder = QCoreApplication::applicationDirPath() + u"/screens/week-time"_s;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        auto categories = SeedData::categoriesByName(*context);
        ASSERT_TRUE(categories);
        ASSERT_TRUE(SeedData::seedIfNeeded(*context, *defaults, *categories, clock));
        keeper->save();
        QList<Project*> projects = context->fetch<Project>().value();
        projects.removeIf([](const Project* project) { return project->stage() == Stage::done; });
        // The entries below use the first three projects that are not done. A failed check in
        // SetUp also skips the test body.
        ASSERT_GE(projects.size(), 3);
        const QDateTime today = berlin(2026, 3, 5, 8, 30);
        // Logs 90 minutes today from 8:30, then 45 and 30 minutes the day before, from 8:30 and
        // 10:30, and 20 minutes two days back. One entry has no note, so that kind of row is drawn
        // too.
        addEntry(projects[0], {{today, today.addSecs(5400)}}, u"Glaze tests for the north kiln"_s);
        addEntry(projects[1], {{today.addSecs(-86400), today.addSecs(-86400 + 2700)}});
        addEntry(projects[1], {{today.addSecs(-86400 + 7200), today.addSecs(-86400 + 9000)}},
                 u"Warp threads, second pass"_s);
        addEntry(projects[2], {{today.addSecs(-2 * 86400), today.addSecs(-2 * 86400 + 1200)}}, u"Call with the mill"_s);
        keeper->start(*projects[0]);
        advance(1500);
        keeper->setNow(clock);
        host.resize(760, 560);
        host.show();
    }

    void renderEveryLook(QWidget& widget, const QString& name)
    {
        for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
            for (double scale : {1.0, 1.6}) {
                LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, scale});
                // Laying out one widget can post a layout request to its parent, so several rounds
                // are run to let a new text scale work its way up through nested layouts.
                for (int i = 0; i < 4; ++i) {
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                }
                // Only ever grows the widget: room gained at scale 1.6 in the dark theme is kept
                // for the light pictures at 1.0.
                widget.resize(widget.size().expandedTo(widget.minimumSizeHint()).expandedTo(widget.sizeHint()));
                QCoreApplication::processEvents();
                // Gives names such as time-log-dark-1.0.png; the fixed single decimal keeps "1.0"
                // from becoming "1".
                const QString file = u"%1/%2-%3-%4.png"_s.arg(folder, name, QLatin1StringView(themeName),
                                                              QString::number(scale, 'f', 1));
                ASSERT_TRUE(widget.grab().toImage().save(file)) << file.toStdString();
            }
        }
    }

    TimeLogView* openLog()
    {
        auto* view = new TimeLogView(*keeper, &host);
        view->resize(host.size());
        // A child added to a parent already on screen stays hidden until it is shown itself.
        view->show();
        return view;
    }
};

TEST_F(TimeScreensTest, RendersTheTimeLogWithItsDays)
{
    TimeLogView* view = openLog();
    const QList<TimeEntry*> shown = view->log().shownEntries();
    ASSERT_GE(shown.size(), 3);
    view->log().toggleSelection(*shown[1]);
    view->log().toggleSelection(*shown[2]);
    renderEveryLook(*view, u"time-log"_s);
}

TEST_F(TimeScreensTest, RendersTheEmptyTimeLog)
{
    TimeLogView* view = openLog();
    view->log().setFilter(addProject(u"Quiet"_s)->id());
    renderEveryLook(*view, u"time-log-empty"_s);
}

TEST_F(TimeScreensTest, RendersTheMergeChooser)
{
    TimeLogView* view = openLog();
    // Read while the clock runs, because the project is reached through the running session.
    Project* project = keeper->runningSession()->entry()->project();
    keeper->stopAndSave();
    addEntry(project, {{berlin(2026, 3, 5, 6), berlin(2026, 3, 5, 7)}},
             u"Kiln log, the long version of what went on"_s);
    // Picks the project's entries of a single work day, which starts at 5:00: those begun at 6:00
    // and at 8:30 on 5 March both count to it.
    for (TimeEntry* entry : view->log().shownEntries())
        if (entry->project() == project &&
            TimeKeeper::workDayStart(entry->startedAt(), calendar) == berlin(2026, 3, 5, 5))
            view->log().toggleSelection(*entry);
    view->log().combine();
    ASSERT_EQ(view->log().noteChoices().size(), 2);
    renderEveryLook(*view, u"time-log-merge"_s);
}

TEST_F(TimeScreensTest, RendersTheEntrySheet)
{
    TimeLogView* view = openLog();
    view->log().openEdit(*keeper->runningSession()->entry());
    renderEveryLook(*view, u"time-entry-sheet"_s);
    view->log().closeSheet();
    view->log().openAdd();
    QCoreApplication::processEvents();
    QLineEdit* total = nullptr;
    // The edit sheet's view may still be among the host's children, so the sheet that is not
    // editing is the one just opened for adding.
    for (TimeEntrySheetView* sheet : host.findChildren<TimeEntrySheetView*>())
        if (!sheet->sheet().isEditing())
            total = sheet->findChild<QLineEdit*>(u"timeEntryTotal"_s);
    ASSERT_NE(total, nullptr);
    total->setText(u"abc"_s);
    // Setting the text in code does not emit textEdited, so it is sent by hand for the sheet to
    // take in "abc", which is no time.
    Q_EMIT total->textEdited(total->text());
    renderEveryLook(*view, u"time-entry-sheet-refused"_s);
}

TEST_F(TimeScreensTest, RendersTheClockPanel)
{
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TimePanel(*keeper, {}, &frame);
    layout->addWidget(panel);
    // The look is set on the host, so the frame must be inside it to follow. Changing the parent
    // hides a widget, hence the show afterwards.
    frame.setParent(&host);
    frame.show();
    renderEveryLook(frame, u"clock-panel"_s);
    // Paused, the entry, TODAY and the rows give their times in one format.
    keeper->stop(clock);
    // The same panel is drawn again; the event rounds in the helper let it take in the stop before
    // the grab.
    renderEveryLook(frame, u"clock-panel-paused"_s);
}

} // namespace
