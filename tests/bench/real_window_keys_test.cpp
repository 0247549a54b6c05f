// The planning flow with the keyboard alone in the real window, without one
// pointer event: a project is made and found, a task added, edited on its card
// and in its modal, timed from the card's menu, planned on a day from its
// card in the week's pool, and the time log opened from the View menu; the
// store holds each step. Where the keyboard must land is found as a person
// finds it, by pressing Tab until the kit's ring shows around the control,
// whose place is measured on a twin.

#include "real_window.h"

#include "model/project_task.h"
#include "tasks/day_column.h"
#include "tasks/plan_pool.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_card.h"
#include "tasks/week_card.h"
#include "tasks/week_card_list.h"
#include "tasks/week_view.h"

using namespace Qt::StringLiterals;

namespace {

class RealWindowKeys : public RealWindow {
protected:
    bool key(const QString& keys) const { return xdotool({u"key"_s, u"--window"_s, m_window, keys}).has_value(); }
    bool type(const QString& text) const { return xdotool({u"type"_s, u"--window"_s, m_window, text}).has_value(); }
    QString count(const QString& query) const
    {
        return QString::fromUtf8(store(query).value_or(QByteArray()).trimmed());
    }
    bool counts(const QString& query, const QString& wanted) const
    {
        return waitUntil([&] { return count(query) == wanted; });
    }

    // Presses Tab until the ring shows around `area`: the band along its top
    // edge, where the ring stands, changes from how it looked with the
    // keyboard elsewhere. The band reaches a few pixels either side of the
    // edge, as the twin may set the control a few pixels off (a modal centred
    // on a body a line taller or shorter). How the band looks with the
    // ring is kept: where the keyboard came back to a control by itself (a
    // card made again hands it on), no Tab is pressed, since one would take
    // it away again.
    bool tabUntilRingOn(const QRect& area, int limit = 60)
    {
        const QRect band(area.left() + 10, area.top() - 8, area.width() - 40, 14);
        QImage now = stillScreen().copy(band);
        const auto known = std::ranges::find(m_rings, band, &Ring::band);
        if (known != m_rings.end() && known->look == now)
            return true;
        const QImage without = now;
        for (int step = 0; step < limit; ++step) {
            if (!key(u"Tab"_s))
                return false;
            now = stillScreen().copy(band);
            if (now != without) {
                if (known != m_rings.end())
                    known->look = now;
                else
                    m_rings.append({band, now});
                return true;
            }
        }
        return false;
    }

    // Presses `keys`, then waits until the screen shows what they did.
    bool pressAndSettle(const QString& keys) const
    {
        const QImage before = stillScreen();
        return key(keys) && waitUntil([&] { return screen() != before; }) && !stillScreen().isNull();
    }

private:
    struct Ring {
        QRect band;
        QImage look;
    };
    QList<Ring> m_rings;
};

TEST_F(RealWindowKeys, APlanningFlowWithTheKeyboardAlone)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, m_window}));

    // Where the controls stand: the task's card on the project's page, the
    // Edit of its modal, the view toggle of the board and the task's card in
    // the week's pool.
    TwinWindow twin;
    const auto areaOf = [&twin](const QWidget* widget) {
        return QRect(widget->mapTo(&twin.root(), QPoint(0, 0)), widget->size());
    };
    Project* twinProject = twin.context().insert(ModelObject::make<Project>(
        u"Oak stool"_s, nullptr, Stage::idea, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    auto twinTask = ModelObject::make<ProjectTask>(u"Sand the rim"_s, QString(), TaskColumn::todo, Priority::medium,
                                                   NextKind::doIt, std::nullopt, QDateTime::currentDateTimeUtc(), 1.0);
    twinTask->setProject(twinProject);
    twin.state().place().setOpenProjectID(twinProject->id());
    twin.header();
    // The page's board lays its cards out a moment after it shows.
    TaskCard* twinCard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (TaskBoard* board : twin.root().findChildren<TaskBoard*>())
            if (board->isVisible() && !board->columns().first()->cards().isEmpty())
                twinCard = board->columns().first()->cards().first();
        return twinCard && twinCard->isVisible() && twinCard->width() > 150;
    }));
    const QRect cardArea = areaOf(twinCard);
    twin.state().modals().setTaskModalID(twinTask->id());
    twin.header();
    auto* twinEdit = twin.root().findChild<QWidget*>(u"editTask"_s);
    ASSERT_TRUE(waitUntil([&] { return twinEdit && twinEdit->isVisible() && twinEdit->width() > 0; }));
    const QRect editArea = areaOf(twinEdit);
    twin.state().closeModals();
    twin.state().place().setOpenProjectID(std::nullopt);
    const QRect toggleArea = areaOf(twin.header().viewToggle());
    twin.state().place().setBenchView(BenchView::week);
    twin.header();
    auto* week = twin.root().findChild<WeekView*>();
    ASSERT_NE(week, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !week->pool()->list()->cards().isEmpty(); }));
    const QRect poolArea = areaOf(week->pool()->list()->cards().first());
    const QDateTime thursday = week->days()[3]->day();

    // A new project, then found by the search: Tab goes from the field past
    // its close button to the one card it finds, and Return opens it.
    const QString oak = u"select count(*) from Project where name = 'Oak stool'"_s;
    ASSERT_NO_FATAL_FAILURE(typeIntoWhatOpens(u"ctrl+shift+n"_s, u"Oak stool"_s));
    ASSERT_TRUE(counts(oak, u"1"_s)) << "the typed project was not saved";
    const QString project = count(u"select id from Project where name = 'Oak stool'"_s);
    ASSERT_TRUE(pressAndSettle(u"ctrl+f"_s));
    ASSERT_TRUE(type(u"Oak stool"_s));
    ASSERT_FALSE(stillScreen().isNull());
    ASSERT_TRUE(key(u"Tab"_s) && key(u"Tab"_s) && key(u"Return"_s));
    ASSERT_TRUE(settles(u"openProjectID"_s, project.toUpper())) << "Return on the card did not open the project";

    // A task, added on the page, then edited on its card.
    const QString tasks = u"select count(*) from ProjectTask where title = 'Sand the rim'"_s;
    ASSERT_NO_FATAL_FAILURE(typeIntoWhatOpens(u"ctrl+n"_s, u"Sand the rim"_s));
    ASSERT_TRUE(counts(tasks, u"1"_s)) << "the typed task was not added";
    ASSERT_TRUE(tabUntilRingOn(cardArea)) << "Tab never reached the task's card";
    // The card's pencil is the next stop; it opens the card's own editor.
    ASSERT_TRUE(key(u"Tab"_s));
    ASSERT_TRUE(pressAndSettle(u"Return"_s));
    ASSERT_TRUE(key(u"ctrl+a"_s) && type(u"Sand the rim twice"_s) && key(u"Return"_s));
    const QString twice = u"select count(*) from ProjectTask where title = 'Sand the rim twice'"_s;
    ASSERT_TRUE(counts(twice, u"1"_s)) << "the edit on the card was not saved";

    // Then in its modal: Return on the card opens it to read, Tab finds its
    // Edit, and the form's title saves with Return.
    ASSERT_TRUE(tabUntilRingOn(cardArea)) << "Tab never came back to the task's card";
    ASSERT_TRUE(pressAndSettle(u"Return"_s));
    ASSERT_TRUE(tabUntilRingOn(editArea)) << "Tab never reached the modal's Edit";
    ASSERT_TRUE(pressAndSettle(u"Return"_s));
    ASSERT_TRUE(key(u"ctrl+a"_s) && type(u"Sand the rim thrice"_s) && key(u"Return"_s));
    const QString thrice = u"select count(*) from ProjectTask where title = 'Sand the rim thrice'"_s;
    ASSERT_TRUE(counts(thrice, u"1"_s)) << "the edit in the modal was not saved";

    // The clock, started and stopped from the card's menu, whose second item
    // is either. A run this short leaves no entry behind once stopped.
    const QString running = u"select count(*) from TimeSession s join TimeEntry e on s.entry = e.rowid "
                            "where s.\"end\" is null and e.projectName = 'Oak stool'"_s;
    for (const QString& wanted : {u"1"_s, u"0"_s}) {
        ASSERT_TRUE(tabUntilRingOn(cardArea)) << "Tab never came back to the task's card";
        ASSERT_TRUE(pressAndSettle(u"Menu"_s));
        ASSERT_TRUE(key(u"Down"_s) && key(u"Down"_s) && key(u"Return"_s));
        ASSERT_TRUE(counts(running, wanted)) << "the clock did not " << (wanted == u"1"_s ? "start" : "stop");
    }

    // Back to the board, the week chosen on its view toggle, and the task,
    // found in the pool with the search, planned on Thursday from its
    // card's menu.
    ASSERT_TRUE(pressAndSettle(u"ctrl+bracketleft"_s));
    ASSERT_TRUE(tabUntilRingOn(toggleArea)) << "Tab never reached the view toggle";
    ASSERT_TRUE(key(u"Right"_s) && key(u"Right"_s) && key(u"space"_s));
    ASSERT_TRUE(settles(u"benchView"_s, u"week"_s)) << "the view toggle did not show the week";
    ASSERT_TRUE(pressAndSettle(u"ctrl+f"_s));
    ASSERT_TRUE(key(u"ctrl+a"_s) && type(u"Sand the rim"_s));
    ASSERT_TRUE(tabUntilRingOn(poolArea)) << "Tab never reached the pool's card";
    ASSERT_TRUE(pressAndSettle(u"Menu"_s));
    // Open Task, Mark Done, then Plan On, whose days start at the week's first.
    ASSERT_TRUE(key(u"Down"_s) && key(u"Down"_s) && key(u"Down"_s) && key(u"Right"_s));
    ASSERT_TRUE(key(u"Down"_s) && key(u"Down"_s) && key(u"Down"_s) && key(u"Return"_s));
    const QString planned = u"select p.day from PlannedDay p join ProjectTask t on p.task = t.rowid "
                            "where t.title = 'Sand the rim thrice'"_s;
    ASSERT_TRUE(counts(planned, QString::number(thursday.toMSecsSinceEpoch()))) << "the task was not planned";

    // The time log, from the View menu of the menu bar.
    ASSERT_TRUE(pressAndSettle(u"alt+v"_s));
    // Its last item is the tray's clock, the one above it the log.
    ASSERT_TRUE(key(u"Up"_s) && key(u"Up"_s) && key(u"Return"_s));
    ASSERT_FALSE(awaitWindow(u"Time"_s).isEmpty()) << "the time log did not open";
}

} // namespace
