#pragma once

#include "ui/kit_widget.h"

#include <QList>
#include <QPointer>

class AppState;
class CodeWorkspace;
class Project;
class ProjectTask;
class RoundedField;
class TaskChoice;

// Where a task is handed to an agent from a checkout agents do not work on
// (the repository's default branch): a task typed in, handed over with
// Return, or one of the project's open tasks, doing ones first, handed over
// with a click. The agent then works on a branch and worktree of its own.
class HandOffChooser : public KitWidget {
    Q_OBJECT

public:
    // At most this many of the project's tasks are offered.
    static constexpr int mostTasks = 12;

    HandOffChooser(CodeWorkspace& workspace, AppState* state, Project* project, QString branch,
                   QWidget* parent = nullptr);

    // The project's open tasks in the order offered: doing first, then by
    // sort index, tasks that tie in the project's own order.
    static QList<ProjectTask*> tasks(const Project* project);

    RoundedField& field() const { return *m_field; }
    const QList<TaskChoice*>& choices() const { return m_choices; }

    // Hands over the typed task.
    void submit();
    void handOver(ProjectTask& task);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void handOffTyped(const QString& title);

    CodeWorkspace& m_workspace;
    QPointer<AppState> m_state;
    Project* m_project;
    QString m_branch;
    RoundedField* m_field;
    QList<TaskChoice*> m_choices;
};
