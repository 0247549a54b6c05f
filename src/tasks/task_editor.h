#pragma once

#include "model/priority.h"
#include "ui/kit_widget.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

class AccentButton;
class AppState;
class ChoiceChips;
class DueControl;
class ModelContext;
class ProjectTask;
class QLineEdit;
class QuietButton;
class QUndoStack;

// The inline editor that stands in a task board column in place of the card of
// the task named by BenchModals::editingTaskID: the title, the priority and the
// due date. Its values stay its own until Save writes all three and saves;
// Cancel and Escape write nothing; Delete deletes the task with an undo step.
// Every way out clears editingTaskID, which puts the card back.
class TaskEditor : public KitWidget {
    Q_OBJECT
public:
    TaskEditor(AppState& state, ModelContext& context, QUndoStack* undoStack, ProjectTask& task,
               QWidget* parent = nullptr);

    QUuid taskID() const { return m_taskID; }
    QLineEdit* titleField() const { return m_title; }
    ChoiceChips* priorityChips() const { return m_priorityChips; }
    DueControl* dueControl() const { return m_due; }
    AccentButton* saveButton() const { return m_save; }
    QuietButton* cancelButton() const { return m_cancel; }
    QuietButton* deleteButton() const { return m_delete; }
    Priority priority() const { return m_priority; }

    // Reads the task's stored values and takes the keyboard focus.
    void load();
    void save();
    void cancel();
    void remove();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLook();
    void showState();

    AppState& m_state;
    ModelContext& m_context;
    QUndoStack* m_undoStack;
    ProjectTask& m_task;
    QUuid m_taskID;
    Priority m_priority = Priority::medium;
    QLineEdit* m_title = nullptr;
    ChoiceChips* m_priorityChips = nullptr;
    DueControl* m_due = nullptr;
    AccentButton* m_save = nullptr;
    QuietButton* m_cancel = nullptr;
    QuietButton* m_delete = nullptr;
};
