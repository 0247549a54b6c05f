/*
 * Seeds tasks and day plans in a store, opens a WeekView over them and drives it with drops,
 * clicks, typed text and look changes. Expectations read both sides: what the widgets show, and
 * what the shared app state and the store hold afterwards. Cards are made again when their data
 * changes, so a test settles after each step and then looks its cards up anew instead of keeping
 * pointers. One test skips the view and paints single cards directly, comparing the images.
 */
#include "project/project_screen_fixture.h"

#include "model/planned_day.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/stored_sync_marks.h"
#include "model/week.h"
#include "platform/date_template_formatter.h"
#include "platform/defaults_keys.h"
#include "screenkit/board_text.h"
#include "support/wait_until.h"
#include "tasks/agent_work_list.h"
#include "tasks/column_head.h"
#include "tasks/day_column.h"
#include "tasks/plan_pool.h"
#include "tasks/week_card.h"
#include "tasks/week_card_list.h"
#include "tasks/week_drag.h"
#include "tasks/week_glyph_button.h"
#include "tasks/week_pool_cache.h"
#include "tasks/week_view.h"
#include "ui/category_hue_choice.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// The week plan's real widgets on a store in memory, in the user's calendar,
// shown in a window-sized host.
class WeekViewTest : public ProjectScreenTest {
protected:
    // The base set-up comes first, because the project is made with what it prepares. The host is
    // shown here so that a view opened later is really laid out and painted inside it.
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        lathe = makeProject(QStringLiteral("Lathe"));
        host.show();
    }

    // Builds the view at the host's present size, so a test that wants another window size resizes
    // the host before calling this. The reference stays good until the next call, which replaces
    // the view.
    WeekView& open()
    {
        view = std::make_unique<WeekView>(state, *context, stored, &host);
        view->resize(host.size());
        view->show();
        settle();
        return *view;
    }

    // Brings the widgets to rest after a change. One round can post work for the next, such as a
    // rebuild that deletes old cards and asks for a new layout, hence several rounds.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            // processEvents() does not deliver deferred deletes when no event loop is running, so
            // they are sent by hand. Without this, replaced cards would stay alive and a QPointer
            // to one would never turn null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    }

    // Makes the task in the shared project, unplanned; only a call to plan() gives it a day.
    ProjectTask* task(const QString& title, TaskColumn column = TaskColumn::todo)
    {
        return makeTask(lathe, title, column);
    }

    // The day `offset` days after the first day of the current week.
    QDateTime day(int offset) const
    {
        const Calendar calendar = Calendar::current();
        const Week week(QDateTime::currentDateTimeUtc(), calendar);
        // Negative offsets reach back before the week. With a week that starts on Monday, 2 is
        // Wednesday, 4 is Friday and -4 is the Thursday of the week before.
        return calendar.adding(Calendar::Unit::days, offset, week.start()).value();
    }

    // Puts the task on one day; calling it again with another offset spreads the same task over
    // several days. The index sets the order within a day, lower first. Nothing is saved here, so
    // the context has changes until the test or an action saves it.
    PlannedDay* plan(ProjectTask* task, int offset, double index = 1)
    {
        auto planned = ModelObject::make<PlannedDay>(day(offset), Calendar::current(), index);
        planned->setTask(task);
        return context->insert(planned);
    }

    // Titles in the order the list holds its cards, so comparing the result checks order and
    // membership together.
    static QStringList titles(const WeekCardList& list)
    {
        QStringList out;
        for (const WeekCard* card : list.cards())
            out.append(card->titleText());
        return out;
    }

    // Gives the first card with that title, or null when there is none. The pointer is only good
    // until the list makes its cards again, so callers ask again after settling.
    WeekCard* card(const WeekCardList& list, const QString& title) const
    {
        for (WeekCard* card : list.cards())
            if (card->titleText() == title)
                return card;
        return nullptr;
    }

    // Drops `text` on `target` as a drag would, with the keys held; true when
    // the drop was taken.
    static bool drop(QWidget* target, const QString& text, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // The event keeps a bare pointer to the mime data, so the data is declared first and
        // outlives it. The drop point is in the target's own coordinates.
        QMimeData mime;
        mime.setText(text);
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, keys);
        // Cleared beforehand, so that a true result can only come from the target's own handler.
        // The call below goes through QObject because QWidget makes event() protected; it is
        // virtual, so the widget's override still runs.
        event.setAccepted(false);
        // Straight to the widget: the application passes on no drop while no
        // drag of its own is under way.
        static_cast<QObject*>(target)->event(&event);
        return event.isAccepted();
    }

    Project* lathe = nullptr;
    // Initialised while the fixture is constructed, before SetUp() runs, so the base class must
    // have its context ready by then.
    WeekPoolCache stored{*context};
    // Declared after the cache so that it is destroyed before it: the view was handed a reference
    // to the cache. It also goes before the base class's host, its parent widget.
    std::unique_ptr<WeekView> view;
};

// Follows one task from Monday to Wednesday, then as a copy onto Thursday, then off Thursday
// again. A payload names the day the card was dragged from, which tells the drop which plan to
// move or take away; a card from the pool has no such day.
TEST_F(WeekViewTest, DropsOnColumnsCardsAndThePoolPlanAndUnplanTheTask)
{
    ProjectTask* mover = task(QStringLiteral("mover"));
    plan(mover, 0);
    plan(task(QStringLiteral("first")), 2, 1);
    plan(task(QStringLiteral("second")), 2, 2);
    ProjectTask* waiting = task(QStringLiteral("waiting"));
    WeekView& week = open();
    // Reads the list afresh on each call, since every drop taken changes which cards there are.
    const auto columnTitles = [&](int i) { return titles(*week.days()[i]->list()); };
    const auto poolTitles = [&] { return titles(*week.pool()->list()); };

    // A plain drop on Wednesday's column moves the card there, after its last.
    EXPECT_TRUE(drop(week.days()[2], WeekDrag::payload(*mover, day(0))));
    settle();
    EXPECT_EQ(columnTitles(0), QStringList{});
    EXPECT_EQ(columnTitles(2), (QStringList{"first", "second", "mover"}));

    // Ctrl on a card copies it to Thursday, above that card.
    plan(task(QStringLiteral("thursday")), 3);
    // The new plan has to become a card before it can serve as the drop target below.
    settle();
    // The payload names day 2 because the first drop moved the plan there; day 0 no longer holds
    // it.
    EXPECT_TRUE(drop(card(*week.days()[3]->list(), QStringLiteral("thursday")), WeekDrag::payload(*mover, day(2)),
                     Qt::ControlModifier));
    settle();
    EXPECT_EQ(columnTitles(2), (QStringList{"first", "second", "mover"}));
    EXPECT_EQ(columnTitles(3), (QStringList{"mover", "thursday"}));
    // With a single other day the mark names that day, for instance +THU in English. With more it
    // is a count, as the card marks test shows. The formatter supplies the name, so the check
    // holds in other languages too.
    EXPECT_EQ(card(*week.days()[2]->list(), QStringLiteral("mover"))->otherDaysMark(),
              QLatin1Char('+') + Week::weekdayFormatter().format(day(3)).toUpper());

    // From the pool onto Monday: planned there.
    EXPECT_EQ(poolTitles(), QStringList{"waiting"});
    // No day in the payload: the card comes from the pool, so there is no earlier plan to move.
    EXPECT_TRUE(drop(week.days()[0], WeekDrag::payload(*waiting)));
    settle();
    EXPECT_EQ(columnTitles(0), QStringList{"waiting"});
    EXPECT_EQ(poolTitles(), QStringList{});
    EXPECT_EQ(week.pool()->list()->emptyText(), u"Nothing left to plan.");

    // Thursday's card back to the pool leaves Wednesday's plan.
    EXPECT_TRUE(drop(week.pool(), WeekDrag::payload(*mover, day(3))));
    settle();
    EXPECT_EQ(columnTitles(3), QStringList{"thursday"});
    EXPECT_EQ(columnTitles(2), (QStringList{"first", "second", "mover"}));
    // The task still has its plan on Wednesday, so losing Thursday does not make it unplanned and
    // the pool stays empty.
    EXPECT_EQ(poolTitles(), QStringList{});

    // Text that is no payload is refused, and the highlight goes all the same.
    state.drag().setDraggingTaskID(mover->id());
    // drop() sends nothing but the drop itself, so the state that a drag passing over the column
    // would leave is set by hand.
    state.drag().setOverPlannedDay(day(1));
    EXPECT_TRUE(week.days()[1]->isHighlighted());
    EXPECT_FALSE(drop(week.days()[1], QStringLiteral("a word")));
    EXPECT_FALSE(week.days()[1]->isHighlighted());
    EXPECT_EQ(state.drag().draggingTaskID(), std::nullopt);
    // The plans at the top were inserted without a save, so a context with no changes shows that
    // the drops saved their work.
    EXPECT_FALSE(context->hasChanges());
}

// The expected order is the left over task, then the one being done, then the rest with numbers
// compared as numbers: Task 2 stands before Task 10 although it was made later. The done task and
// the one planned this week stay out, which leaves the count of 4.
TEST_F(WeekViewTest, ThePoolShowsItsMembersInOrderAndSearchesThemInItsOwnField)
{
    task(QStringLiteral("Task 10"));
    task(QStringLiteral("Task 2"));
    task(QStringLiteral("doing"), TaskColumn::doing);
    task(QStringLiteral("done"), TaskColumn::done);
    // Four days before the week's start is in the past on whatever weekday the test runs, so this
    // plan is always a left over one.
    plan(task(QStringLiteral("left over")), -4);
    plan(task(QStringLiteral("planned")), 1);
    WeekView& week = open();
    PlanPool& pool = *week.pool();
    EXPECT_EQ(titles(*pool.list()), (QStringList{"left over", "doing", "Task 2", "Task 10"}));
    EXPECT_EQ(pool.head()->titleText(), u"UNPLANNED");
    EXPECT_EQ(pool.head()->countText(), u"4");
    EXPECT_TRUE(card(*pool.list(), QStringLiteral("left over"))->isLeftOver());
    EXPECT_EQ(week.countsLine()->text(),
              u"1 planned across the week · 3 waiting · 1 left over from before · Ctrl+drag to add a second day");

    // Typed in capitals against titles written "Task", so the match must ignore case, while the
    // query itself keeps the text as typed.
    QTest::keyClicks(pool.searchField(), QStringLiteral("TASK"));
    EXPECT_EQ(state.search().benchQuery(), u"TASK");
    settle();
    EXPECT_EQ(titles(*pool.list()), (QStringList{"Task 2", "Task 10"}));
    EXPECT_EQ(pool.searchField()->text(), u"TASK") << "the field stays while the pool follows it";
    EXPECT_TRUE(pool.clearButton()->isVisibleTo(&pool));
    // The line is the same as before the search: it counts the whole week, not the cards that
    // match.
    EXPECT_EQ(week.countsLine()->text(),
              u"1 planned across the week · 3 waiting · 1 left over from before · Ctrl+drag to add a second day");

    // Set through the state instead of the field, to check the other direction. A query of blanks
    // alone filters nothing, so all 4 cards return, yet the field shows the blanks unchanged.
    state.search().setBenchQuery(QStringLiteral("   "));
    settle();
    EXPECT_EQ(pool.searchField()->text(), u"   ");
    EXPECT_EQ(titles(*pool.list()).size(), 4);
    state.search().setBenchQuery(QStringLiteral("nothing like it"));
    settle();
    // A different text from the one for a pool with nothing in it, which reads "Nothing left to
    // plan."
    EXPECT_EQ(pool.list()->emptyText(), u"Nothing matches.");

    QTest::mouseClick(pool.clearButton(), Qt::LeftButton);
    EXPECT_EQ(state.search().benchQuery(), u"");
    settle();
    EXPECT_EQ(titles(*pool.list()).size(), 4);
    EXPECT_FALSE(pool.clearButton()->isVisibleTo(&pool));
}

// A pool of hundreds opens with the cards its height shows, and makes a
// screenful more each time it is scrolled to its end.
TEST_F(WeekViewTest, ThePoolMakesTheCardsItsHeightShowsAndMoreAsItScrolls)
{
    constexpr int many = 300;
    for (int i = 0; i < many; ++i)
        task(QStringLiteral("Task %1").arg(i));
    WeekView& week = open();
    WeekCardList& list = *week.pool()->list();
    auto* scroll = list.findChild<QuietScroll*>();
    ASSERT_NE(scroll, nullptr);
    const int shown = scroll->viewport()->height();
    ASSERT_GT(shown, 0);
    // A copy, not a reference, so the size and the cards of the first batch can still be compared
    // once the list has grown.
    const QList<WeekCard*> first = list.cards();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(week.pool()->head()->countText(), QString::number(many));
    // Together with the loop below this pins the first batch exactly: the last card reaches the
    // bottom of the viewport, and each one before it ends above. Card positions can be compared
    // with the viewport's height because nothing has been scrolled yet.
    EXPECT_GE(first.last()->geometry().bottom(), shown) << "the cards fill the pool's height";
    for (const WeekCard* card : first.first(first.size() - 1))
        EXPECT_LT(card->geometry().bottom(), shown) << "a card below the fold was made at once";

    // The bar is pushed to its end on every try, because its maximum moves as the layout catches
    // up and as cards are added.
    ASSERT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return list.cards().size() > first.size();
    }));
    // If 12 cards filled the height at first, any total from 13 to 35 passes; making all 300 at
    // once fails.
    EXPECT_LT(list.cards().size(), 3 * first.size()) << "a screenful more, not the rest of the pool";
    QStringList inOrder;
    // The tasks were made in number order and the pool sorts by number, so the card at place i
    // must be "Task i". A gap or a repeat where two batches meet would shift every title after it.
    for (qsizetype i = 0; i < list.cards().size(); ++i)
        inOrder.append(QStringLiteral("Task %1").arg(i));
    EXPECT_EQ(titles(list), inOrder) << "the cards made later join up with the first";
}

TEST_F(WeekViewTest, TheHeaderTurnsTheWeeksAndTheHeadsNameTheDays)
{
    WeekView& week = open();
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(week.weekLabel()->text(), Week(QDateTime::currentDateTimeUtc(), calendar).rangeLabel(calendar));
    EXPECT_FALSE(week.thisWeekButton()->isVisibleTo(&week));
    // Kept as a value, to compare with after the week has been turned away and back.
    const QDateTime thisMonday = week.days()[0]->day();

    QTest::mouseClick(week.previousButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(week.days()[0]->day(), calendar.adding(Calendar::Unit::weeks, -1, thisMonday).value());
    EXPECT_TRUE(week.thisWeekButton()->isVisibleTo(&week));
    // Today lies in the current week, so no column of the week before may claim it.
    EXPECT_FALSE(std::ranges::any_of(week.days(), &DayColumn::isToday));
    QTest::mouseClick(week.thisWeekButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(week.days()[0]->day(), thisMonday);
    EXPECT_FALSE(week.thisWeekButton()->isVisibleTo(&week));

    for (DayColumn* column : week.days()) {
        const QString title = Week::weekdayDayFormatter(calendar).format(column->day()).toUpper();
        EXPECT_EQ(column->head()->titleText(), title);
        EXPECT_EQ(column->head()->isMarked(), calendar.isSameDay(column->day(), QDateTime::currentDateTimeUtc()));
        EXPECT_EQ(column->head()->addButton()->toolTip(),
                  QStringLiteral("A new task for ") + ColumnHead::capitalized(title));
    }
    EXPECT_EQ(ColumnHead::capitalized(QStringLiteral("WED 11")), u"Wed 11");
    // Days count from 0, so this is the fifth column. Its button must hand that column's own day
    // to the form for a new task, not today's.
    QTest::mouseClick(week.days()[4]->head()->addButton(), Qt::LeftButton);
    EXPECT_EQ(state.modals().creating(), BenchModals::Creating::task);
    EXPECT_EQ(state.modals().creatingForDay(), week.days()[4]->day());
}

// Every sync round keeps new marks in the store; one that brought nothing
// leaves the week's cards as they were made.
TEST_F(WeekViewTest, NewSyncMarksAloneRemakeNoCard)
{
    ProjectTask* turned = task(QStringLiteral("turned"));
    plan(turned, 2);
    // Saves the task and its plan now, so that the save further down carries the marks and nothing
    // else.
    ASSERT_TRUE(context->save());
    WeekView& week = open();
    // A QPointer turns null when its card is destroyed, which is how the test can tell a remade
    // card from one that was kept.
    const QPointer<WeekCard> made = card(*week.days()[2]->list(), QStringLiteral("turned"));
    ASSERT_TRUE(made);

    StoredSyncMarks::keep(*context, "marks");
    ASSERT_TRUE(context->save());
    // The check below expects that nothing happened, so any rebuild the save might cause is first
    // given time to run; checking at once would pass too easily.
    ASSERT_TRUE(waitForPostedEvents());
    ASSERT_TRUE(waitForNextTurn());
    settle();
    EXPECT_TRUE(made) << "the week was made again for the marks";

    // The counter-check: a change that does concern the card must replace it. This shows that the
    // pointer would have noticed a rebuild for the marks as well. Settling inside the wait
    // delivers the deferred delete.
    turned->setTitle(QStringLiteral("turned again"));
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return !made;
    }));
}

// Covers a task spread over three days, an unplanned one due today, and a finished one that is
// also due today. Being done outranks the due date: the finished card shows no due text and a
// plain stripe.
TEST_F(WeekViewTest, ACardShowsItsMarksAndItsButtonTogglesDone)
{
    ProjectTask* spread = task(QStringLiteral("spread"));
    spread->setNextKind(NextKind::blocked);
    plan(spread, 0);
    plan(spread, 2);
    plan(spread, 4);
    ProjectTask* due = task(QStringLiteral("due"));
    due->setDue(QDateTime::currentDateTimeUtc());
    ProjectTask* finished = task(QStringLiteral("finished"), TaskColumn::done);
    plan(finished, 1);
    finished->setDue(QDateTime::currentDateTimeUtc());
    WeekView& week = open();

    WeekCard* wednesday = card(*week.days()[2]->list(), QStringLiteral("spread"));
    ASSERT_NE(wednesday, nullptr);
    // Planned on days 0, 2 and 4, so the card on day 2 counts the two others, and its help names
    // them in day order.
    EXPECT_EQ(wednesday->otherDaysMark(), u"+2");
    EXPECT_EQ(wednesday->otherDaysHelp(), QStringLiteral("Also planned for ") +
                                              Week::weekdayFormatter().format(day(0)).toUpper() + QStringLiteral(", ") +
                                              Week::weekdayFormatter().format(day(4)).toUpper());
    EXPECT_EQ(wednesday->kindMark(), u"\u23F8");
    EXPECT_FALSE(wednesday->isLeftOver());
    WeekCard* pooled = card(*week.pool()->list(), QStringLiteral("due"));
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->due()->text, u"Today");
    EXPECT_EQ(pooled->otherDaysMark(), QString());

    WeekCard* done = card(*week.days()[1]->list(), QStringLiteral("finished"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->doneTip(), u"Put it back");
    EXPECT_EQ(done->due(), std::nullopt);
    EXPECT_EQ(done->stripeColour(), done->look().palette.rule);
    // The card paints its done button itself, so the click goes to the card at the centre of the
    // button's rectangle.
    QTest::mouseClick(done, Qt::LeftButton, {}, done->doneButtonRect().center().toPoint());
    EXPECT_EQ(finished->column(), TaskColumn::todo);
    EXPECT_FALSE(context->hasChanges());
    settle();
    // Looked up again, since the toggle may have replaced the card that was clicked.
    done = card(*week.days()[1]->list(), QStringLiteral("finished"));
    EXPECT_EQ(done->doneTip(), u"Done");

    QTest::mouseDClick(done, Qt::LeftButton, {}, QPoint(30, done->height() - 8));
    EXPECT_EQ(state.modals().taskModalID(), finished->id());
}

// A day is narrower than a card's natural width: every card still gets the
// height its wrapped title needs at the column's width, at both text scales.
TEST_F(WeekViewTest, CardsAreAsTallAsTheirWrappedTitlesAtTheColumnsWidth)
{
    plan(task(QStringLiteral("A title long enough to wrap onto several lines in a narrow day column")), 3);
    plan(task(QStringLiteral("Short")), 3);
    WeekView& week = open();
    for (double scale : {1.0, 1.6}) {
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, scale});
        settle();
        for (const WeekCard* card : week.days()[3]->list()->cards()) {
            EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << card->titleText().toStdString();
            // Confirms the premise: the column is narrower than the card's natural width.
            // Otherwise the height check above would say nothing about wrapped titles.
            EXPECT_LT(card->width(), card->sizeHint().width());
        }
    }
}

// A look change shows on the cards at once, before anything rebuilds them: the
// project's name takes its category's hue of the new look.
TEST_F(WeekViewTest, CardsTakeANewLookAtOnce)
{
    Category* studio = makeCategory(QStringLiteral("Studio"));
    plan(makeTask(makeProject(QStringLiteral("Kiln"), Stage::building, studio), QStringLiteral("Fire"), TaskColumn::todo), 2);
    WeekView& week = open();
    WeekCard* fire = card(*week.days()[2]->list(), QStringLiteral("Fire"));
    ASSERT_NE(fire, nullptr);
    // Looks for a pixel close to the colour, since smoothed text blends with its background. The
    // differences of the three channels are added up: 2 in each makes 6 and passes, 3, 3 and 1
    // make 7 and fail.
    const auto holds = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                        std::abs(pixel.blue() - colour.blue()) <=
                    6)
                    return true;
            }
        return false;
    };
    for (const Theme theme : {Theme::light, Theme::dark}) {
        LookScope::set(&host, Look{Palette::of(theme, Tint::tavrin), theme, 1.0});
        // Only pending events are processed, without a full settle, and the card is the one found
        // before the loop, so a repaint alone has to bring the new colour.
        QCoreApplication::processEvents();
        const QColor name = hueColor(studio->hue(), theme);
        EXPECT_TRUE(holds(fire->grab().toImage(), name))
            << qPrintable(name.name()) << " in " << (theme == Theme::dark ? "dark" : "light");
    }
}

// A card keeps its text laid out from one paint to the next; a new title, a
// task done (its title struck through), a new width or a new look paints what
// a card made afresh in that state paints, and differs from what it painted.
TEST_F(WeekViewTest, ACardPaintsItsTextAgainAfterATitleWidthOrLookChange)
{
    // One moment for every refresh, so that two cards under comparison cannot differ through the
    // clock.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime weekStart = Week(now, Calendar::current()).start();
    const struct {
        const char* change;
        std::function<void(WeekCard&)> apply;
    } cases[] = {
        {"title",
         [&](WeekCard& card) {
             card.task().setTitle(QStringLiteral("Sand the bowl and oil it twice before the market on Friday"));
             card.refresh(now);
         }},
        {"done",
         [&](WeekCard& card) {
             card.task().setColumn(TaskColumn::done);
             card.refresh(now);
         }},
        {"width", [](WeekCard& card) { card.resize(150, card.heightForWidth(150)); }},
        {"look",
         [&](WeekCard&) {
             LookScope::set(&host, Look{Palette::of(Theme::light, Tint::tavrin), Theme::light, 1.6});
         }},
    };
    for (const auto& each : cases) {
        // Set again for each case, so that no case depends on the look an earlier one left behind.
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, 1.0});
        // A new task each time, because the title and done cases change the task itself.
        ProjectTask* turned = task(QStringLiteral("Turn a bowl from the cherry blank"));
        // Painted at its width, as tall as its text needs there.
        const auto shown = [](WeekCard& card) {
            card.resize(card.width(), card.heightForWidth(card.width()));
            return card.grab().toImage();
        };
        WeekCard card(state, *context, *turned, weekStart, std::nullopt, Calendar::current(), &host);
        card.refresh(now);
        card.resize(240, 0);
        // This first paint matters beyond its image: it gives the card a text layout to keep,
        // which the change must then make it drop.
        const QImage before = shown(card);
        each.apply(card);
        const QImage after = shown(card);
        // Built after the change from the same task, so it reads the new state and has no earlier
        // layout to carry over.
        WeekCard fresh(state, *context, *turned, weekStart, std::nullopt, Calendar::current(), &host);
        fresh.refresh(now);
        // Takes the changed card's width, 150 in the width case and 240 in the others. The height
        // of 0 is a placeholder that shown() replaces.
        fresh.resize(card.width(), 0);
        EXPECT_EQ(after, shown(fresh)) << each.change;
        // Guards the comparison above: if the change altered nothing visible, a stale card and a
        // fresh one would match as well.
        EXPECT_NE(after, before) << each.change;
    }
}

// A word longer than a day's card is broken inside the card, which grows for
// the lines it takes, rather than running past the card's edge.
TEST_F(WeekViewTest, AWordLongerThanTheCardBreaksInsideIt)
{
    plan(task(QStringLiteral("datasheetdatasheet")), 3);
    // The measure for one line: the long word's card, in the same column and so at the same width,
    // has to come out taller.
    plan(task(QStringLiteral("data")), 3);
    WeekView& week = open();
    for (double scale : {1.0, 1.6}) {
        LookScope::set(&host, Look{Palette::darkTavrin(), Theme::dark, scale});
        settle();
        const WeekCardList& list = *week.days()[3]->list();
        EXPECT_GT(card(list, QStringLiteral("datasheetdatasheet"))->height(),
                  card(list, QStringLiteral("data"))->height())
            << scale;
    }
}

// At the largest text scale a day in a window 1,440 wide is narrower than its
// head's title with the count and the add button: the title wraps, and the
// head is as tall as the wrapped title, so the weekday still shows.
TEST_F(WeekViewTest, DayHeadsShowTheirWholeTitleInANarrowColumn)
{
    // Done before open(), which takes the view's size from the host.
    host.resize(1440, 860);
    WeekView& week = open();
    for (double scale : {1.0, 1.6}) {
        LookScope::set(&host, Look{Palette::lightTavrin(), Theme::light, scale});
        settle();
        for (const DayColumn* day : week.days()) {
            // Takes the head's first text child to be its title; the assertion below stops the
            // test if that no longer holds.
            const auto* title = day->head()->findChildren<BoardText*>().constFirst();
            ASSERT_EQ(title->text(), day->head()->titleText());
            EXPECT_GE(title->height(), title->heightForWidth(title->width()))
                << title->text().toStdString() << " at " << scale;
        }
    }
}

// Three hand-off records go in and two come out, since the third names a checkout that does not
// exist. A pull request that is no draft means the work is back to read and leads to the gate; a
// draft shows as stopped and leads to the checkout in Code.
TEST_F(WeekViewTest, HandedOffWorkShowsInTheFooterAndItsListOpensWhereTheNextStepIs)
{
    WeekView& week = open();
    EXPECT_FALSE(week.agentToggle()->isVisibleTo(&week));

    QTemporaryDir checkouts;
    const QString gateCheckout = checkouts.filePath(QStringLiteral("a")),
                  draftCheckout = checkouts.filePath(QStringLiteral("b"));
    // The folders have to exist on disk, or these records would be left out like the third.
    ASSERT_TRUE(QDir().mkpath(gateCheckout));
    ASSERT_TRUE(QDir().mkpath(draftCheckout));
    // Links the repository to the project. The first record spells the path "ACME/Widgets" and is
    // still shown under Lathe, so letter case must not matter.
    auto remote = ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("widgets"),
                                                  QStringLiteral("R_1"), Provider::gitlab);
    remote->setProject(lathe);
    // The branch name doubles as the node ID, which is why the gate is later expected to hold
    // "feature/ready".
    const auto request = [&](const QString& branch, int number, bool draft) {
        auto pull = ModelObject::make<PullRequestCache>();
        pull->setNodeID(branch);
        pull->setNumber(number);
        pull->setHeadRefName(branch);
        pull->setIsDraft(draft);
        pull->setCreatedAt(QDateTime::currentDateTimeUtc());
        pull->setProject(lathe);
    };
    request(QStringLiteral("feature/ready"), 7, false);
    request(QStringLiteral("feature/draft"), 8, true);
    // This task's title wins over the record's own "Ready". The draft's branch has no task, so
    // that row falls back to the record's "Drafted".
    task(QStringLiteral("Ready task"))->setBranchName(QStringLiteral("feature/ready"));
    defaults.setData(DefaultsKeys::codeHandoffs, QStringLiteral(R"({
        "%1": {"branch": "feature/ready", "base": "main", "title": "Ready", "remotePath": "ACME/Widgets"},
        "%2": {"branch": "feature/draft", "base": "main", "title": "Drafted", "remotePath": "acme/widgets",
               "pullRequest": 8},
        "/no/such/checkout": {"branch": "gone", "base": "main", "title": "Gone"}
    })")
                                                     .arg(gateCheckout, draftCheckout)
                                                     .toUtf8());

    // The records' change shows without opening the view again.
    ASSERT_TRUE(waitUntil([&] { return week.agentToggle()->isVisibleTo(&week); }, std::chrono::seconds(5)));
    const QList<AgentWork::Item>& items = week.agentWork();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(AgentWork::summary(items), u"2 with agents · 1 back to read");
    EXPECT_EQ(AgentWork::title(items[0]), u"Ready task");
    EXPECT_EQ(AgentWork::stateLabel(items[0].state), u"Back to read");
    // GitLab writes merge request numbers with an exclamation mark, and the remote above is a
    // GitLab one.
    EXPECT_EQ(AgentWork::detail(items[0]), u"Lathe  ·  feature/ready  ·  !7");
    EXPECT_EQ(AgentWork::tip(items[0]), u"Open it in the gate");
    EXPECT_EQ(AgentWork::title(items[1]), u"Drafted");
    EXPECT_EQ(AgentWork::stateLabel(items[1].state), u"Stopped");
    EXPECT_EQ(AgentWork::tip(items[1]), u"Open the agent's checkout in Code");

    QTest::mouseClick(week.agentToggle(), Qt::LeftButton);
    ASSERT_NE(week.agentWorkList(), nullptr);
    const QList<AgentWorkRow*> rows = week.agentWorkList()->rows();
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_FALSE(week.showsAgentWork());
    EXPECT_EQ(state.place().benchSection(), BenchSection::code);
    EXPECT_EQ(state.codeRequests().codeCheckoutRequest(), draftCheckout);

    // Choosing a row closed the list, so it is opened again and its rows are fetched anew for the
    // second click.
    week.setShowsAgentWork(true);
    QTest::mouseClick(week.agentWorkList()->rows()[0], Qt::LeftButton);
    EXPECT_EQ(state.place().benchSection(), BenchSection::planning);
    EXPECT_EQ(state.gate().gatePullRequestNodeID(), u"feature/ready");

    // Records that cannot be read count as none, and the toggle goes.
    defaults.setData(DefaultsKeys::codeHandoffs, QByteArrayLiteral(R"({"x": {"branch": 5}})"));
    ASSERT_TRUE(waitUntil([&] { return !week.agentToggle()->isVisibleTo(&week); }, std::chrono::seconds(5)));
}

} // namespace
