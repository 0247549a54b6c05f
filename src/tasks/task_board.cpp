#include "tasks/task_board.h"

#include "app/app_state.h"
#include "model/stored_sync_marks.h"
#include "platform/store/model_context.h"
#include "tasks/task_board_column.h"

#include <QHBoxLayout>
#include <QPainter>

TaskBoard::TaskBoard(AppState& state, ModelContext& context, TimeKeeper& clock, Project& project, QWidget* parent)
    : KitWidget(parent)
{
    setObjectName(QStringLiteral("task-board"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The board's own ground shows through the gaps as the rules between columns.
    layout->setSpacing(1);
    for (TaskColumn column : allCases<TaskColumn>()) {
        auto* view = new TaskBoardColumn(state, context, clock, project, column, this);
        layout->addWidget(view, 1);
        m_columns.append(view);
    }
    m_rebuildTimer.setSingleShot(true);
    m_rebuildTimer.setInterval(0);
    connect(&m_rebuildTimer, &QTimer::timeout, this, &TaskBoard::rebuild);
    const auto later = [this] { m_rebuildTimer.start(); };
    connect(&context, &ModelContext::changed, this, [&context, later] {
        if (!StoredSyncMarks::onlyMarks(context.touchedObjects()))
            later();
    });
    connect(&state.modals(), &BenchModals::editingTaskIDChanged, this, later);
    rebuild();
}

void TaskBoard::rebuild()
{
    m_rebuildTimer.stop();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (TaskBoardColumn* column : std::as_const(m_columns))
        column->refresh(now);
}

void TaskBoard::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.rule);
}

#include "moc_task_board.cpp"
