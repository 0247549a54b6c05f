/*
 * Fills one board column with cards for the project's tasks and keeps it in step with the drag and
 * modal state reached through AppState. A refresh takes a new list of tasks, deletes the old cards
 * and builds a first batch; later batches carry on from the number of rows already made. One row
 * may belong to the inline editor instead of a card, and that widget can outlive a refresh while
 * the cards do not. Drops on a card and on the column take the same route through TaskDrop::onto.
 */
#include "tasks/task_board_column.h"

#include "app/app_state.h"
#include "app/window_undo.h"
#include "model/project.h"
#include "model/project_task.h"
#include "tasks/task_card.h"
#include "tasks/task_drop.h"
#include "tasks/task_editor.h"
#include "ui/card_chain.h"
#include "ui/quiet_button.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

const GSFont emptyStyle = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);

// emptyStyle has to stay above this: constants in one file are initialised in the order they are
// defined, and this one reads it.
const CardColumn::Style columnStyle{.head = GSFont::columnHeadSmall,
                                    .count = GSFont::mono,
                                    .headInsets = QMargins(16, 14, 16, 10),
                                    .cardInsets = QMargins(12, 0, 12, 12),
                                    .cardSpacing = 7,
                                    .empty = emptyStyle,
                                    .reach = 1};

} // namespace

TaskBoardColumn::TaskBoardColumn(AppState& state, ModelContext& context, TimeKeeper& clock, Project& project,
                                 TaskColumn column, QWidget* parent)
    : CardColumn(head(column), emptyText(column), columnStyle, parent), m_state(state), m_context(context),
      m_clock(clock), m_project(project), m_column(column)
{
    setObjectName(QStringLiteral("task-column-") + rawText(column));
    m_showAll = new QuietButton(QString(), emptyStyle, std::nullopt, ground());
    m_showAll->hide();
    connect(m_showAll, &KitButton::clicked, this, &TaskBoardColumn::toggleShowsAllDone);
    addAboveCards(m_showAll, Qt::AlignLeft);

    // Both signals it is connected to feed isHighlighted(), so a change in either has to redraw
    // the column's ground.
    const auto repaint = [this] { repaintGround(); };
    connect(&m_state.drag(), &BenchDrag::overTaskColumnChanged, this, repaint);
    // An editor that is left goes at once, so the next one starts afresh.
    connect(&m_state.modals(), &BenchModals::editingTaskIDChanged, this, [this] {
        // The ID also changes when another task's editor opens, so the comparison covers both that
        // and an edit that simply ends.
        if (m_editor && m_state.modals().editingTaskID() != m_editor->taskID())
            dropEditor();
    });
    connect(&m_state.drag(), &BenchDrag::draggingTaskIDChanged, this, repaint);
}

QString TaskBoardColumn::head(TaskColumn column)
{
    switch (column) {
    case TaskColumn::todo:
        return QStringLiteral("TO DO");
    case TaskColumn::doing:
        return QStringLiteral("IN PROGRESS");
    case TaskColumn::review:
        return QStringLiteral("IN REVIEW");
    case TaskColumn::done:
        return QStringLiteral("DONE");
    case TaskColumn::backlog:
        return QString();
    }
    // The switch has no default, so a compiler can warn about an enumerator added later; this
    // return covers a value that matches no case.
    return QString();
}

QString TaskBoardColumn::emptyText(TaskColumn column)
{
    switch (column) {
    case TaskColumn::todo:
        return QStringLiteral("Nothing queued.");
    case TaskColumn::doing:
        return QStringLiteral("Nothing open.");
    case TaskColumn::review:
        return QStringLiteral("Nothing to review.");
    case TaskColumn::done:
        return QStringLiteral("Nothing finished yet.");
    case TaskColumn::backlog:
        return QString();
    }
    return QString();
}

void TaskBoardColumn::refresh(const QDateTime& now)
{
    m_now = now;
    // Taken before the cards are deleted, since an ID outlives them and a pointer would not;
    // giveBack() below matches it against the new cards.
    const std::optional<QUuid> keyed = CardChain::keyed(m_cards, &TaskCard::taskID);
    for (TaskCard* card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    const QList<ProjectTask*> tasks = m_project.tasksInColumn(m_column);
    const qsizetype count = tasks.size();
    const bool capped = m_column == TaskColumn::done && count > doneCap;
    // With 25 done tasks, mid(15) keeps the last ten of the list, so the model's order must put
    // the latest at the end. Exactly ten tasks are not capped.
    m_shown = capped && !m_showsAllDone ? tasks.mid(count - doneCap) : tasks;
    // The editor keeps what is typed in it across redraws while it edits the
    // same task; it goes with its task, or when the edit ends (see above).
    if (m_editor) {
        // Taken out before building, so that buildMoreCards() counts no rows yet; it is placed
        // again when its row comes up.
        removeCard(m_editor);
        m_editor->hide();
        // The search is in the shown tasks, so a task hidden again by the cap loses its editor
        // too.
        if (std::ranges::none_of(m_shown, [this](const ProjectTask* t) { return t->id() == m_editor->taskID(); }))
            dropEditor();
    }
    buildMoreCards();
    CardChain::giveBack(m_cards, &TaskCard::taskID, keyed);
    setCount(count);
    m_showAll->setVisible(capped);
    // A column of three tasks gives -7 in the second text, but the control is hidden whenever the
    // column is not capped.
    m_showAll->setTitle(m_showsAllDone ? QStringLiteral("Show the latest %1").arg(doneCap)
                                       : QStringLiteral("%1 done before these").arg(count - doneCap));
}

void TaskBoardColumn::buildMoreCards()
{
    // Cards are made a batch at a time as the column scrolls towards its end,
    // so a column of thousands opens with what fills the screen.
    // The row of the task being edited belongs to the inline editor.
    const qsizetype made = m_cards.size() + (m_editor && holdsCard(m_editor) ? 1 : 0);
    // The number of rows made is also the index of the next one: 39 cards and a placed editor make
    // 40, so the next batch covers rows 40 to 79. Once every row is made the loop does not run.
    const qsizetype end = std::min(m_shown.size(), made + cardBatch);
    for (qsizetype i = made; i < end; ++i) {
        ProjectTask* task = m_shown[i];
        if (m_state.modals().editingTaskID() == task->id()) {
            // A kept editor needs no check that it is for this task, because the handler in the
            // constructor drops it as soon as the editing ID moves elsewhere.
            if (!m_editor)
                m_editor = new TaskEditor(m_state, m_context, &windowUndo(m_state), *task, ground());
            placeCard(int(i), m_editor);
            m_editor->show();
            continue;
        }
        auto* card = new TaskCard(m_state, m_context, m_clock, *task, m_project, ground());
        // The editor is not in m_cards, so the card after its row is chained to the card before
        // it.
        CardChain::follow(m_cards.isEmpty() ? nullptr : m_cards.last(), card);
        card->setDropTarget({.entered = [this] { m_state.drag().setOverTaskColumn(m_column); },
                             .dropped =
                                 [this, task](const QMimeData& mime) {
                                     return TaskDrop::onto(m_state, m_context, m_project, m_column, task, mime);
                                 }});
        connect(card, &TaskCard::dragStarted, this, &TaskBoardColumn::startDrag);
        placeCard(int(i), card);
        // Later batches use the time of the last refresh, so due badges in one column are reckoned
        // from the same moment.
        card->refresh(m_now);
        m_cards.append(card);
    }
}

void TaskBoardColumn::dropEditor()
{
    // Callers make sure there is an editor. Its deletion waits for the event loop, as this can run
    // inside a signal handler with editor code still on the stack; the pointer is cleared at once
    // so that a new editor can be made meanwhile.
    removeCard(m_editor);
    m_editor->hide();
    m_editor->deleteLater();
    m_editor = nullptr;
}

QString TaskBoardColumn::showAllText() const
{
    // Asks whether the control would show if the column did, so the answer is right before the
    // window is on screen.
    return m_showAll->isVisibleTo(this) ? m_showAll->title() : QString();
}

void TaskBoardColumn::toggleShowsAllDone()
{
    m_showsAllDone = !m_showsAllDone;
    refresh(m_now);
}

void TaskBoardColumn::markOver()
{
    m_state.drag().setOverTaskColumn(m_column);
}

void TaskBoardColumn::clearOver()
{
    // Clears only its own mark: if the drag has already entered another column, the mark set there
    // must stay.
    if (m_state.drag().overTaskColumn() == m_column)
        m_state.drag().setOverTaskColumn(std::nullopt);
}

bool TaskBoardColumn::isHighlighted() const
{
    // The column mark alone is not enough, as it can be set while no task drag of this window is
    // under way.
    return m_state.drag().draggingTaskID() && m_state.drag().overTaskColumn() == m_column;
}

void TaskBoardColumn::dropEvent(QDropEvent* event)
{
    // Null stands where a card's drop passes its own task.
    event->setAccepted(TaskDrop::onto(m_state, m_context, m_project, m_column, nullptr, *event->mimeData()));
}

void TaskBoardColumn::startDrag(TaskCard* card)
{
    dragCard(*card, TaskDrop::payload(card->task()), [this, card] {
        // This ID is what isHighlighted() and the card's opacity() read. The day is emptied so
        // that none is left from an earlier drag.
        m_state.drag().setDraggingTaskID(card->taskID());
        m_state.drag().setDraggingFromDay(std::nullopt);
        m_state.drag().watchDrag([](BenchDrag& drag) { drag.endTaskDrag(); });
    });
}

#include "moc_task_board_column.cpp"
