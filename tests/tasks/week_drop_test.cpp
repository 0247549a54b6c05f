/*
 * Runs a table of drops against one fixed week and compares the plans, written out as a single
 * line of text, before and after. A row is turned into a drag payload, dropped on a day or on the
 * pool, and judged by the returned flag, the resulting plans, the absence of unsaved changes and
 * the cleared drag state. A separate test covers a payload whose task has been removed.
 */
#include "week_fixture.h"

#include "model/bench_actions.h"
#include "tasks/week_drag.h"
#include "tasks/week_drop.h"

#include <QMimeData>

namespace {

// Where a row drops: on a day of this week (offset from Monday), maybe onto
// one of its cards, or on the pool.
struct DropRow {
    const char* name;
    const char* task;        // the dragged task's title; "" for a text that is no payload
    std::optional<int> from; // the day its card leaves; none from the pool
    std::optional<int> onto; // the target day; none for the pool
    const char* before;      // the card dropped on, "" for the column
    // Plain moves the card, while copy keeps the plans it already has on other days.
    WeekDrop::Keys keys;
    // The value the drop function must return; false goes with plans that stay as they were.
    bool taken;
    const char* after; // every plan from last Monday to Sunday afterwards
};

// GoogleTest finds this overload by argument lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const DropRow& row, std::ostream* out)
{
    *out << row.name;
}

// The plans SetUp makes, and the expected result of every refused row. Offset -5 is Wednesday of
// last week; fresh is absent because it has no plan.
constexpr const char* unchanged = "-5:pooled 0:mover 2:first,second 4:mover";

// In OntoAMiddleCard, mover leaves day 0 and lands between first and second on day 2, while its
// plan on day 4 stays, since only the day it was dragged from is given up. A card dragged from the
// pool has no such day, so a plain drop removes its other plans: pooled loses -5.
const DropRow dropRows[] = {
    {"MoveToAnotherDay", "mover", 0, 2, "", WeekDrop::Keys::plain, true, "-5:pooled 2:first,second,mover 4:mover"},
    {"CtrlCopiesToAnotherDay", "mover", 0, 2, "", WeekDrop::Keys::copy, true,
     "-5:pooled 0:mover 2:first,second,mover 4:mover"},
    {"OntoAMiddleCard", "mover", 0, 2, "second", WeekDrop::Keys::plain, true, "-5:pooled 2:first,mover,second 4:mover"},
    {"OntoTheFirstCard", "mover", 0, 2, "first", WeekDrop::Keys::plain, true, "-5:pooled 2:mover,first,second 4:mover"},
    {"PoolCardLeavesNoOtherDay", "pooled", std::nullopt, 2, "", WeekDrop::Keys::plain, true,
     "0:mover 2:first,second,pooled 4:mover"},
    {"CtrlKeepsAPoolCardsOtherDays", "pooled", std::nullopt, 2, "", WeekDrop::Keys::copy, true,
     "-5:pooled 0:mover 2:first,second,pooled 4:mover"},
    {"NeverPlannedOntoACard", "fresh", std::nullopt, 0, "mover", WeekDrop::Keys::plain, true,
     "-5:pooled 0:fresh,mover 2:first,second 4:mover"},
    {"OntoItsOwnCard", "first", 2, 2, "first", WeekDrop::Keys::plain, false, unchanged},
    {"OntoItsOwnColumnGoesToTheEnd", "first", 2, 2, "", WeekDrop::Keys::plain, true,
     "-5:pooled 0:mover 2:second,first 4:mover"},
    {"WhereItAlreadyIs", "second", 2, 2, "", WeekDrop::Keys::plain, false, unchanged},
    {"DayCardOntoThePoolLeavesOnlyThatDay", "mover", 0, std::nullopt, "", WeekDrop::Keys::plain, true,
     "-5:pooled 2:first,second 4:mover"},
    {"PoolCardOntoThePoolLeavesEveryDay", "pooled", std::nullopt, std::nullopt, "", WeekDrop::Keys::plain, true,
     "0:mover 2:first,second 4:mover"},
    {"UnplannedOntoThePool", "fresh", std::nullopt, std::nullopt, "", WeekDrop::Keys::plain, false, unchanged},
    {"DayCardOntoThePoolFromADayItIsNotOn", "first", 3, std::nullopt, "", WeekDrop::Keys::plain, false, unchanged},
    {"NoPayloadOntoADay", "", std::nullopt, 2, "", WeekDrop::Keys::plain, false, unchanged},
    {"NoPayloadOntoThePool", "", std::nullopt, std::nullopt, "", WeekDrop::Keys::plain, false, unchanged},
};

class WeekDropTest : public WeekFixture, public testing::WithParamInterface<DropRow> {
protected:
    void SetUp() override
    {
        WeekFixture::SetUp();
        Project* lathe = makeProject(QStringLiteral("Lathe"));
        // Files each task under its title, so the rows can refer to tasks by name.
        const auto make = [&](const char* title) {
            ProjectTask* task = makeTask(lathe, QString::fromLatin1(title), TaskColumn::todo);
            tasks.insert(QString::fromLatin1(title), task);
            return task;
        };
        ProjectTask* mover = make("mover");
        plan(mover, day(0), 1);
        plan(mover, day(4), 1);
        // The last argument sets the order within a day: first gets 1 and second gets 2.
        plan(make("first"), day(2), 1);
        plan(make("second"), day(2), 2);
        plan(make("pooled"), day(-5), 1);
        make("fresh");
        // Saved here so that unsaved changes found after a drop can only come from the drop.
        ASSERT_TRUE(context->save());
    }

    // Every day from last Monday to this Sunday that has plans, as
    // "offset:titles" in day order.
    QString plans() const
    {
        QStringList out;
        // Covers offsets -7 to 6, two whole weeks. Days without plans are left out, so a removed
        // last plan makes its whole entry disappear.
        for (int offset = -7; offset < 7; ++offset) {
            const QList<ProjectTask*> planned = BenchActions::tasksPlanned(day(offset), *context, calendar);
            if (!planned.isEmpty())
                out.append(QStringLiteral("%1:%2").arg(offset).arg(titles(planned).join(QLatin1Char(','))));
        }
        return out.join(QLatin1Char(' '));
    }

    // Looking up a title that is not here gives a null pointer, which the test uses for drops on
    // the column.
    QHash<QString, ProjectTask*> tasks;
};

TEST_P(WeekDropTest, PlansTheTaskByWhereItCameFromAndWhereItLands)
{
    const DropRow& row = GetParam();
    // Stops at once if the starting plans differ, since the expected results assume them.
    ASSERT_EQ(plans(), QString::fromLatin1(unchanged));
    QMimeData mime;
    const QString title = QString::fromLatin1(row.task);
    if (title.isEmpty()) {
        mime.setText(QStringLiteral("a word from another program"));
    } else {
        // With no day the payload is the bare id, which marks a card dragged from the pool.
        const std::optional<QDateTime> from = row.from ? std::optional(day(*row.from)) : std::nullopt;
        mime.setText(WeekDrag::payload(*tasks.value(title), from));
    }
    // The drag state is filled with a random id and a fixed day that need not match the row, so a
    // drop that read them instead of the payload would give wrong plans. It also gives the checks
    // at the end something to see cleared.
    state.drag().setDraggingTaskID(QUuid::createUuid());
    state.drag().setDraggingFromDay(day(0));
    state.drag().setIsOverPlanPool(true);
    state.drag().setOverPlannedDay(day(2));

    bool taken = false;
    if (row.onto) {
        // Reads the target day's tasks just before the drop, as the list handed over must match
        // the current plans.
        const QList<ProjectTask*> dayTasks = read().dayTasks(*row.onto);
        // An empty title finds nothing and gives null, meaning the column and not a card.
        ProjectTask* before = tasks.value(QString::fromLatin1(row.before));
        taken = WeekDrop::ontoDay(state, *context, day(*row.onto), before, dayTasks, mime, row.keys, calendar, now);
    } else {
        taken = WeekDrop::ontoPool(state, *context, mime, calendar, now);
    }

    EXPECT_EQ(taken, row.taken);
    EXPECT_EQ(plans(), QString::fromLatin1(row.after));
    EXPECT_FALSE(context->hasChanges()) << "a taken drop saves, a refused one changes nothing";
    // Drag state must be cleared after refused drops too, so these checks do not depend on the
    // row.
    EXPECT_EQ(state.drag().draggingTaskID(), std::nullopt);
    EXPECT_EQ(state.drag().draggingFromDay(), std::nullopt);
    EXPECT_EQ(state.drag().overPlannedDay(), std::nullopt);
    EXPECT_FALSE(state.drag().isOverPlanPool());
}

// Row names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Drops, WeekDropTest, testing::ValuesIn(dropRows),
                         [](const testing::TestParamInfo<DropRow>& info) { return std::string(info.param.name); });

TEST_F(WeekFixture, ADropNamingADeletedTaskIsRefused)
{
    ProjectTask* gone = makeTask(makeProject(QStringLiteral("Lathe")), QStringLiteral("gone"), TaskColumn::todo);
    ASSERT_TRUE(context->save());
    QMimeData mime;
    // The payload is written while the task still exists; after the removal below only its id
    // survives, in this text.
    mime.setText(WeekDrag::payload(*gone));
    context->remove(gone);
    EXPECT_FALSE(WeekDrop::ontoDay(state, *context, day(1), nullptr, {}, mime, WeekDrop::Keys::plain, calendar, now));
    // Day 1 must still be empty, so the refusal has not left a plan behind.
    EXPECT_EQ(read().dayTasks(1), QList<ProjectTask*>{});
}

} // namespace
