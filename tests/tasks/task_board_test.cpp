#include "project/project_screen_fixture.h"

#include "app/window_undo.h"
#include "model/bench_save.h"
#include "model/remote_source.h"
#include "platform/calendar.h"
#include "platform/reference_date.h"
#include "support/drop_text.h"
#include "support/wait_until.h"
#include "tasks/choice_chips.h"
#include "tasks/due_control.h"
#include "tasks/task_board.h"
#include "tasks/task_board_column.h"
#include "tasks/task_card.h"
#include "tasks/task_editor.h"
#include "tasks/week_drag.h"
#include "time/time_keeper.h"
#include "ui/accent_button.h"
#include "ui/quiet_button.h"
#include "ui/select_chip.h"
#include "ui/unseen_dot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDropEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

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
        state.drag().setDraggingTaskID(moved->id());
        state.drag().setOverTaskColumn(TaskColumn::doing);
        QWidget* target = row.onto
                              ? static_cast<QWidget*>(card(*board, TaskColumn::doing, QString::fromLatin1(row.onto)))
                              : column(*board, TaskColumn::doing);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(dropText(target, WeekDrag::payload(*moved)));
        // The drag is over whatever the drop did.
        EXPECT_FALSE(state.drag().draggingTaskID());
        EXPECT_FALSE(state.drag().overTaskColumn());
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
    EXPECT_TRUE(dropText(card(*board, TaskColumn::todo, QStringLiteral("B")), WeekDrag::payload(*moved)));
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
        state.drag().setDraggingTaskID(last->id());
        EXPECT_FALSE(dropText(column(*board, TaskColumn::todo), text));
        EXPECT_FALSE(state.drag().draggingTaskID());
        EXPECT_EQ(last->sortIndex(), 2);
        EXPECT_TRUE(saved());
    }
    SCOPED_TRACE("onto itself");
    EXPECT_FALSE(dropText(card(*board, TaskColumn::todo, QStringLiteral("Last")), id));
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
    EXPECT_TRUE(dropText(column(*board, TaskColumn::todo), WeekDrag::payload(*last)));
    EXPECT_EQ(last->sortIndex(), 2);
    EXPECT_TRUE(saved());

    const QDateTime day = ReferenceDate::date(700000000);
    EXPECT_TRUE(dropText(column(*board, TaskColumn::todo), WeekDrag::payload(*doing, day)));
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
    state.modals().setEditingTaskID(edited->id());
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)), QStringList{QStringLiteral("Other")});
    state.modals().setEditingTaskID(std::nullopt);
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)).size(), 2);
}

TEST_F(TaskBoardTest, AColumnIsHighlightedOnlyForThisWindowsTaskDrag)
{
    ProjectTask* task = keyed(QStringLiteral("Task"), TaskColumn::todo, 1);
    TaskBoard* board = makeBoard();
    TaskBoardColumn* doing = column(*board, TaskColumn::doing);
    state.drag().setOverTaskColumn(TaskColumn::doing);
    EXPECT_FALSE(doing->isHighlighted());
    state.drag().setDraggingTaskID(task->id());
    EXPECT_TRUE(doing->isHighlighted());
    EXPECT_FALSE(column(*board, TaskColumn::todo)->isHighlighted());
    EXPECT_DOUBLE_EQ(card(*board, TaskColumn::todo, QStringLiteral("Task"))->opacity(), 0.35);
}

// A card's drag says which task is dragged until the mouse lets go (the
// offscreen platform ends the drag itself at once).
TEST_F(TaskBoardTest, ADraggedCardMarksItsTaskUntilTheDragEnds)
{
    ProjectTask* task = keyed(QStringLiteral("Task"), TaskColumn::todo, 1);
    TaskBoard* board = makeBoard();
    TaskCard* dragged = card(*board, TaskColumn::todo, QStringLiteral("Task"));
    ASSERT_NE(dragged, nullptr);
    Q_EMIT dragged->dragStarted(dragged);
    EXPECT_EQ(state.drag().draggingTaskID(), task->id());
    EXPECT_DOUBLE_EQ(dragged->opacity(), 0.35);
    EXPECT_TRUE(waitUntil([&] { return !state.drag().draggingTaskID(); }));
}

// A left press on a card drags it once the mouse has moved the platform's
// drag distance from where it went down, and only then; a right press or a
// move after the release drags nothing.
TEST_F(TaskBoardTest, APressMovedTheDragDistanceDragsTheCard)
{
    keyed(QStringLiteral("Task"), TaskColumn::todo, 1);
    TaskBoard* board = makeBoard();
    const int distance = QApplication::startDragDistance();
    const struct {
        const char* name;
        Qt::MouseButton button;
        int moved;
        bool releasedFirst;
        bool drags;
    } cases[] = {
        {"short of the distance", Qt::LeftButton, distance - 1, false, false},
        {"the distance", Qt::LeftButton, distance, false, true},
        {"a right press", Qt::RightButton, distance * 2, false, false},
        {"after the release", Qt::LeftButton, distance * 2, true, false},
    };
    for (const auto& each : cases) {
        TaskCard* dragged = card(*board, TaskColumn::todo, QStringLiteral("Task"));
        ASSERT_NE(dragged, nullptr);
        QSignalSpy drags(dragged, &TaskCard::dragStarted);
        const QPoint at(20, dragged->height() / 2);
        QTest::mousePress(dragged, each.button, {}, at);
        if (each.releasedFirst)
            QTest::mouseRelease(dragged, each.button, {}, at);
        const QPoint to = at + QPoint(each.moved, 0);
        QMouseEvent move(QEvent::MouseMove, to, dragged->mapToGlobal(to), Qt::NoButton,
                         each.releasedFirst ? Qt::NoButton : each.button, Qt::NoModifier);
        QCoreApplication::sendEvent(dragged, &move);
        EXPECT_EQ(drags.count(), each.drags ? 1 : 0) << each.name;
        if (!each.releasedFirst)
            QTest::mouseRelease(dragged, each.button, {}, to);
        EXPECT_TRUE(waitUntil([&] { return !state.drag().draggingTaskID(); })) << each.name;
    }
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
    // The pointer over the unseen mark finds the kit's dot and its tip.
    const auto unseenDot = [](TaskCard* shown) -> UnseenDot* {
        for (auto* dot : shown->findChildren<UnseenDot*>())
            if (dot->isVisibleTo(shown) && shown->childAt(dot->geometry().center()) == dot)
                return dot;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return unseenDot(marked) != nullptr; }));
    EXPECT_EQ(unseenDot(marked)->toolTip(), QStringLiteral("Added since you last opened this"));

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

namespace {

class TaskEditorTest : public TaskBoardTest {
protected:
    TaskEditor* openEditor(TaskBoard& board, ProjectTask& task)
    {
        state.modals().setEditingTaskID(task.id());
        board.rebuild();
        QCoreApplication::processEvents();
        return column(board, task.column())->editor();
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
};

TEST_F(TaskEditorTest, TheEditorStandsInTheCardsPlaceAndLeavingWithoutSaveWritesNothing)
{
    keyed(QStringLiteral("Before"), TaskColumn::todo, 1);
    ProjectTask* task = keyed(QStringLiteral("Edited"), TaskColumn::todo, 2);
    keyed(QStringLiteral("After"), TaskColumn::todo, 3);
    task->setPriority(Priority::high);
    const QDateTime due = QDateTime::currentDateTimeUtc().addDays(3);
    task->setDue(due);
    ASSERT_TRUE(saveBench(*context));
    TaskBoard* board = makeBoard();
    TaskEditor* editor = openEditor(*board, *task);
    ASSERT_NE(editor, nullptr);
    const QList<TaskCard*> cards = column(*board, TaskColumn::todo)->cards();
    ASSERT_EQ(cards.size(), 2);
    const QLayout* rows = editor->parentWidget()->layout();
    EXPECT_EQ(rows->indexOf(editor), rows->indexOf(cards[0]) + 1);
    EXPECT_EQ(rows->indexOf(cards[1]), rows->indexOf(editor) + 1);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Edited"));
    EXPECT_TRUE(editor->titleField()->hasFocus());
    EXPECT_TRUE(editor->priorityChips()->chip(0)->isSelected());
    EXPECT_TRUE(editor->dueControl()->dateField()->isVisible());

    // What is typed survives a redraw caused by a change elsewhere.
    editor->titleField()->selectAll();
    QTest::keyClicks(editor->titleField(), QStringLiteral("Typed"));
    click(editor->priorityChips()->chip(2));
    click(editor->dueControl()->clearButton());
    EXPECT_TRUE(editor->dueControl()->addChip()->isVisible());
    keyed(QStringLiteral("Elsewhere"), TaskColumn::done, 1);
    ASSERT_TRUE(saveBench(*context));
    board->rebuild();
    ASSERT_EQ(column(*board, TaskColumn::todo)->editor(), editor);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Typed"));
    click(editor->cancelButton());

    const struct {
        const char* name;
        std::function<void(TaskEditor&)> leave;
    } exits[] = {
        {"escape", [](TaskEditor& e) { QTest::keyClick(e.titleField(), Qt::Key_Escape); }},
        {"cancel", [](TaskEditor& e) { click(e.cancelButton()); }},
        {"blank title and return",
         [](TaskEditor& e) {
             e.titleField()->setText(QStringLiteral("   "));
             EXPECT_FALSE(e.saveButton()->isEnabled());
             QTest::keyClick(e.titleField(), Qt::Key_Return);
         }},
    };
    for (const auto& exit : exits) {
        SCOPED_TRACE(exit.name);
        TaskEditor* shown = openEditor(*board, *task);
        ASSERT_NE(shown, nullptr);
        // Each opening starts from the stored task.
        EXPECT_EQ(shown->titleField()->text(), QStringLiteral("Edited"));
        shown->titleField()->setText(QStringLiteral("Changed"));
        click(shown->priorityChips()->chip(2));
        exit.leave(*shown);
        EXPECT_FALSE(state.modals().editingTaskID());
        EXPECT_EQ(task->title(), QStringLiteral("Edited"));
        EXPECT_EQ(task->priority(), Priority::high);
        EXPECT_EQ(task->due(), due);
        EXPECT_TRUE(saved());
    }
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::todo)),
              (QStringList{QStringLiteral("Before"), QStringLiteral("Edited"), QStringLiteral("After")}));
}

TEST_F(TaskEditorTest, SaveWritesTheTrimmedTitlePriorityAndDueAndDeleteIsUndone)
{
    ProjectTask* task = keyed(QStringLiteral("Plane the door"), TaskColumn::doing, 1);
    ASSERT_TRUE(saveBench(*context));
    const QUuid id = task->id();
    TaskBoard* board = makeBoard();
    TaskEditor* editor = openEditor(*board, *task);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->priorityChips()->chip(1)->isSelected());
    editor->titleField()->setText(QStringLiteral("  Plane the door again \n"));
    click(editor->priorityChips()->chip(2));
    click(editor->dueControl()->addChip());
    click(editor->saveButton());
    EXPECT_FALSE(state.modals().editingTaskID());
    EXPECT_EQ(task->title(), QStringLiteral("Plane the door again"));
    EXPECT_EQ(task->priority(), Priority::low);
    EXPECT_EQ(task->due(), Calendar::current().startOfDay(QDateTime::currentDateTimeUtc()));
    EXPECT_TRUE(saved());

    editor = openEditor(*board, *task);
    ASSERT_NE(editor, nullptr);
    click(editor->deleteButton());
    EXPECT_FALSE(state.modals().editingTaskID());
    EXPECT_TRUE(project->liveTasks().isEmpty());
    EXPECT_TRUE(saved());
    QUndoStack& undo = windowUndo(state);
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Task"));
    undo.undo();
    ASSERT_EQ(project->liveTasks().size(), 1);
    EXPECT_EQ(project->liveTasks().front()->id(), id);
    board->rebuild();
    EXPECT_EQ(titles(*column(*board, TaskColumn::doing)), QStringList{QStringLiteral("Plane the door again")});
}

} // namespace
