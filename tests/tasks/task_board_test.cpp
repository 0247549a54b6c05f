#include "project/project_screen_fixture.h"

#include "model/bench_save.h"
#include "model/remote_source.h"
#include "platform/reference_date.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_card.h"
#include "tasks/week_drag.h"
#include "time/time_keeper.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class TaskBoardTest : public ProjectScreenTest {
protected:
    void SetUp() override
    {
        ProjectScreenTest::SetUp();
        project = makeProject(QStringLiteral("Lathe"));
    }

    TaskBoard* makeBoard()
    {
        auto* board = new TaskBoard(state, *context, clock, *project, &host);
        board->resize(host.size());
        host.show();
        return board;
    }

    ProjectTask* keyed(const QString& title, TaskColumn column, double key)
    {
        ProjectTask* task = makeTask(project, title, column);
        task->setSortIndex(key);
        return task;
    }

    static TaskBoardColumn* column(TaskBoard& board, TaskColumn which)
    {
        for (TaskBoardColumn* column : board.columns())
            if (column->column() == which)
                return column;
        return nullptr;
    }

    static QStringList titles(const TaskBoardColumn& column)
    {
        QStringList out;
        for (const TaskCard* card : column.cards())
            out.append(card->titleText());
        return out;
    }

    static TaskCard* card(TaskBoard& board, TaskColumn which, const QString& title)
    {
        for (TaskCard* card : column(board, which)->cards())
            if (card->titleText() == title)
                return card;
        return nullptr;
    }

    // Drops `text` on `target` as a drag would; true when the drop was taken.
    static bool drop(QWidget* target, const QString& text)
    {
        QMimeData mime;
        mime.setText(text);
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        event.setAccepted(false);
        // Straight to the widget: the application passes on no drop while no
        // drag of its own is under way.
        static_cast<QObject*>(target)->event(&event);
        return event.isAccepted();
    }

    bool saved() { return !context->hasChanges(); }

    TimeKeeper clock{*context, defaults};
    Project* project = nullptr;
};

TEST_F(TaskBoardTest, AnEmptyProjectShowsEveryColumnWithItsEmptyTextAndNoControl)
{
    makeTask(project, QStringLiteral("Parked"), TaskColumn::backlog);
    TaskBoard* board = makeBoard();
    const QList<std::pair<TaskColumn, QString>> rows = {
        {TaskColumn::todo, QStringLiteral("Nothing queued.")},
        {TaskColumn::doing, QStringLiteral("Nothing open.")},
        {TaskColumn::review, QStringLiteral("Nothing to review.")},
        {TaskColumn::done, QStringLiteral("Nothing finished yet.")},
    };
    ASSERT_EQ(board->columns().size(), rows.size());
    for (const auto& [which, empty] : rows) {
        SCOPED_TRACE(rawText(which).toStdString());
        TaskBoardColumn* view = column(*board, which);
        // A backlog task is in no column and in no count.
        EXPECT_EQ(view->countText(), QStringLiteral("0"));
        EXPECT_EQ(view->emptyText(), empty);
        EXPECT_TRUE(view->cards().isEmpty());
        EXPECT_TRUE(view->showAllText().isEmpty());
    }
}

TEST_F(TaskBoardTest, EqualKeysAreShownInTheOrderTheyWereMade)
{
    ProjectTask* later = keyed(QStringLiteral("Later"), TaskColumn::todo, 2);
    ProjectTask* earlier = keyed(QStringLiteral("Earlier"), TaskColumn::todo, 2);
    later->setCreatedAt(QDateTime::currentDateTimeUtc());
    earlier->setCreatedAt(later->createdAt().addSecs(-60));
    keyed(QStringLiteral("First"), TaskColumn::todo, 1);
    TaskBoard* board = makeBoard();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)),
              (QStringList{QStringLiteral("First"), QStringLiteral("Earlier"), QStringLiteral("Later")}));
}

TEST_F(TaskBoardTest, TheDoneColumnShowsItsLatestTenUntilAskedForAll)
{
    for (int i = 1; i <= 10; ++i)
        keyed(QStringLiteral("Done %1").arg(i), TaskColumn::done, i);
    TaskBoard* board = makeBoard();
    TaskBoardColumn* done = column(*board, TaskColumn::done);
    EXPECT_EQ(done->cards().size(), 10);
    EXPECT_TRUE(done->showAllText().isEmpty());

    keyed(QStringLiteral("Done 11"), TaskColumn::done, 11);
    board->rebuild();
    EXPECT_EQ(done->countText(), QStringLiteral("11"));
    EXPECT_EQ(done->showAllText(), QStringLiteral("1 done before these"));
    ASSERT_EQ(done->cards().size(), 10);
    EXPECT_EQ(done->cards().front()->titleText(), QStringLiteral("Done 2"));

    done->toggleShowsAllDone();
    EXPECT_EQ(done->cards().size(), 11);
    EXPECT_EQ(done->showAllText(), QStringLiteral("Show the latest 10"));
    EXPECT_EQ(done->countText(), QStringLiteral("11"));

    done->toggleShowsAllDone();
    EXPECT_EQ(done->cards().size(), 10);
    EXPECT_EQ(done->countText(), QStringLiteral("11"));
    // The cap is the done column's alone.
    for (int i = 1; i <= 12; ++i)
        keyed(QStringLiteral("Open %1").arg(i), TaskColumn::doing, i);
    board->rebuild();
    EXPECT_EQ(column(*board, TaskColumn::doing)->cards().size(), 12);
    EXPECT_TRUE(column(*board, TaskColumn::doing)->showAllText().isEmpty());
}

// Where a dropped card lands: the sort key it gets and the column's order after.
TEST_F(TaskBoardTest, DropsPlaceTheTaskByTheColumnsKeys)
{
    struct Row {
        const char* name;
        const char* onto; // a card's title, or null for the column's empty part
        double key;
        QStringList order;
    };
    const QList<Row> rows = {
        {"end of column", nullptr, 21, {"A", "B", "C", "Moved"}},
        {"before the first card", "A", 9, {"Moved", "A", "B", "C"}},
        {"between two cards", "C", 17.5, {"A", "B", "Moved", "C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        project = makeProject(QString::fromLatin1(row.name));
        keyed(QStringLiteral("A"), TaskColumn::doing, 10);
        keyed(QStringLiteral("B"), TaskColumn::doing, 15);
        keyed(QStringLiteral("C"), TaskColumn::doing, 20);
        ProjectTask* moved = keyed(QStringLiteral("Moved"), TaskColumn::todo, 1);
        ASSERT_TRUE(saveBench(*context));
        TaskBoard* board = makeBoard();
        state.setDraggingTaskID(moved->id());
        state.setOverTaskColumn(TaskColumn::doing);
        QWidget* target = row.onto
                              ? static_cast<QWidget*>(card(*board, TaskColumn::doing, QString::fromLatin1(row.onto)))
                              : column(*board, TaskColumn::doing);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(drop(target, WeekDrag::payload(*moved)));
        // The drag is over whatever the drop did.
        EXPECT_FALSE(state.draggingTaskID());
        EXPECT_FALSE(state.overTaskColumn());
        EXPECT_EQ(moved->column(), TaskColumn::doing);
        EXPECT_EQ(moved->sortIndex(), row.key);
        EXPECT_TRUE(saved());
        board->rebuild();
        EXPECT_EQ(titles(*column(*board, TaskColumn::doing)), row.order);
        EXPECT_EQ(column(*board, TaskColumn::todo)->emptyText(), QStringLiteral("Nothing queued."));
        delete board;
    }
}

TEST_F(TaskBoardTest, ADropBetweenKeysWithNoRoomRenumbersTheColumn)
{
    keyed(QStringLiteral("A"), TaskColumn::todo, 1);
    ProjectTask* b = keyed(QStringLiteral("B"), TaskColumn::todo, std::nextafter(1.0, 2.0));
    ProjectTask* moved = keyed(QStringLiteral("Moved"), TaskColumn::review, 1);
    ASSERT_TRUE(saveBench(*context));
    TaskBoard* board = makeBoard();
    EXPECT_TRUE(drop(card(*board, TaskColumn::todo, QStringLiteral("B")), WeekDrag::payload(*moved)));
    EXPECT_EQ(b->sortIndex(), 2);
    EXPECT_GT(moved->sortIndex(), 1);
    EXPECT_LT(moved->sortIndex(), 2);
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)),
              (QStringList{QStringLiteral("A"), QStringLiteral("Moved"), QStringLiteral("B")}));
    EXPECT_TRUE(saved());
}

TEST_F(TaskBoardTest, DropsThatNameNoTaskOfTheProjectOrChangeNothingSaveNothing)
{
    ProjectTask* first = keyed(QStringLiteral("First"), TaskColumn::todo, 1);
    ProjectTask* last = keyed(QStringLiteral("Last"), TaskColumn::todo, 2);
    Project* other = makeProject(QStringLiteral("Other"));
    ProjectTask* foreign = makeTask(other, QStringLiteral("Foreign"), TaskColumn::todo);
    ASSERT_TRUE(saveBench(*context));
    TaskBoard* board = makeBoard();
    const QString id = WeekDrag::payload(*last);
    const QList<std::pair<const char*, QString>> rows = {
        {"not a UUID", QStringLiteral("not a task")},
        {"braced UUID", QLatin1Char('{') + id + QLatin1Char('}')},
        {"day part not a number", id + QStringLiteral("|soon")},
        {"day part with a blank", id + QStringLiteral("| 100")},
        {"a task of another project", WeekDrag::payload(*foreign)},
        {"a task that is not in the store", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {"already last by exactly one", id},
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        state.setDraggingTaskID(last->id());
        EXPECT_FALSE(drop(column(*board, TaskColumn::todo), text));
        EXPECT_FALSE(state.draggingTaskID());
        EXPECT_EQ(last->sortIndex(), 2);
        EXPECT_TRUE(saved());
    }
    SCOPED_TRACE("onto itself");
    EXPECT_FALSE(drop(card(*board, TaskColumn::todo, QStringLiteral("Last")), id));
    EXPECT_TRUE(saved());
    EXPECT_EQ(first->sortIndex(), 1);
}

TEST_F(TaskBoardTest, ALastTaskOffByMoreThanOneIsRenumberedAndAWeekPayloadsDayIsIgnored)
{
    keyed(QStringLiteral("First"), TaskColumn::todo, 1);
    ProjectTask* last = keyed(QStringLiteral("Last"), TaskColumn::todo, 7);
    ProjectTask* doing = keyed(QStringLiteral("Doing"), TaskColumn::doing, 4);
    ASSERT_TRUE(saveBench(*context));
    TaskBoard* board = makeBoard();
    EXPECT_TRUE(drop(column(*board, TaskColumn::todo), WeekDrag::payload(*last)));
    EXPECT_EQ(last->sortIndex(), 2);
    EXPECT_TRUE(saved());

    const QDateTime day = ReferenceDate::date(700000000);
    EXPECT_TRUE(drop(column(*board, TaskColumn::todo), WeekDrag::payload(*doing, day)));
    EXPECT_EQ(doing->column(), TaskColumn::todo);
    EXPECT_EQ(doing->sortIndex(), 3);
    EXPECT_TRUE(saved());
}

TEST_F(TaskBoardTest, ALongColumnMakesItsCardsAsItScrollsDown)
{
    const int total = int(TaskBoardColumn::cardBatch) * 2 + 5;
    for (int i = 1; i <= total; ++i)
        keyed(QStringLiteral("Task %1").arg(i), TaskColumn::todo, i);
    TaskBoard* board = makeBoard();
    TaskBoardColumn* todo = column(*board, TaskColumn::todo);
    EXPECT_EQ(todo->countText(), QString::number(total));
    ASSERT_EQ(todo->cards().size(), TaskBoardColumn::cardBatch);
    auto* scroll = todo->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    while (todo->cards().size() < total) {
        const qsizetype before = todo->cards().size();
        // The column's new length reaches the scroll bar through a few layout passes.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        ASSERT_GT(todo->cards().size(), before);
    }
    EXPECT_EQ(todo->cards().back()->titleText(), QStringLiteral("Task %1").arg(total));
}

TEST_F(TaskBoardTest, TheEditedTaskHasNoCardAndTheOthersStay)
{
    ProjectTask* edited = keyed(QStringLiteral("Edited"), TaskColumn::todo, 1);
    keyed(QStringLiteral("Other"), TaskColumn::todo, 2);
    TaskBoard* board = makeBoard();
    state.setEditingTaskID(edited->id());
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)), QStringList{QStringLiteral("Other")});
    state.setEditingTaskID(std::nullopt);
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)).size(), 2);
}

TEST_F(TaskBoardTest, AColumnIsHighlightedOnlyForThisWindowsTaskDrag)
{
    ProjectTask* task = keyed(QStringLiteral("Task"), TaskColumn::todo, 1);
    TaskBoard* board = makeBoard();
    TaskBoardColumn* doing = column(*board, TaskColumn::doing);
    state.setOverTaskColumn(TaskColumn::doing);
    EXPECT_FALSE(doing->isHighlighted());
    state.setDraggingTaskID(task->id());
    EXPECT_TRUE(doing->isHighlighted());
    EXPECT_FALSE(column(*board, TaskColumn::todo)->isHighlighted());
    EXPECT_DOUBLE_EQ(card(*board, TaskColumn::todo, QStringLiteral("Task"))->opacity(), 0.35);
}

TEST_F(TaskBoardTest, ACardShowsItsMarksBadgesAndMenuByTheTask)
{
    ProjectTask* task = keyed(QStringLiteral("Plain"), TaskColumn::todo, 1);
    TaskBoard* board = makeBoard();
    const auto shown = [&] {
        board->rebuild();
        return card(*board, task->column(), QStringLiteral("Plain"));
    };
    EXPECT_TRUE(shown()->badgeTexts().isEmpty());
    EXPECT_TRUE(shown()->markNames().isEmpty());

    task->setPriority(Priority::low);
    task->setIsUnseen(true);
    task->setSource(QStringLiteral("an agent"));
    task->setRepeatsEvery(14);
    task->setNextKindRaw(QStringLiteral("dated"));
    TaskCard* marked = shown();
    EXPECT_EQ(marked->badgeTexts(), QStringList{QStringLiteral("LOW")});
    EXPECT_EQ(marked->markNames(), (QStringList{QStringLiteral("unseen"), QStringLiteral("filed"),
                                                QStringLiteral("repeat"), QStringLiteral("!")}));
    EXPECT_EQ(marked->filedByTip(), QStringLiteral("Filed by an agent"));
    EXPECT_EQ(marked->repeatTip(), QStringLiteral("Repeats fortnightly"));
    EXPECT_EQ(TaskCard::repeatText(3), QStringLiteral("Repeats every 3 days"));

    task->setNextKindRaw(QStringLiteral("no such kind"));
    task->setSource(std::nullopt);
    EXPECT_EQ(shown()->markNames(), (QStringList{QStringLiteral("unseen"), QStringLiteral("repeat")}));

    // Done: no badges, the rule's stripe, no hand-over even with a repository.
    auto* remote = context->insert(
        ModelObject::make<RemoteSource>(QStringLiteral("acme"), QStringLiteral("lathe"), QString(), Provider::github));
    project->setRemote(remote);
    const auto menuTexts = [&](TaskCard* card) {
        std::unique_ptr<QMenu> menu(card->makeMenu(nullptr));
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts.append(action->text());
        return texts;
    };
    task->setBranchName(QStringLiteral("fix/plain"));
    EXPECT_EQ(menuTexts(shown()), (QStringList{QStringLiteral("Open Task"), QStringLiteral("Start the Clock on This"),
                                               QStringLiteral("Open fix/plain in Code"),
                                               QStringLiteral("Hand to Agent"), QStringLiteral("Move to")}));
    task->setColumn(TaskColumn::done);
    TaskCard* done = shown();
    EXPECT_TRUE(done->badgeTexts().isEmpty());
    EXPECT_EQ(done->stripeColour(), done->look().palette.rule);
    EXPECT_FALSE(menuTexts(done).contains(QStringLiteral("Hand to Agent")));
}

TEST_F(TaskBoardTest, MoveToListsOtherUnfinishedProjectsInTheFileManagersOrderAndMovesThere)
{
    makeProject(QStringLiteral("Site 10"));
    Project* nine = makeProject(QStringLiteral("Site 9"));
    makeProject(QStringLiteral("Finished"), Stage::done);
    QStringList names;
    for (const Project* target : TaskCard::moveTargets(*context, *project))
        names.append(target->name());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Site 9"), QStringLiteral("Site 10")}));

    ProjectTask* task = keyed(QStringLiteral("Wanders"), TaskColumn::doing, 1);
    ASSERT_TRUE(saveBench(*context));
    TaskBoard* board = makeBoard();
    std::unique_ptr<QMenu> menu(card(*board, TaskColumn::doing, QStringLiteral("Wanders"))->makeMenu(nullptr));
    QMenu* move = menu->actions().back()->menu();
    ASSERT_NE(move, nullptr);
    const QList<QAction*> targets = move->actions();
    const auto ninth = std::ranges::find_if(targets, [](const QAction* a) { return a->text() == u"Site 9"; });
    ASSERT_NE(ninth, targets.end());
    (*ninth)->trigger();
    EXPECT_EQ(task->project(), nine);
    EXPECT_EQ(task->column(), TaskColumn::doing);
    EXPECT_TRUE(saved());
}

} // namespace
