#include "week_fixture.h"

#include "model/bench_schema.h"
#include "model/cache_schema.h"
#include "platform/name_order.h"
#include "support/wait_until.h"
#include "tasks/week_pool.h"

#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <functional>

namespace {

// The pool, the days and the counts as the rules give them, walked over every
// task in memory. However the week plan reads the store, it must agree.
struct WeekPoolWalk {
    QList<ProjectTask*> pool;
    QList<ProjectTask*> shown;
    QList<QList<ProjectTask*>> days;
    WeekPlan::Counts counts;
};

WeekPoolWalk walkWeek(const ModelContext& context, const QDateTime& anchor, const QDateTime& now, const QString& search,
                      const Calendar& calendar)
{
    const Week week(anchor, calendar);
    const bool current = week == Week(now, calendar);
    const QDateTime end = calendar.adding(Calendar::Unit::days, 1, week.days().constLast()).value();
    const NameOrder order;
    const auto projectName = [](const ProjectTask* task) {
        return task->project() ? task->project()->name() : QString();
    };
    // -1 when a sorts first, 1 when b does, 0 when names cannot tell them apart.
    const auto byName = [&](const ProjectTask* a, const ProjectTask* b) {
        for (const auto& [x, y] : {std::pair{projectName(a), projectName(b)}, std::pair{a->title(), b->title()}}) {
            if (order(x, y))
                return -1;
            if (order(y, x))
                return 1;
        }
        return 0;
    };
    const auto rank = [](const ProjectTask* task) {
        if (!task->livePlannedDays().isEmpty())
            return 0;
        const std::map<TaskColumn, int> ranks{{TaskColumn::doing, 1},
                                              {TaskColumn::backlog, 2},
                                              {TaskColumn::todo, 2},
                                              {TaskColumn::review, 3},
                                              {TaskColumn::done, 4}};
        return ranks.at(task->column());
    };
    const auto dueInWeek = [&](const ProjectTask* task) {
        return task->due() && *task->due() < end ? std::optional(*task->due()) : std::nullopt;
    };

    WeekPoolWalk walk;
    const QList<ProjectTask*> tasks = context.fetch<ProjectTask>(StoreRequest{}).value();
    for (ProjectTask* task : tasks)
        if (task->column() != TaskColumn::done && task->project() && !task->project()->isDeleted() &&
            task->project()->stage() != Stage::done &&
            (task->livePlannedDays().isEmpty() || (current && task->isLeftOver(week.start()))))
            walk.pool.append(task);
    std::ranges::stable_sort(walk.pool, [&](const ProjectTask* a, const ProjectTask* b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        const auto dueA = dueInWeek(a), dueB = dueInWeek(b);
        if (dueA != dueB && (dueA || dueB))
            return dueA && (!dueB || *dueA < *dueB);
        return byName(a, b) < 0;
    });

    const QString needle = search.trimmed().toLower();
    for (ProjectTask* task : std::as_const(walk.pool))
        if (needle.isEmpty() || task->title().toLower().contains(needle) || task->note().toLower().contains(needle) ||
            projectName(task).toLower().contains(needle))
            walk.shown.append(task);

    for (const QDateTime& day : week.days()) {
        QList<ProjectTask*> planned;
        for (ProjectTask* task : tasks)
            if (task->plannedDay(day, calendar))
                planned.append(task);
        std::ranges::stable_sort(planned, [&](const ProjectTask* a, const ProjectTask* b) {
            const double indexA = a->plannedDay(day, calendar)->index(), indexB = b->plannedDay(day, calendar)->index();
            if (indexA != indexB)
                return indexA < indexB;
            return byName(a, b) < 0;
        });
        walk.counts.planned += int(planned.size());
        walk.days.append(planned);
    }
    walk.counts.left = int(
        std::ranges::count_if(walk.pool, [](const ProjectTask* task) { return !task->livePlannedDays().isEmpty(); }));
    walk.counts.waiting = int(walk.pool.size()) - walk.counts.left;
    return walk;
}

// A bench saved to a file and opened again, as the app finds it: nothing is in
// memory until it is read.
class WeekPoolTest : public WeekFixture {
protected:
    void SetUp() override
    {
        WeekFixture::SetUp();
        clock.reset();
        context = openFile();
        ASSERT_NE(context, nullptr);
    }

    std::unique_ptr<ModelContext> openFile() const
    {
        auto opened = ModelContext::open({StoreConfiguration{QString(), dir.filePath(QStringLiteral("bench.store")),
                                                             benchSchema() + cacheSchema()}});
        return opened ? std::move(*opened) : nullptr;
    }

    void saveAndReopen()
    {
        ASSERT_TRUE(context->save().has_value());
        keptStored.reset();
        context = openFile();
        ASSERT_NE(context, nullptr);
    }

    template <class T> T* named(const QString& name, const char* column = "title") const
    {
        const QList<T*> found =
            context->fetch<T>(StoreRequest{.predicate = StorePredicate::equal(QString::fromLatin1(column), name)})
                .value();
        EXPECT_EQ(found.size(), 1) << qPrintable(name);
        return found.value(0);
    }
    ProjectTask* taskNamed(const QString& title) const { return named<ProjectTask>(title); }
    Project* projectNamed(const QString& name) const { return named<Project>(name, "name"); }

    ProjectTask* add(Project* project, const QString& title, TaskColumn column = TaskColumn::todo,
                     std::optional<QDateTime> due = std::nullopt)
    {
        ProjectTask* task = makeTask(project, title, column);
        task->setDue(due);
        task->setNote(QStringLiteral("a note on ") + title);
        return task;
    }

    static QStringList described(const QList<ProjectTask*>& tasks)
    {
        QStringList out;
        for (const ProjectTask* task : tasks)
            out.append(task->title() + QStringLiteral(" (") +
                       (task->project() ? task->project()->name() : QStringLiteral("none")) + u')');
        return out;
    }

    // The week plan against the walk, for each week around now and each search.
    void expectTheWalksAnswers()
    {
        for (const QDateTime& anchor : {now, day(-7), day(7)})
            for (const char* search : {"", "task 1", " PROJECT 2\t", "A NOTE ON T"}) {
                SCOPED_TRACE(anchor.toString(Qt::ISODate).toStdString() + " '" + search + "'");
                const WeekPlan plan = read(QString::fromUtf8(search), anchor);
                // The plan reads first, so it meets rows that are not in memory,
                // and counts before any of its groups is opened.
                const WeekPlan::Counts counted = plan.counts();
                const QStringList pool = described(plan.poolTasks()), shown = described(plan.shownPoolTasks());
                const WeekPoolWalk walk = walkWeek(*context, anchor, now, QString::fromUtf8(search), calendar);
                EXPECT_EQ(pool, described(walk.pool));
                EXPECT_EQ(shown, described(walk.shown));
                for (qsizetype i = 0; i < 7; ++i)
                    EXPECT_EQ(described(plan.dayTasks(i)), described(walk.days[i])) << i;
                EXPECT_EQ(counted, walk.counts);
                EXPECT_EQ(plan.counts(), walk.counts);
            }
    }

    // Projects and tasks with what the pool's rule and order tell apart:
    // plans in other weeks, done tasks and projects, names that sort by their
    // numbers or only differ in case, due dates either side of the week's end.
    void makeBench()
    {
        Project* two = makeProject(QStringLiteral("Project 2"));
        Project* ten = makeProject(QStringLiteral("Project 10"));
        Project* twoAgain = makeProject(QStringLiteral("project 2"));
        Project* shipped = makeProject(QStringLiteral("Shipped"), Stage::done);
        makeProject(QStringLiteral("Later"));
        makeProject(QStringLiteral("Revived"), Stage::done);
        for (const char* title : {"Task 10", "Task 9", "task 9", "Task 9"})
            add(two, QString::fromUtf8(title));
        add(ten, QStringLiteral("Task 1"));
        add(twoAgain, QStringLiteral("Task 1b"));
        add(ten, QStringLiteral("Fix 3"), TaskColumn::doing);
        add(two, QStringLiteral("Check"), TaskColumn::review);
        add(two, QStringLiteral("Idea"), TaskColumn::backlog);
        plan(add(two, QStringLiteral("Finished"), TaskColumn::done), day(0), 1);
        plan(add(ten, QStringLiteral("Old plan")), day(-5), 1);
        ProjectTask* both = add(ten, QStringLiteral("Old and new"));
        plan(both, day(-6), 1);
        plan(both, day(2), 2);
        plan(add(twoAgain, QStringLiteral("Next week")), day(8), 1);
        plan(add(twoAgain, QStringLiteral("Old plan 2")), day(-2), 3);
        add(ten, QStringLiteral("Due Friday"), TaskColumn::todo, day(4));
        add(ten, QStringLiteral("Overdue"), TaskColumn::todo, day(-20));
        add(ten, QStringLiteral("Due later"), TaskColumn::todo, day(7));
        plan(makeTask(nullptr, QStringLiteral("Loose"), TaskColumn::todo), day(0), 0.5);
        makeTask(nullptr, QStringLiteral("Loose unplanned"), TaskColumn::todo);
        add(shipped, QStringLiteral("Shipped task"));
        add(projectNamed(QStringLiteral("Later")), QStringLiteral("Later task"));
        add(projectNamed(QStringLiteral("Revived")), QStringLiteral("Revived task"));
        for (int i = 0; i < 3; ++i)
            plan(add(ten, QStringLiteral("Monday %1").arg(i)), day(0), 2 - i);
    }
};

TEST_F(WeekPoolTest, ThePoolAndDaysReadFromStoredRowsAgreeWithTheRulesWithAndWithoutUnsavedChanges)
{
    makeBench();
    saveAndReopen();
    {
        SCOPED_TRACE("as saved");
        expectTheWalksAnswers();
    }

    // Unsaved changes of every kind the pool depends on, on a store of which
    // only these objects are in memory.
    saveAndReopen();
    taskNamed(QStringLiteral("Task 10"))->setTitle(QStringLiteral("Task 11"));
    taskNamed(QStringLiteral("Idea"))->setColumn(TaskColumn::done);
    taskNamed(QStringLiteral("Fix 3"))->setColumn(TaskColumn::todo);
    projectNamed(QStringLiteral("Later"))->setStage(Stage::done);
    projectNamed(QStringLiteral("Revived"))->setStage(Stage::building);
    projectNamed(QStringLiteral("Project 10"))->setName(QStringLiteral("Project 1"));
    context->remove(taskNamed(QStringLiteral("Old plan"))->livePlannedDays().value(0));
    plan(taskNamed(QStringLiteral("Task 1")), day(3), 1);
    taskNamed(QStringLiteral("Next week"))->livePlannedDays().value(0)->setDay(day(-3));
    taskNamed(QStringLiteral("Old plan 2"))->livePlannedDays().value(0)->setTask(taskNamed(QStringLiteral("Check")));
    context->remove(taskNamed(QStringLiteral("Due later")));
    taskNamed(QStringLiteral("Task 1b"))->setProject(projectNamed(QStringLiteral("Project 2")));
    taskNamed(QStringLiteral("Overdue"))->setDue(day(5));
    add(projectNamed(QStringLiteral("project 2")), QStringLiteral("Task 5"));
    context->remove(projectNamed(QStringLiteral("Shipped")));
    ASSERT_TRUE(context->hasChanges());
    SCOPED_TRACE("with unsaved changes");
    expectTheWalksAnswers();
}

// What the window keeps of the store between readings of the week goes with
// every change it depends on, so each reading agrees with the rules, before
// the change is saved and after.
TEST_F(WeekPoolTest, EachChangeShowsInTheNextReadingThroughTheKeptCacheBeforeAndAfterItsSave)
{
    makeBench();
    saveAndReopen();
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a task moves to another column", [&] { taskNamed(QStringLiteral("Fix 3"))->setColumn(TaskColumn::review); }},
        {"a task is done", [&] { taskNamed(QStringLiteral("Task 1"))->setColumn(TaskColumn::done); }},
        {"a task comes back from done", [&] { taskNamed(QStringLiteral("Finished"))->setColumn(TaskColumn::todo); }},
        {"a task is planned this week", [&] { plan(taskNamed(QStringLiteral("Idea")), day(3), 1); }},
        {"a plan moves to an earlier week",
         [&] { taskNamed(QStringLiteral("Next week"))->livePlannedDays().value(0)->setDay(day(-3)); }},
        {"a plan is taken away",
         [&] { context->remove(taskNamed(QStringLiteral("Old plan"))->livePlannedDays().value(0)); }},
        {"a task falls due within the week", [&] { taskNamed(QStringLiteral("Due later"))->setDue(day(5)); }},
        {"a task moves to another project",
         [&] { taskNamed(QStringLiteral("Task 1b"))->setProject(projectNamed(QStringLiteral("Project 2"))); }},
        {"a task is added", [&] { add(projectNamed(QStringLiteral("Project 10")), QStringLiteral("Task 5")); }},
        {"a task is deleted", [&] { context->remove(taskNamed(QStringLiteral("Check"))); }},
        {"a project is added with a task",
         [&] { add(makeProject(QStringLiteral("Annex")), QStringLiteral("Annex task")); }},
        {"a project is done", [&] { projectNamed(QStringLiteral("Later"))->setStage(Stage::done); }},
        {"a project is deleted", [&] { context->remove(projectNamed(QStringLiteral("project 2"))); }},
    };
    expectTheWalksAnswers();
    for (const auto& [change, make] : changes) {
        SCOPED_TRACE(change);
        make();
        // Read once the change is announced and still waits to be saved,
        // then once it is saved.
        ASSERT_TRUE(waitForPostedEvents());
        expectTheWalksAnswers();
        ASSERT_TRUE(context->save().has_value());
        ASSERT_TRUE(waitForPostedEvents());
        expectTheWalksAnswers();
    }
}

// What the pool reads ahead for the window's first showing of the week is
// taken only while it still says what the store holds: the reading agrees with
// the rules whether the read ahead has landed or is under way, and when a
// change comes, or is saved, before it is taken.
TEST_F(WeekPoolTest, TheReadAheadIsTakenOnlyWhileNoChangeCameAfterIt)
{
    makeBench();
    const auto landed = [] { QThreadPool::globalInstance()->waitForDone(); };
    int turn = 0;
    const auto change = [&] {
        ++turn;
        taskNamed(QStringLiteral("Task 1"))->setColumn(turn % 2 ? TaskColumn::done : TaskColumn::todo);
        plan(taskNamed(QStringLiteral("Idea")), day(turn % 7), turn);
    };
    const struct {
        const char* when;
        std::function<void()> before;
    } cases[] = {
        {"taken at once", [] {}},
        {"taken once landed, its news not yet heard", [&] { landed(); }},
        {"taken once its news is heard",
         [&] {
             landed();
             ASSERT_TRUE(waitForPostedEvents());
         }},
        {"a change saved after it landed",
         [&] {
             landed();
             change();
             ASSERT_TRUE(context->save().has_value());
         }},
        {"a change saved while it may be under way",
         [&] {
             change();
             ASSERT_TRUE(context->save().has_value());
         }},
        {"a change unsaved after it landed",
         [&] {
             landed();
             change();
         }},
    };
    for (const auto& [when, before] : cases) {
        SCOPED_TRACE(when);
        saveAndReopen();
        kept().readAhead();
        before();
        expectTheWalksAnswers();
    }
    // Nothing is read ahead over a change waiting to be saved: the save that
    // writes it touches no object, so a read from before it would be kept.
    SCOPED_TRACE("a change unsaved before it is asked for, then saved");
    saveAndReopen();
    change();
    ASSERT_TRUE(waitForPostedEvents());
    kept().readAhead();
    landed();
    expectTheWalksAnswers();
    ASSERT_TRUE(context->save().has_value());
    ASSERT_TRUE(waitForPostedEvents());
    expectTheWalksAnswers();
}

// The card lists read the pool a batch at a time; however it is cut, the
// pieces join up to the whole pool in order.
TEST_F(WeekPoolTest, ThePoolReadInPiecesJoinsUpToThePoolReadWhole)
{
    for (int p = 0; p < 3; ++p) {
        Project* project = makeProject(QStringLiteral("Project %1").arg(3 - p));
        for (int t = 0; t < 7; ++t)
            add(project, QStringLiteral("Task %1").arg((t * 5) % 7), t % 3 ? TaskColumn::todo : TaskColumn::doing);
    }
    for (const qsizetype piece : {1, 4, 10}) {
        saveAndReopen();
        const WeekPlan plan = read();
        WeekPool& pool = *plan.shownPool();
        ASSERT_EQ(pool.size(), 21);
        QStringList read;
        for (qsizetype from = 0; from < pool.size(); from += piece)
            read += described(pool.tasks(from, from + piece));
        EXPECT_EQ(read, described(walkWeek(*context, now, now, {}, calendar).pool)) << piece;
    }
}

} // namespace
