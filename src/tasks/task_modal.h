#pragma once

#include "ui/kit_widget.h"

#include <memory>

class AccentButton;
class AppState;
class BoardText;
class FolderWatcher;
class ModelContext;
class Project;
class ProjectTask;
class QuietButton;
class QUndoStack;
class QVBoxLayout;
class TaskBranchStart;
class TaskForm;
class TaskModalState;
class TaskView;

// The task modal's content: an existing task read-only with Hand to Agent and
// Edit, or the form for a new or edited task with Delete task, Cancel and
// Add/Save, and the last problem between them. Files dropped anywhere on it
// are attached. The window puts it in its modal frame: content() as the body,
// footerBar() in the footer row, title() as the title (titleChanged() follows
// the chosen project), dismiss() as the frame's dismissal.
class TaskModal : public KitWidget {
    Q_OBJECT
public:
    static constexpr int modalWidth = 600;

    // A new task for `project`, or for one the user picks.
    TaskModal(AppState& state, ModelContext& context, QUndoStack* undoStack, const TaskBranchStart& branchStart,
              Project* project, QWidget* parent = nullptr);
    // An existing task of `project`.
    TaskModal(AppState& state, ModelContext& context, QUndoStack* undoStack, const TaskBranchStart& branchStart,
              ProjectTask& task, Project& project, QWidget* parent = nullptr);
    ~TaskModal() override;

    TaskModalState& state() const { return *m_modal; }
    QString title() const;
    QWidget* footerBar() const { return m_footer; }
    // None until the task exists and is looked at.
    TaskView* view() const { return m_view; }
    TaskForm* form() const { return m_form; }
    bool isDropping() const { return m_dropping; }
    // Whether the modal waits on disk for files still coming.
    bool watchesArrivals() const { return m_arrivals != nullptr; }

    QuietButton* deleteButton() const { return m_delete; }
    QuietButton* handButton() const { return m_hand; }
    QuietButton* cancelButton() const { return m_cancel; }
    AccentButton* saveButton() const { return m_save; }
    AccentButton* editButton() const { return m_edit; }
    BoardText* problemLine() const { return m_problem; }

    void dismiss();

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TaskModal(AppState& state, ModelContext& context, std::unique_ptr<TaskModalState> modal, QWidget* parent);
    void showState();
    void setDropping(bool dropping);
    void watchArrivals();

    AppState& m_state;
    ModelContext& m_context;
    std::unique_ptr<TaskModalState> m_modal;
    QVBoxLayout* m_layout = nullptr;
    TaskView* m_view = nullptr;
    TaskForm* m_form = nullptr;
    QWidget* m_footer = nullptr;
    QuietButton* m_delete = nullptr;
    QuietButton* m_hand = nullptr;
    BoardText* m_problem = nullptr;
    QuietButton* m_cancel = nullptr;
    AccentButton* m_save = nullptr;
    AccentButton* m_edit = nullptr;
    FolderWatcher* m_arrivals = nullptr;
    bool m_dropping = false;
    bool m_wasEditing = false;
    QString m_title;
};
