/*
 * Drives the project list through real widgets, an in-memory selection of projects and simulated
 * clicks and keys, then compares what the rows show with what the settings and the store hold.
 * Most tests fill the store first, build the list on the fixture's host, and read rows back by
 * name. Changes reach the rows through the event loop, so checks after a click, a query or a store
 * change mostly poll with waitUntil instead of reading once. The figures cache outlives the single
 * list, which lets a test close one list and open another on the same kept figures.
 */
#include "project_screen_fixture.h"

#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/name_order.h"
#include "project/finished_fold.h"
#include "model/project_figures_cache.h"
#include "project/project_list_order.h"
#include "project/project_list_view.h"
#include "project/project_row.h"
#include "project/sort_label.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"
#include "ui/palette.h"
#include "ui/quiet_scroll.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace {

class ProjectListTest : public ProjectScreenTest {
protected:
    // The host is the parent, so a test may drop the pointer; one that needs the list gone sooner
    // wraps it in a unique_ptr, and the destructor then takes it out of the host's children. The
    // size is set before showing because the number of rows made first depends on the height, and
    // the events run here can already add rows beyond the first screen.
    ProjectListView* makeList()
    {
        auto* list = new ProjectListView(state, *context, figures, &host);
        list->resize(host.size());
        host.show();
        QCoreApplication::processEvents();
        return list;
    }

    static QStringList names(const QList<ProjectRow*>& rows)
    {
        QStringList out;
        for (const ProjectRow* row : rows)
            out.append(row->nameText());
        return out;
    }

    // The twin for model objects, so an order can be checked without building a widget.
    static QStringList names(const QList<Project*>& projects)
    {
        QStringList out;
        for (const Project* project : projects)
            out.append(project->name());
        return out;
    }

    // Null when no heading carries the field. The tests use the result directly, so ask only for a
    // field the list has a heading for.
    SortLabel* heading(ProjectListView& list, ProjectSort field)
    {
        for (SortLabel* label : list.headings())
            if (label->field() == field)
                return label;
        return nullptr;
    }

    QList<Project*> all() { return context->fetch<Project>().value(); }

    // Initialised while the fixture is constructed, before SetUp runs, so the base class must
    // already have its context by then. Lists made in one test share this cache.
    ProjectFiguresCache figures{*context};
};

// Equal keys are ordered by name, ignoring case and reading digits as numbers, so "Item 2" comes
// before "item 10". Turning the direction around reverses the stages or categories but not the
// names inside them: stage descending gives Alpha, Beta, then Zeta, then Item 2, item 10. Only
// sorting by name itself reverses the names.
TEST_F(ProjectListTest, TiesFallBackToNamesInFileManagerOrderWhateverTheDirection)
{
    makeProject(QStringLiteral("item 10"), Stage::idea);
    makeProject(QStringLiteral("Item 2"), Stage::idea);
    makeProject(QStringLiteral("Zeta"), Stage::planning);
    Category* web = makeCategory(QStringLiteral("Web"));
    // Lower case on purpose: by character code "Web" would come before "apps", so Alpha leading
    // the ascending category order shows that case is ignored here too.
    Category* apps = makeCategory(QStringLiteral("apps"));
    makeProject(QStringLiteral("Beta"), Stage::ongoing, web);
    makeProject(QStringLiteral("Alpha"), Stage::ongoing, apps);
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const struct {
        ProjectSort key;
        bool ascending;
        QStringList order;
    } cases[] = {
        {ProjectSort::stage, true, {"Item 2", "item 10", "Zeta", "Alpha", "Beta"}},
        {ProjectSort::stage, false, {"Alpha", "Beta", "Zeta", "Item 2", "item 10"}},
        {ProjectSort::name, true, {"Alpha", "Beta", "Item 2", "item 10", "Zeta"}},
        {ProjectSort::name, false, {"Zeta", "item 10", "Item 2", "Beta", "Alpha"}},
        // Without a category: after the rest ascending, before them descending,
        // by name among themselves either way.
        {ProjectSort::category, true, {"Alpha", "Beta", "Item 2", "item 10", "Zeta"}},
        {ProjectSort::category, false, {"Item 2", "item 10", "Zeta", "Beta", "Alpha"}},
    };
    for (const auto& row : cases) {
        wide.setListSort(row.key);
        wide.setListSortAscending(row.ascending);
        // The figures are computed afresh for one fixed time, without the cache or a list, so this
        // covers the ordering alone.
        EXPECT_EQ(names(ProjectListOrder::activeProjects(all(), wide, ProjectFigures::of(*context, all(), now))),
                  row.order)
            << rawText(row.key).toStdString() << (row.ascending ? " ascending" : " descending");
    }
}

// Ages are cut down, not rounded: 13.99 days is still 13d, 69.5 / 7 = 9.9 gives 9w, and from 70
// days the unit turns to months, where 70 / 30 = 2.3 gives 2mo and 365 / 30 = 12.2 gives 12mo. A
// touch an hour in the future reads as today.
TEST_F(ProjectListTest, TouchedAgesAndTheUntouchedColour)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Takes fractions of a day, and a negative count lands after now.
    const auto ago = [&now](double days) { return now.addMSecs(-qint64(days * 86400 * 1000)); };
    const struct {
        double days;
        const char* text;
    } ages[] = {{0.9, "today"}, {1, "1d"},   {13.99, "13d"}, {14, "2w"},          {59, "8w"},
                {69.5, "9w"},   {70, "2mo"}, {365, "12mo"},  {-1.0 / 24, "today"}};
    for (const auto& age : ages)
        EXPECT_EQ(ProjectListOrder::touchedAge(ago(age.days), now), QString::fromLatin1(age.text)) << age.days;

    Project* active = makeProject(QStringLiteral("Active"));
    // The limit itself is still fine: exactly 21 days is not too long, one second more is. Both
    // sides are checked so that a change from "more than" to "at least" shows.
    active->setUpdatedAt(now.addSecs(-21 * 86400));
    EXPECT_FALSE(ProjectListOrder::leftTooLong(*active, active->lastTouched(now), now));
    active->setUpdatedAt(now.addSecs(-21 * 86400 - 1));
    EXPECT_TRUE(ProjectListOrder::leftTooLong(*active, active->lastTouched(now), now));
    EXPECT_EQ(ProjectListOrder::touchedColour(ProjectListOrder::TouchAge::leftTooLong, Palette::lightTavrin()),
              QColor(232, 160, 32));
    // A done project is not reported as left, even at 400 days, far past the limit for an active
    // one.
    Project* finished = makeProject(QStringLiteral("Finished"), Stage::done);
    finished->setUpdatedAt(now.addSecs(-400 * 86400));
    EXPECT_FALSE(ProjectListOrder::leftTooLong(*finished, finished->lastTouched(now), now));
}

TEST_F(ProjectListTest, HeadingsChooseTheSortAndTheChoiceOutlivesTheSettings)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Stages and dates run opposite ways, the earliest stage being the latest touched, so sorting
    // by stage and by touched, both ascending, give reversed lists and cannot be confused.
    makeProject(QStringLiteral("Fresh"), Stage::idea)->setUpdatedAt(now.addSecs(-60));
    makeProject(QStringLiteral("Old"), Stage::ongoing)->setUpdatedAt(now.addSecs(-40 * 86400));
    makeProject(QStringLiteral("Middle"), Stage::building)->setUpdatedAt(now.addSecs(-5 * 86400));
    ProjectListView* list = makeList();
    // First start: by stage, ascending.
    EXPECT_EQ(names(list->rows()), (QStringList{"Fresh", "Middle", "Old"}));
    EXPECT_TRUE(heading(*list, ProjectSort::stage)->isActive());

    QTest::mouseClick(heading(*list, ProjectSort::touched), Qt::LeftButton);
    // The setting is expected as soon as the click returns; the rows may be rearranged on a later
    // turn, hence the wait below. Ascending by touched puts the longest untouched first.
    EXPECT_EQ(wide.listSort(), ProjectSort::touched);
    EXPECT_TRUE(wide.listSortAscending());
    ASSERT_TRUE(waitUntil([&] { return names(list->rows()) == QStringList{"Old", "Middle", "Fresh"}; }));
    EXPECT_EQ(heading(*list, ProjectSort::touched)->toolTip(),
              QStringLiteral("Sorting by touched — click to turn it around"));
    EXPECT_EQ(heading(*list, ProjectSort::name)->toolTip(), QStringLiteral("Sort by project"));

    QTest::mouseClick(heading(*list, ProjectSort::touched), Qt::LeftButton);
    EXPECT_FALSE(wide.listSortAscending());
    ASSERT_TRUE(waitUntil([&] { return names(list->rows()) == QStringList{"Fresh", "Middle", "Old"}; }));
    EXPECT_EQ(heading(*list, ProjectSort::touched)->arrow(), QStringLiteral("▼"));

    // A newly chosen heading starts ascending, although the last sort was left descending. These
    // names happen to give the same order as before the click, so the settings checked after the
    // wait are what prove the change.
    QTest::mouseClick(heading(*list, ProjectSort::name), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return names(list->rows()) == QStringList{"Fresh", "Middle", "Old"}; }));
    EXPECT_EQ(wide.listSort(), ProjectSort::name);
    EXPECT_TRUE(wide.listSortAscending());

    // A later start reads the choice back.
    QTest::mouseClick(heading(*list, ProjectSort::name), Qt::LeftButton);
    // Built on the same defaults as the first settings object, so it sees only what was written
    // there. Name descending differs from the first start's stage ascending in both parts, so
    // falling back to the initial values would fail here.
    AppWide later(defaults);
    EXPECT_EQ(later.listSort(), ProjectSort::name);
    EXPECT_FALSE(later.listSortAscending());
}

TEST_F(ProjectListTest, FinishedProjectsFoldUntilOpenedOrSearchedAndSearchOnlyDims)
{
    makeProject(QStringLiteral("Shipped"), Stage::done);
    makeProject(QStringLiteral("Retired"), Stage::done);
    ProjectListView* list = makeList();
    ASSERT_NE(list->fold(), nullptr);
    EXPECT_EQ(list->fold()->text(), QStringLiteral("2 FINISHED"));
    // A closed fold has no rows at all, not hidden ones: the count in its text comes from the
    // projects.
    EXPECT_TRUE(list->rows().isEmpty());

    QTest::mouseClick(list->fold(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 2; }));
    EXPECT_TRUE(list->fold()->isOpen());
    // Closed again so that the search below has to bring the rows out by itself.
    QTest::mouseClick(list->fold(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return list->rows().isEmpty(); }));

    // A search shows the finished rows with the fold closed and dims the misses.
    state.search().setBenchQuery(QStringLiteral("ship"));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 2; }));
    EXPECT_FALSE(list->fold()->isOpen());
    for (ProjectRow* row : list->rows())
        EXPECT_EQ(row->isDimmed(), row->nameText() == QStringLiteral("Retired")) << row->nameText().toStdString();

    // Blanks count as a search for the fold; whether rows dim is matching's call.
    state.search().setBenchQuery(QStringLiteral("   "));
    // Both rows are already there from the last search, so the wait is for Retired to lose its
    // dimming. The count is checked as well because none_of holds for an empty list.
    EXPECT_TRUE(waitUntil([&] {
        const QList<ProjectRow*> rows = list->rows();
        return rows.size() == 2 && std::ranges::none_of(rows, &ProjectRow::isDimmed);
    }));
}

TEST_F(ProjectListTest, NoProjectsShowTheHeadingsAlone)
{
    ProjectListView* list = makeList();
    EXPECT_TRUE(list->rows().isEmpty());
    // With nothing finished there is no fold, so callers must expect null here and not a fold
    // counting zero.
    EXPECT_EQ(list->fold(), nullptr);
    EXPECT_EQ(list->headings().size(), 4);
}

TEST_F(ProjectListTest, ARowClickClosesTheModalsAndOpensThePage)
{
    Project* project = makeProject(QStringLiteral("Harbor"));
    ProjectListView* list = makeList();
    // Both are set after the list is built and must be empty after the click, so opening the page
    // also ends a peek and an edit in progress.
    state.looks().setPeekProjectID(project->id());
    state.modals().setEditingProjectID(project->id());
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows().front()->stageText(), QStringLiteral("BUILDING"));
    QTest::mouseClick(list->rows().front(), Qt::LeftButton);
    EXPECT_EQ(state.place().openProjectID(), project->id());
    EXPECT_FALSE(state.looks().peekProjectID());
    EXPECT_FALSE(state.modals().editingProjectID());
}

// The bench makes the list apart, hands it the rollups and places it in its
// window: the rows made then are the ones the window shows, until a look of
// its own.
TEST_F(ProjectListTest, AListPlacedInItsWindowIsDrawnOnceUntilTheLookChanges)
{
    makeProject(QStringLiteral("Kept"));
    // Made without a parent, so the unique_ptr owns it. After setParent the host knows it as a
    // child too, but the pointer goes first at the end of the test and the destructor detaches it,
    // so it is deleted once.
    auto list = std::make_unique<ProjectListView>(state, *context, figures);
    list->setRollups({});
    // The test rests on this: if the unplaced list had a different look, placing it would be a
    // change of look and a redraw would be right.
    ASSERT_EQ(LookScope::of(list.get()), LookScope::of(&host));
    // The QPointer turns null when its row is deleted, which is how a redraw is noticed. value(0)
    // yields null for an empty list, where first() would not be allowed.
    const QPointer<ProjectRow> drawn = list->rows().value(0);
    ASSERT_TRUE(drawn);
    list->setParent(&host);
    // Changing a widget's parent hides it, so it must be shown again.
    list->show();
    ASSERT_TRUE(waitForNextTurn());
    EXPECT_TRUE(drawn) << "the list was drawn again in the look it had";

    // Set on the host, not on the list: the look has to reach the list through its parent, and the
    // old row is replaced by a new one with the same name.
    LookScope::set(&host, Look{Palette::lightTavrin(), Theme::light, 1.0});
    ASSERT_TRUE(waitForNextTurn());
    EXPECT_FALSE(drawn);
    EXPECT_EQ(names(list->rows()), QStringList{"Kept"});
}

TEST_F(ProjectListTest, ANewProjectInTheStoreAppearsInTheList)
{
    // The list is opened while the store is empty, so the row can only come from the list noticing
    // the insert.
    ProjectListView* list = makeList();
    makeProject(QStringLiteral("Lighthouse"));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 1; }));
    EXPECT_EQ(list->rows().front()->nameText(), QStringLiteral("Lighthouse"));
}

// The touched column reads figures kept from one showing of the list to the
// next; every kind of touch shows at once, in the list shown and in the next.
TEST_F(ProjectListTest, KeptFiguresFollowEveryTouch)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime longAgo = now.addDays(-40);
    const struct {
        const char* touch;
        std::function<void(Project&)> apply;
    } touches[] = {
        {"the project itself", [&](Project& project) { project.setUpdatedAt(now); }},
        {"one of its tasks", [&](Project& project) { project.liveTasks().front()->setUpdatedAt(now); }},
        {"a session ending now",
         [&](Project& project) {
             // The entry is dated 40 days back and only the session ends now, so the touch has to
             // be found through the entry down to its session.
             auto* entry = context->insert(ModelObject::make<TimeEntry>(&project, QStringLiteral("work"), longAgo));
             context->insert(ModelObject::make<TimeSession>(now.addSecs(-600), now))->setEntry(entry);
         }},
    };
    for (const auto& touch : touches) {
        // The fetched list is evaluated once before the loop, so removing projects does not
        // disturb it. Clearing them leaves a single row for the next kind of touch.
        for (Project* old : all())
            context->remove(old);
        Project* project = makeProject(QStringLiteral("Quiet"));
        // The newest touch counts, so the task is dated back as well; otherwise it would make the
        // project read as today from the start. The project's own date comes last, to override
        // whatever making the task did to it. 40 days / 7 = 5.7 then shows as 5w.
        makeTask(project, QStringLiteral("Sand the hull"), TaskColumn::todo)->setUpdatedAt(longAgo);
        project->setUpdatedAt(longAgo);
        ASSERT_TRUE(context->save());
        std::unique_ptr<ProjectListView> list(makeList());
        ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 1; }));
        ASSERT_EQ(list->rows().front()->touchedText(), QStringLiteral("5w")) << touch.touch;

        touch.apply(*project);
        ASSERT_TRUE(context->save());
        EXPECT_TRUE(waitUntil([&] { return list->rows().front()->touchedText() == QStringLiteral("today"); }))
            << touch.touch << " left " << list->rows().front()->touchedText().toStdString();
        // The old list must be gone before the new one is built. reset(makeList()) alone would
        // build the second while the first still lives, since the argument is evaluated first.
        list.reset();
        list.reset(makeList());
        ASSERT_EQ(list->rows().size(), 1);
        // Read without waiting: the kept figures must already be right when the list opens, not be
        // corrected a moment later.
        EXPECT_EQ(list->rows().front()->touchedText(), QStringLiteral("today")) << touch.touch;
    }
}

TEST_F(ProjectListTest, AProjectWithARunningSessionIsTouchedAtEveryAsking)
{
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    Project* project = makeProject(QStringLiteral("Running"));
    project->setUpdatedAt(readAt.addDays(-30));
    auto* entry = context->insert(ModelObject::make<TimeEntry>(project, QStringLiteral("work"), readAt.addDays(-3)));
    // No end time means the session is still running. The project and the entry carry older dates,
    // 30 and 3 days back, so neither can pass for the expected answer.
    context->insert(ModelObject::make<TimeSession>(readAt.addDays(-3), std::nullopt))->setEntry(entry);
    ASSERT_TRUE(context->save());

    EXPECT_EQ(figures.of({project}, readAt).value(project).lastTouched, readAt);
    // Nothing in the store changes between the two askings, so no change notice could refresh a
    // kept time. The answer has to follow the moment passed in.
    const QDateTime later = readAt.addDays(2);
    EXPECT_EQ(figures.of({project}, later).value(project).lastTouched, later);
}

// Rows are made as the list needs them: a screen's worth first, the rest as it
// is scrolled, until every project has its row in order.
TEST_F(ProjectListTest, RowsAreMadeAsTheListScrollsUntilEveryProjectHasOne)
{
    QStringList expected;
    for (int index = 0; index < 3 * int(ProjectListView::rowBatch); ++index) {
        // Padded to three digits, so the order of creation is also the order by name; with one
        // stage for all of them, that is the order the list must show.
        const QString name = QStringLiteral("Project %1").arg(index, 3, 10, QLatin1Char('0'));
        makeProject(name);
        expected.append(name);
    }
    ASSERT_TRUE(context->save());
    ProjectListView* list = makeList();
    auto* scroll = list->findChild<QuietScroll*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        // The view counts as full once the bottom edge of the last row, in viewport coordinates,
        // reaches the viewport's height.
        const QList<ProjectRow*> rows = list->rows();
        return !rows.isEmpty() && rows.back()->mapTo(scroll->viewport(), QPoint(0, rows.back()->height())).y() >=
                                      scroll->viewport()->height();
    })) << "the first rows do not fill the view";
    EXPECT_LT(list->rows().size(), expected.size());
    // The jump to the end is repeated inside the wait because new rows move the end: a single jump
    // would reach only the rows made so far.
    ASSERT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return list->rows().size() == expected.size();
    }));
    EXPECT_EQ(names(list->rows()), expected);
}

// Up and Down move the keyboard between the rows, past the rows made so far
// and back, and keep the row they reach in view; Tab still stops at each.
TEST_F(ProjectListTest, UpAndDownMoveBetweenRowsAndMakeTheNextOnes)
{
    for (int index = 0; index < 2 * int(ProjectListView::rowBatch); ++index)
        makeProject(QStringLiteral("Project %1").arg(index, 3, 10, QLatin1Char('0')));
    ASSERT_TRUE(context->save());
    ProjectListView* list = makeList();
    auto* scroll = list->findChild<QuietScroll*>();
    ASSERT_TRUE(waitUntil([&] { return !list->rows().isEmpty(); }));
    // Counts the rows before any key is pressed. That many steps down from row 0 lands on the row
    // with this index: if 20 exist, 000 to 019, the 20th press reaches Project 020, one past those
    // counted.
    const qsizetype firstMade = list->rows().size();
    ProjectRow* first = list->rows().first();
    first->setFocus(Qt::TabFocusReason);
    // The loop sends its keys to whichever widget has the focus and asks again for each press, so
    // the focus must have arrived before the first one.
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    for (qsizetype step = 0; step < firstMade; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto* reached = qobject_cast<ProjectRow*>(QApplication::focusWidget());
    ASSERT_NE(reached, nullptr) << "the keyboard left the rows";
    EXPECT_EQ(reached->nameText(), QStringLiteral("Project %1").arg(firstMade, 3, 10, QLatin1Char('0')));
    EXPECT_GT(list->rows().size(), firstMade) << "the next rows are made as the keyboard reaches them";
    // The row's rectangle in viewport coordinates; contains() requires the whole row to be
    // visible, not just an edge.
    const QRect shown(reached->mapTo(scroll->viewport(), QPoint()), reached->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << "the row reached is in view";
    QTest::keyClick(reached, Qt::Key_Up);
    EXPECT_EQ(qobject_cast<ProjectRow*>(QApplication::focusWidget())->nameText(),
              QStringLiteral("Project %1").arg(firstMade - 1, 3, 10, QLatin1Char('0')));
    EXPECT_TRUE(first->focusPolicy() & Qt::TabFocus);
}

// Opening the list makes the rows of its first screen alone, so the screen
// paints without waiting for rows no one sees yet; the next batch follows at
// the next turn.
TEST_F(ProjectListTest, TheFirstScreenIsMadeAloneAndTheNextBatchFollowsAtTheNextTurn)
{
    for (int index = 0; index < 3 * int(ProjectListView::rowBatch); ++index)
        makeProject(QStringLiteral("Project %1").arg(index, 3, 10, QLatin1Char('0')));
    ASSERT_TRUE(context->save());
    // Built by hand because makeList runs the event loop, which would let the next batch in before
    // the first screen could be counted.
    auto* list = new ProjectListView(state, *context, figures, &host);
    list->resize(host.size());
    host.show();
    auto* scroll = list->findChild<QuietScroll*>();
    ASSERT_NE(scroll, nullptr);
    const QList<ProjectRow*> first = list->rows();
    // The check on the last row but one below needs at least two.
    ASSERT_GE(first.size(), 2);
    const auto bottom = [scroll](const ProjectRow* row) {
        return row->mapTo(scroll->viewport(), QPoint(0, row->height())).y();
    };
    // The last row reaches or crosses the bottom edge and the one before it ends above. With a
    // view 300 high and rows of 40, that is 8 rows: the bottoms are 320 and 280.
    EXPECT_GE(bottom(first.back()), scroll->viewport()->height()) << "the first screen is full";
    EXPECT_LT(bottom(first[first.size() - 2]), scroll->viewport()->height()) << "and holds nothing beyond it";
    // At least one batch more, not exactly one, since the wait may let several turns pass.
    EXPECT_TRUE(waitUntil([&] { return list->rows().size() >= first.size() + ProjectListView::rowBatch; }));
}

} // namespace
