// The planning flow with the keyboard alone in the real window, without one
// pointer event: a project is made and found, a task added, edited on its card
// and timed from the card's menu; the store holds each step. Where
// the keyboard must land is found as a person finds it, by pressing Tab until
// the kit's ring shows around the control, whose place is measured on a twin.

#include "real_window.h"

#include "model/project_task.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_card.h"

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
    // keyboard elsewhere. The band is a few pixels deep, as the twin's fonts
    // may set the control a pixel or two off.
    bool tabUntilRingOn(const QRect& area, int limit = 60) const
    {
        const QRect band(area.left() + 10, area.top() - 8, area.width() - 40, 10);
        const QImage without = stillScreen().copy(band);
        for (int step = 0; step < limit; ++step) {
            if (!key(u"Tab"_s))
                return false;
            if (stillScreen().copy(band) != without)
                return true;
        }
        return false;
    }

    // Presses `keys`, then waits until the screen shows what they did.
    bool pressAndSettle(const QString& keys) const
    {
        const QImage before = stillScreen();
        return key(keys) && waitUntil([&] { return screen() != before; }) && !stillScreen().isNull();
    }
};

TEST_F(RealWindowKeys, APlanningFlowWithTheKeyboardAlone)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(xdotool({u"windowfocus"_s, u"--sync"_s, m_window}));

    // Where the task's card stands on the project's page.
    TwinWindow twin;
    Project* twinProject = twin.context().insert(ModelObject::make<Project>(
        u"Oak stool"_s, nullptr, Stage::idea, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    auto twinTask = ModelObject::make<ProjectTask>(u"Sand the rim"_s, QString(), TaskColumn::todo, Priority::medium,
                                                   NextKind::doIt, std::nullopt, QDateTime::currentDateTimeUtc(), 1.0);
    twinTask->setProject(twinProject);
    twin.state().setOpenProjectID(twinProject->id());
    twin.header();
    // The page's board lays its cards out a moment after it shows.
    TaskCard* twinCard = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (TaskBoard* board : twin.root().findChildren<TaskBoard*>())
            if (board->isVisible() && !board->columns().first()->cards().isEmpty())
                twinCard = board->columns().first()->cards().first();
        return twinCard && twinCard->isVisible() && twinCard->width() > 150;
    }));
    const QRect cardArea(twinCard->mapTo(&twin.root(), QPoint(0, 0)), twinCard->size());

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
    const QString edited = u"select count(*) from ProjectTask where title = 'Sand the rim twice'"_s;
    ASSERT_TRUE(counts(edited, u"1"_s)) << "the edit was not saved";

    // The clock, started from the card's menu.
    const QString running = u"select count(*) from TimeSession s join TimeEntry e on s.entry = e.rowid "
                            "where s.\"end\" is null and e.projectName = 'Oak stool'"_s;
    ASSERT_TRUE(tabUntilRingOn(cardArea)) << "Tab never came back to the task's card";
    ASSERT_TRUE(pressAndSettle(u"Menu"_s));
    ASSERT_TRUE(key(u"Down"_s) && key(u"Down"_s) && key(u"Return"_s));
    ASSERT_TRUE(counts(running, u"1"_s)) << "the clock did not start";
}

} // namespace
