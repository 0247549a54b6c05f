/*
 * Holds a draft of one task's fields and writes it to the model on save(). Setters change the
 * draft and emit changed(), which listeners answer by reading everything again. Whether m_task is
 * set decides between creating and editing, and save() sets it as soon as a new task is inserted.
 * When a branch is wanted, save() returns early with m_isSaving set, and finishBranchStart() later
 * completes or reports the work. A failure lands in m_problem, which keeps the modal open after a
 * save. load() must run first, as it sets the chosen project.
 */
#include "tasks/task_modal_state.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/branch_prefix.h"
#include "model/branch_slug.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/task_deletion.h"
#include "model/task_file.h"
#include "platform/calendar.h"
#include "platform/name_order.h"
#include "platform/store/model_context.h"
#include "platform/user_file_reader.h"
#include "tasks/task_branch_start.h"

#include <QFileInfo>

#include <algorithm>

TaskModalState::TaskModalState(AppState& state, ModelContext& context, QUndoStack* undoStack,
                               const TaskBranchStart& branchStart, Project* project, QObject* parent)
    : QObject(parent), m_state(state), m_context(context), m_undoStack(undoStack), m_branchStart(branchStart),
      m_project(project), m_isEditing(true)
{}

// m_isEditing keeps its default of false, so an existing task opens for viewing, whereas the
// create constructor starts in the form.
TaskModalState::TaskModalState(AppState& state, ModelContext& context, QUndoStack* undoStack,
                               const TaskBranchStart& branchStart, ProjectTask& task, Project& project, QObject* parent)
    : QObject(parent), m_state(state), m_context(context), m_undoStack(undoStack), m_branchStart(branchStart),
      m_task(&task), m_project(&project)
{}

void TaskModalState::load()
{
    m_chosen = m_project;
    if (m_task) {
        refreshAttachments();
        m_title = m_task->title();
        m_note = m_task->note();
        m_column = m_task->column();
        m_priority = m_task->priority();
        m_nextKind = m_task->nextKind();
        m_due = m_task->due();
        m_repeatsEvery = m_task->repeatsEvery();
        // Only a task without a branch gets a suggested name, since save() never starts a second
        // branch for one that has its own.
        if (!m_task->branchName())
            m_branch = branchName(m_state.wide().branchPrefix(), m_task->issueRef(), m_task->title());
    }
    // refreshAttachments() has already emitted once, before the title and the other fields were
    // read, so this emit is what shows listeners the loaded values.
    Q_EMIT changed();
}

// Goes by the window state and not by mode(): a create that has saved its task is in edit mode,
// though creating() may still be what holds the modal open.
void TaskModalState::close()
{
    if (m_state.modals().creating())
        m_state.modals().setCreating(std::nullopt);
    m_state.modals().setCreatingForDay(std::nullopt);
    m_state.modals().setTaskModalID(std::nullopt);
}

void TaskModalState::startEditing()
{
    m_isEditing = true;
    Q_EMIT changed();
}

void TaskModalState::cancel()
{
    // A task just made by this modal was not opened through taskModalID(), so without that id
    // Cancel closes instead of turning to the view. In the other case load() overwrites the draft
    // with the task's stored values, which drops the edits.
    if (m_task && m_isEditing && m_state.modals().taskModalID()) {
        load();
        m_problem.reset();
        m_isEditing = false;
        Q_EMIT changed();
        return;
    }
    close();
}

void TaskModalState::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    if (showsBranchRow() && !m_branchEdited) {
        // A title that yields no slug empties the name instead of leaving a bare prefix.
        const QString slug = branchSlug(title);
        // The follow's own write: it does not count as the user's edit.
        assignBranch(slug.isEmpty() ? QString() : prefix(m_state.wide().branchPrefix()) + slug);
    }
    Q_EMIT changed();
}

// This setter and the plain ones below emit even for an unchanged value, so a slot on changed()
// must not call them unconditionally or it would loop.
void TaskModalState::setNote(const QString& note)
{
    m_note = note;
    Q_EMIT changed();
}

void TaskModalState::setColumn(TaskColumn column)
{
    m_column = column;
    Q_EMIT changed();
}

void TaskModalState::setPriority(Priority priority)
{
    m_priority = priority;
    Q_EMIT changed();
}

void TaskModalState::setNextKind(NextKind kind)
{
    m_nextKind = kind;
    Q_EMIT changed();
}

void TaskModalState::setDue(std::optional<QDateTime> due)
{
    m_due = std::move(due);
    Q_EMIT changed();
}

void TaskModalState::setRepeatsEvery(std::optional<int> days)
{
    m_repeatsEvery = days;
    Q_EMIT changed();
}

void TaskModalState::setChosen(Project* project)
{
    m_chosen = project;
    Q_EMIT changed();
}

void TaskModalState::setMakesBranch(bool makes)
{
    m_makesBranch = makes;
    Q_EMIT changed();
}

// Neither marks the name as edited nor emits; callers do both where it applies.
void TaskModalState::assignBranch(const QString& branch)
{
    m_branch = branch;
}

void TaskModalState::setBranch(const QString& branch)
{
    // Matters beyond saving a signal: a field that echoes back the name it was just given would
    // otherwise count as the user's edit and stop the name following the title.
    if (branch == m_branch)
        return;
    assignBranch(branch);
    m_branchEdited = true;
    Q_EMIT changed();
}

BranchPrefix TaskModalState::foundPrefix(const QString& branch)
{
    for (BranchPrefix candidate : {BranchPrefix::feature, BranchPrefix::fix, BranchPrefix::hotfix, BranchPrefix::chore})
        if (branch.startsWith(prefix(candidate)))
            return candidate;
    return BranchPrefix::none;
}

void TaskModalState::choosePrefix(BranchPrefix picked)
{
    // The old prefix is cut off before the new one is put on, so prefixes never pile up. If
    // nothing but a prefix was there, the name becomes empty. The pick counts as an edit, so later
    // titles leave the name alone.
    const QString rest = m_branch.mid(prefix(foundPrefix(m_branch)).size());
    m_state.wide().setBranchPrefix(picked);
    assignBranch(rest.isEmpty() ? QString() : prefix(picked) + rest);
    m_branchEdited = true;
    Q_EMIT changed();
}

bool TaskModalState::showsBranchRow() const
{
    return m_chosen && m_chosen->remote();
}

// The same three conditions guard save(); keep the two in step, or the button will be enabled for
// a save that does nothing.
bool TaskModalState::canSave() const
{
    return !m_title.trimmed().isEmpty() && !m_isSaving && m_chosen;
}

// Splitting first keeps the slashes away from branchSlug(), and the join puts a single one between
// the parts left, so "a//b" becomes "a/b".
QString TaskModalState::branchPathSlug(const QString& text)
{
    QStringList parts;
    for (const QString& part : text.split(QLatin1Char('/')))
        if (const QString slug = branchSlug(part); !slug.isEmpty())
            parts.append(slug);
    return parts.join(QLatin1Char('/'));
}

QList<TaskAttachments::File> TaskModalState::files() const
{
    if (m_task)
        return m_attached;
    QList<TaskAttachments::File> files;
    for (const QString& path : m_staged) {
        const QFileInfo info(path);
        // A staged file has no id yet and counts as here even if it has vanished, with size 0, so
        // the modal never waits on disk for it.
        files.append({std::nullopt, path, info.exists() ? info.size() : 0, true});
    }
    return files;
}

void TaskModalState::refreshAttachments()
{
    m_attached.clear();
    if (!m_task)
        return;
    for (TaskFile* file : TaskAttachments::files(m_task->id(), m_context)) {
        const QString path = TaskAttachments::path(*file);
        // The size comes from the stored row and only the last field from disk, so a file still on
        // its way can be listed with its size.
        m_attached.append({file->id(), path, file->bytes(), QFileInfo(path).isFile()});
    }
    Q_EMIT changed();
}

void TaskModalState::addFiles(const QStringList& paths)
{
    QStringList kept = paths;
    // A relative path would depend on the process's working directory, so only absolute ones are
    // kept.
    kept.removeIf([](const QString& path) { return !QFileInfo(path).isAbsolute(); });
    if (kept.isEmpty())
        return;
    if (!m_task) {
        for (const QString& path : std::as_const(kept))
            if (!m_staged.contains(path))
                m_staged.append(path);
        Q_EMIT changed();
        return;
    }
    // An existing task gets its files at once, without waiting for save(). The refresh below also
    // emits changed(), which brings any problem set by attach() on screen.
    attach(kept, m_task->id());
    (void)saveBench(m_context);
    refreshAttachments();
}

void TaskModalState::removeFile(const TaskAttachments::File& file)
{
    if (!m_task) {
        m_staged.removeAll(file.path);
        Q_EMIT changed();
        return;
    }
    if (file.id) {
        // The File passed in is only a copy, so the row is looked up again by id. If it has gone
        // meanwhile nothing is removed, and the refresh at the end drops the stale entry.
        const QList<TaskFile*> rows = TaskAttachments::files(m_task->id(), m_context);
        const auto row = std::ranges::find_if(rows, [&](const TaskFile* f) { return f->id() == *file.id; });
        if (row != rows.end()) {
            if (const auto removed = TaskAttachments::remove(**row, m_context); !removed)
                m_problem = removed.error().message();
            (void)saveBench(m_context);
        }
    }
    refreshAttachments();
}

void TaskModalState::save()
{
    const QString trimmed = m_title.trimmed();
    if (trimmed.isEmpty() || m_isSaving || !m_chosen)
        return;
    // An old problem must go first, since the check before close() would take it for a failure of
    // this save.
    m_problem.reset();
    if (m_task) {
        ProjectTask& task = *m_task;
        BenchActions::moveToProject(task, *m_chosen, m_column);
        task.setTitle(trimmed);
        task.setNote(m_note);
        task.setPriority(m_priority);
        task.setNextKind(m_nextKind);
        task.setDue(m_due);
        task.setRepeatsEvery(m_repeatsEvery);
        // True means the branch is still being started: finishBranchStart() then closes the modal
        // or shows the problem, so save() must not go on to close().
        if (!task.branchName() && startBranchIfAsked(task))
            return;
    } else {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ProjectTask* task = m_context.insert(ModelObject::make<ProjectTask>(
            trimmed, m_note, m_column, m_priority, m_nextKind, m_due, now, m_chosen->nextSortIndex(m_column)));
        task->setRepeatsEvery(m_repeatsEvery);
        task->setProject(m_chosen);
        // From here on the modal edits the task it made.
        m_task = task;
        m_project = m_chosen;
        if (!m_staged.isEmpty()) {
            attach(m_staged, task->id());
            m_staged.clear();
            refreshAttachments();
        }
        if (const std::optional<QDateTime> day = m_state.modals().creatingForDay()) {
            const Calendar calendar = Calendar::current();
            BenchActions::planTask(*task, *day, TaskPlacement::end(),
                                   BenchActions::tasksPlanned(*day, m_context, calendar),
                                   BenchActions::Leaving::nothing(), m_context, calendar);
        }
        if (startBranchIfAsked(*task))
            return;
    }
    (void)saveBench(m_context);
    // A file that could not be copied keeps the modal open on the saved task,
    // with the reason shown.
    if (m_problem) {
        Q_EMIT changed();
        return;
    }
    close();
}

// Stops at the first failure but keeps what was copied before it: of three paths with a bad second
// one, the first stays attached and the third is not tried.
void TaskModalState::attach(const QStringList& paths, const QUuid& taskID)
{
    for (const QString& path : paths) {
        const auto added = TaskAttachments::add({path}, taskID, m_context);
        if (!added) {
            m_problem = added.error().message();
            return;
        }
        // An empty result is a success that added nothing, so the path is opened again just to
        // learn why. Only "not a regular file" keeps the reader's own message; every other outcome
        // is reported as no longer there.
        if (added->isEmpty()) {
            // Skipped: gone since it was picked, or something that is no
            // regular file took its place.
            const auto opened = UserFileReader::open(path);
            m_problem = !opened && opened.error().kind() == UserFileError::Kind::notRegular
                            ? opened.error().message()
                            : QStringLiteral("“%1” couldn't be attached: it is no longer there.")
                                  .arg(QFileInfo(path).fileName());
            return;
        }
    }
}

bool TaskModalState::startBranchIfAsked(ProjectTask& task)
{
    // Slugged before the test, so text that leaves no slug counts as no name and the save goes on
    // without a branch.
    const QString name = branchPathSlug(m_branch);
    if (!m_makesBranch || !showsBranchRow() || name.isEmpty())
        return false;
    // The task is named after the branch only once the branch is made.
    (void)saveBench(m_context);
    // Set before start(), so that even an answer arriving at once finds the flag up and
    // finishBranchStart() can lower it. Until then save() and canSave() refuse.
    m_isSaving = true;
    Q_EMIT changed();
    const QUuid taskID = task.id();
    m_branchStart.start(name, *m_chosen, this, [this, taskID, name](std::optional<QString> problem) {
        finishBranchStart(taskID, name, problem);
    });
    return true;
}

// On failure the task is already saved but has no branch name, so pressing Save again retries the
// branch. On success an attachment problem from the same save still keeps the modal open, and a
// further save skips the branch because the task now has one.
void TaskModalState::finishBranchStart(const QUuid& taskID, const QString& name, const std::optional<QString>& problem)
{
    m_isSaving = false;
    if (problem) {
        m_problem = *problem;
        Q_EMIT changed();
        return;
    }
    // The task may have gone meanwhile (deleted in another window): look it up.
    const QList<ProjectTask*> live = m_chosen ? m_chosen->liveTasks() : QList<ProjectTask*>();
    const auto task = std::ranges::find_if(live, [&](const ProjectTask* t) { return t->id() == taskID; });
    if (task != live.end()) {
        (*task)->setBranchName(name);
        (void)saveBench(m_context);
    }
    // Shown even when the task is gone, as the branch itself was made.
    m_state.wide().showReadStatus(QStringLiteral("Branch %1 started.").arg(name));
    if (!m_problem) {
        close();
        return;
    }
    Q_EMIT changed();
}

void TaskModalState::deleteTask()
{
    if (!m_task)
        return;
    TaskDeletion::remove(*m_task, m_context, m_undoStack);
    // Cleared before close(), so nothing that reacts to the closing gets the removed task from
    // task().
    m_task = nullptr;
    close();
}

void TaskModalState::handToAgent()
{
    if (!m_task || !m_project)
        return;
    // Uses m_project, the project the task is stored on, and not m_chosen, which may be a pick not
    // yet saved.
    m_state.startHandover(*m_project, *m_task, AppState::Notice::shown, AppState::AgentView::terminal);
    close();
}

void TaskModalState::openInCode()
{
    if (m_task && m_project && m_project->remote())
        m_state.openInCode(*m_project, m_task->branchName());
}

QList<Project*> TaskModalState::unfinishedProjects(ModelContext& context)
{
    // A failed fetch gives an empty list, the same as having no unfinished projects.
    QList<Project*> projects =
        context.fetch<Project>(StoreRequest{.predicate = StorePredicate::notEqual("stage", rawText(Stage::done))})
            .value_or(QList<Project*>());
    // The stored stage picks the rows; an unsaved finish is looked at here.
    projects.removeIf([](const Project* p) { return p->isDeleted() || p->stage() == Stage::done; });
    const NameOrder order;
    // Stable, so projects whose names compare equal keep the order in which they were fetched.
    std::ranges::stable_sort(projects,
                             [&order](const Project* a, const Project* b) { return order(a->name(), b->name()); });
    return projects;
}

#include "moc_task_modal_state.cpp"
