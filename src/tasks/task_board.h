#pragma once

#include "ui/kit_widget.h"

#include <QList>
#include <QTimer>

class AppState;
class ModelContext;
class Project;
class TaskBoardColumn;
class TimeKeeper;

// A project's task board: the columns To do, In progress, In review and Done
// side by side with a rule between them, each taking a quarter of the width.
// It follows the model context and the task being edited, and shows the change
// on the next turn of the event loop.
class TaskBoard : public KitWidget {
    Q_OBJECT
public:
    TaskBoard(AppState& state, ModelContext& context, TimeKeeper& clock, Project& project, QWidget* parent = nullptr);

    QList<TaskBoardColumn*> columns() const { return m_columns; }
    // Shows the model as it is now, without waiting for the event loop.
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TaskBoardColumn*> m_columns;
    QTimer m_rebuildTimer;
};
