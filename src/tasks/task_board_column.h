#pragma once

#include "model/task_column.h"
#include "screenkit/card_column.h"

#include <QDateTime>
#include <QList>

class AppState;
class ModelContext;
class Project;
class ProjectTask;
class QuietButton;
class TaskCard;
class TaskEditor;
class TimeKeeper;

// One column of a project's task board: its head and the count of all its
// tasks, then its cards in board order, or its empty text. The done column
// shows only its latest ten cards until its control asks for all of them. The
// column and each card take drops of dragged tasks; the column is highlighted
// while one of this window's task drags is over it.
class TaskBoardColumn : public CardColumn {
    Q_OBJECT
public:
    // Cards the done column shows until the user asks for all.
    static constexpr int doneCap = 10;
    // Cards made at a time as the column scrolls down.
    static constexpr qsizetype cardBatch = 40;

    TaskBoardColumn(AppState& state, ModelContext& context, TimeKeeper& clock, Project& project, TaskColumn column,
                    QWidget* parent = nullptr);

    TaskColumn column() const { return m_column; }
    // Shows the column's tasks as the model has them now.
    void refresh(const QDateTime& now);

    // The cards made so far: the first `cardBatch` of the column, and more as it scrolls.
    QList<TaskCard*> cards() const { return m_cards; }
    // The inline editor while it edits a task of this column.
    TaskEditor* editor() const { return m_editor; }
    using CardColumn::emptyText;
    // The show-all control's text; empty while it is hidden.
    QString showAllText() const;
    void toggleShowsAllDone();
    bool isHighlighted() const override;

    static QString head(TaskColumn column);
    static QString emptyText(TaskColumn column);

protected:
    void buildMoreCards() override;
    void markOver() override;
    void clearOver() override;
    void dropEvent(QDropEvent* event) override;

private:
    void startDrag(TaskCard* card);
    void dropEditor();

    AppState& m_state;
    ModelContext& m_context;
    TimeKeeper& m_clock;
    Project& m_project;
    TaskColumn m_column;
    bool m_showsAllDone = false;
    QuietButton* m_showAll = nullptr;
    QList<ProjectTask*> m_shown;
    QList<TaskCard*> m_cards;
    TaskEditor* m_editor = nullptr;
    QDateTime m_now;
};
