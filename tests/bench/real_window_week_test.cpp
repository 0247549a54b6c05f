// The week plan of the real window: a card of the pool is dragged onto a day
// with the pointer, and the store holds the task's plan on that day afterwards.

#include "real_window.h"

#include "tasks/day_column.h"
#include "tasks/plan_pool.h"
#include "tasks/week_card_list.h"
#include "tasks/week_view.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(RealWindow, AWeekPlanCardDraggedOntoADayIsPlannedThere)
{
    ASSERT_NO_FATAL_FAILURE(launch());

    TwinWindow twin;
    const QPoint week = twin.segment(twin.header().viewToggle(), 2);
    twin.state().place().setBenchView(BenchView::week);
    twin.root().rootView().refresh();
    QCoreApplication::processEvents();
    auto* view = twin.root().findChild<WeekView*>();
    ASSERT_NE(view, nullptr);
    // The first card of the pool stands at the top of its list.
    WeekCardList* pool = view->pool()->list();
    const QPoint card = pool->mapTo(&twin.root(), QPoint(pool->width() / 2, 24));
    DayColumn* thursday = view->days()[3];
    const QPoint day = thursday->list()->mapTo(&twin.root(), thursday->list()->rect().center());

    ASSERT_EQ(store(u"select count(*) from PlannedDay"_s)->trimmed(), "0");
    click(week);
    ASSERT_TRUE(settles(u"benchView"_s, u"week"_s));
    ASSERT_FALSE(stillScreen().isNull());
    drag(card, day);

    ASSERT_TRUE(waitUntil([&] { return store(u"select count(*) from PlannedDay"_s)->trimmed() == "1"; }))
        << "the drop planned nothing";
    const auto planned = store(u"select day from PlannedDay"_s);
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->trimmed(), QByteArray::number(thursday->day().toMSecsSinceEpoch()));
}

} // namespace
