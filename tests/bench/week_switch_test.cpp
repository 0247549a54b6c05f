#include "bench_fixture.h"

#include "bench/section_area.h"
#include "cloud/batch.h"
#include "cloud/pulled_apply.h"
#include "model/bench_save.h"
#include "model/planned_day.h"
#include "model/week.h"
#include "platform/calendar.h"
#include "platform/date_template_formatter.h"
#include "screenkit/board_text.h"
#include "tasks/column_head.h"
#include "tasks/day_column.h"
#include "tasks/plan_pool.h"
#include "tasks/week_card.h"
#include "tasks/week_card_list.h"
#include "tasks/week_pool_cache.h"
#include "tasks/week_view.h"

#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A window over a bench whose week the test leaves for the list and comes
// back to, as a person switching views does, with a change saved meanwhile.
class WeekSwitchTest : public RootViewFixture {
protected:
    // The week the window shows now, laid out.
    WeekView& shownWeek()
    {
        auto* week = qobject_cast<WeekView*>(view->sectionArea()->content());
        EXPECT_NE(week, nullptr);
        layOut();
        return *week;
    }

    static void layOut()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // The heads' counts, the cards' titles and the footer of a week.
    static QString described(const WeekView& week)
    {
        const auto column = [](const ColumnHead& head, const WeekCardList& list) {
            QStringList titles;
            for (const WeekCard* card : list.cards())
                titles.append(card->titleText());
            return head.countText() + u": "_s + titles.join(u", "_s);
        };
        QStringList columns{column(*week.pool()->head(), *week.pool()->list())};
        for (const DayColumn* day : week.days())
            columns.append(column(*day->head(), *day->list()));
        return columns.join(u" | "_s) + u" | "_s + week.countsLine()->text();
    }

    // The same week read afresh, by a view that keeps nothing of the store.
    QString readAfresh()
    {
        WeekPoolCache nothingKept(*context);
        WeekView fresh(*entry->state, *context, nothingKept, view.get());
        fresh.resize(shownWeek().size());
        fresh.show();
        layOut();
        return described(fresh);
    }

    PlannedDay* plan(ProjectTask* task, int day)
    {
        auto planned = ModelObject::make<PlannedDay>(week.days()[day], calendar, 1.0);
        planned->setTask(task);
        return context->insert(planned);
    }

    const Calendar calendar = Calendar::current();
    const Week week{QDateTime::currentDateTimeUtc(), calendar};
};

// Each change saved while the list shows is in the week shown next: whether
// the switch comes before the store has announced the change or after it,
// and when the week read the change while it waited to be saved.
TEST_F(WeekSwitchTest, AChangeSavedBetweenTwoSwitchesShowsInTheWeek)
{
    Project* shed = addProject(u"Kiln Shed"_s);
    ProjectTask* fire = addTask(shed, u"Fire"_s);
    ProjectTask* glaze = addTask(shed, u"Glaze"_s);
    ProjectTask* sweep = addTask(shed, u"Sweep"_s);
    PlannedDay* stacked = plan(addTask(shed, u"Stack"_s), 0);
    Project* annex = nullptr;
    ASSERT_TRUE(saveBench(*context));
    enum class Steps { saveSwitch, saveAnnounceSwitch, changeShowSaveSwitch };
    const struct {
        const char* change;
        Steps steps;
        std::function<void()> make;
    } changes[] = {
        {"a task moves to Done", Steps::changeShowSaveSwitch, [&] { fire->setColumn(TaskColumn::done); }},
        {"a task is planned", Steps::saveSwitch, [&] { plan(glaze, 2); }},
        {"a task is unplanned", Steps::saveAnnounceSwitch, [&] { context->remove(stacked); }},
        {"a project with a task is added", Steps::saveSwitch,
         [&] {
             annex = addProject(u"Annex"_s);
             addTask(annex, u"Paint"_s);
         }},
        {"a project is removed", Steps::saveAnnounceSwitch, [&] { context->remove(annex); }},
        {"a plan made on another computer arrives by sync", Steps::saveAnnounceSwitch,
         [&] {
             const CloudRows::PlannedDayRow row{.id = QUuid::createUuid(),
                                                .task_id = sweep->id(),
                                                .day = Week::dayKeyFormatter().format(week.days()[4]),
                                                .position = 1,
                                                .updated_at = QDateTime::currentDateTimeUtc()};
             CloudStore::apply({.plannedDays = {row}}, *context, QDateTime::currentDateTimeUtc());
         }},
    };
    showView(BenchView::week);
    for (const auto& [change, when, make] : changes) {
        SCOPED_TRACE(change);
        const QString before = described(shownWeek());
        showView(BenchView::list);
        make();
        ASSERT_TRUE(saveBench(*context));
        if (when == Steps::saveAnnounceSwitch) {
            ASSERT_TRUE(waitForPostedEvents());
        }
        showView(BenchView::week);
        const QString after = described(shownWeek());
        EXPECT_NE(after, before);
        EXPECT_EQ(after, readAfresh());
    }
}

} // namespace
