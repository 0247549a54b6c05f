#pragma once

#include "model/branch_prefix.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "model/task_attachments.h"
#include "model/task_column.h"
#include "tasks/task_branch_start.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppState;
class ModelContext;
class Project;
class ProjectTask;
class QUndoStack;

// What the task modal holds and does, without a widget: the form's values,
// the two modes, saving, starting the task's branch and deleting with undo.
// Nothing is written to the task before save(), except attachments of a task
// that exists, which are added and removed at once.
//
// A create that saved its task turns the modal into the editing of that task,
// so when it stays open (a branch that could not be started, a file that could
// not be copied) pressing Add again saves the same task and never makes a
// second one.
class TaskModalState : public QObject {
    Q_OBJECT
public:
    enum class Mode { create, edit };

    // Create mode for `project` (none: the user picks one).
    TaskModalState(AppState& state, ModelContext& context, QUndoStack* undoStack, const TaskBranchStart& branchStart,
                   Project* project, QObject* parent = nullptr);
    // Edit mode for a task of `project`.
    TaskModalState(AppState& state, ModelContext& context, QUndoStack* undoStack, const TaskBranchStart& branchStart,
                   ProjectTask& task, Project& project, QObject* parent = nullptr);

    Mode mode() const { return m_task ? Mode::edit : Mode::create; }
    ProjectTask* task() const { return m_task; }
    // The project the modal was opened for (in create mode, none when the user
    // picks one), or the project of the task it saved.
    Project* modeProject() const { return m_project; }

    // Reads the form's values from the task (edit mode) and the chosen project.
    void load();
    // Ends the modal by clearing the window state that opened it; saves nothing.
    void close();
    void startEditing();
    // "Cancel": back to viewing the task while editing one, else close.
    void cancel();

    QString title() const { return m_title; }
    // The user's title; while the branch row shows and the user has not written
    // the branch name, the name follows the title.
    void setTitle(const QString& title);
    QString note() const { return m_note; }
    void setNote(const QString& note);
    TaskColumn column() const { return m_column; }
    void setColumn(TaskColumn column);
    Priority priority() const { return m_priority; }
    void setPriority(Priority priority);
    NextKind nextKind() const { return m_nextKind; }
    void setNextKind(NextKind kind);
    std::optional<QDateTime> due() const { return m_due; }
    void setDue(std::optional<QDateTime> due);
    std::optional<int> repeatsEvery() const { return m_repeatsEvery; }
    void setRepeatsEvery(std::optional<int> days);
    Project* chosen() const { return m_chosen; }
    void setChosen(Project* project);

    bool makesBranch() const { return m_makesBranch; }
    void setMakesBranch(bool makes);
    QString branch() const { return m_branch; }
    // The user's own edit of the branch name: the title no longer drives it.
    void setBranch(const QString& branch);
    bool branchEdited() const { return m_branchEdited; }
    // Replaces the prefix found at the start of the name, and makes it the
    // app-wide default.
    void choosePrefix(BranchPrefix prefix);
    static BranchPrefix foundPrefix(const QString& branch);
    // The branch editor is shown only for a project with a repository; a branch
    // is started only while it is.
    bool showsBranchRow() const;

    std::optional<QString> problem() const { return m_problem; }
    bool isSaving() const { return m_isSaving; }
    bool isEditing() const { return m_isEditing; }
    bool canSave() const;

    // The files the modal shows: the task's attachments, or before the task
    // exists the files chosen for it.
    QList<TaskAttachments::File> files() const;
    void addFiles(const QStringList& paths);
    void removeFile(const TaskAttachments::File& file);
    void refreshAttachments();

    void save();
    // Deletes the edited task with an undo step "Delete Task", then closes.
    void deleteTask();
    // Hands the task to a coding agent in the Code section, then closes.
    void handToAgent();
    // Opens the Code section on the task's branch.
    void openInCode();

    // The projects a task can be put on: live and unfinished, in the file
    // manager's order of names.
    static QList<Project*> unfinishedProjects(ModelContext& context);

    // Each "/"-separated part of the text made a slug; empty parts dropped.
    static QString branchPathSlug(const QString& text);

Q_SIGNALS:
    void changed();

private:
    bool startBranchIfAsked(ProjectTask& task);
    void finishBranchStart(const QUuid& taskID, const QString& name, const std::optional<QString>& problem);
    void assignBranch(const QString& branch);
    // Copies the files in one at a time, so a file that is no longer there, or
    // is no regular file, is named rather than skipped; the first failure
    // becomes the problem.
    void attach(const QStringList& paths, const QUuid& taskID);

    AppState& m_state;
    ModelContext& m_context;
    QUndoStack* m_undoStack;
    // A copy: the window may make a fresh one for each modal.
    TaskBranchStart m_branchStart;
    ProjectTask* m_task = nullptr;
    Project* m_project = nullptr;

    QString m_title;
    QString m_note;
    TaskColumn m_column = TaskColumn::todo;
    Priority m_priority = Priority::medium;
    NextKind m_nextKind = NextKind::doIt;
    std::optional<QDateTime> m_due;
    std::optional<int> m_repeatsEvery;
    bool m_makesBranch = false;
    QString m_branch;
    bool m_branchEdited = false;
    Project* m_chosen = nullptr;
    std::optional<QString> m_problem;
    bool m_isSaving = false;
    bool m_isEditing = false;
    QList<TaskAttachments::File> m_attached;
    QStringList m_staged;
};
