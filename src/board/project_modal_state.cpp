/*
 * Holds the project modal's draft: load() fills it, the setters change it and emit changed(), and
 * save() writes it to the project or inserts a new one. Whether a project was given to the
 * constructor decides between editing and creating. Until save() the project's own fields are
 * untouched, so closing simply drops the draft. Deleting and disconnecting are different: they act
 * on the project at once, without save().
 */
#include "board/project_modal_state.h"

#include "account/project_placement.h"
#include "app/app_state.h"
#include "app/bench_modals.h"
#include "app/app_wide.h"
#include "board/project_removal.h"
#include "model/bench_save.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"
#include "stack/upgrade_report.h"

namespace {

// The batch task goes only while it waits in To Do: one the user has taken up
// stays theirs.
void withdrawBatchTask(Project& project, ModelContext& context)
{
    for (ProjectTask* task : project.liveTasks()) {
        if (task->upgradeKey() == UpgradeReport::batchKey && task->column() == TaskColumn::todo) {
            // Returning here removes one task at most and leaves the loop before it goes on past
            // the removed one.
            context.remove(task);
            return;
        }
    }
}

} // namespace

ProjectModalState::ProjectModalState(AppState& state, ModelContext& context, QObject* parent)
    : QObject(parent), m_state(state), m_context(context)
{}

ProjectModalState::ProjectModalState(AppState& state, ModelContext& context, Project& project, QObject* parent)
    : QObject(parent), m_state(state), m_context(context), m_project(&project)
{}

QString ProjectModalState::title() const
{
    return mode() == Mode::create ? QStringLiteral("New project") : QStringLiteral("Edit project");
}

// Ordered by sortIndex. A failed fetch gives an empty list, which the form cannot tell from having
// no categories.
QList<Category*> ProjectModalState::categories() const
{
    return m_context.fetch<Category>(StoreRequest{.sort = {{.column = QStringLiteral("sortIndex")}}})
        .value_or(QList<Category*>{});
}

QList<Stage> ProjectModalState::offeredStages() const
{
    QList<Stage> stages{Stage::idea, Stage::planning, Stage::building, Stage::ongoing};
    // Asks the project, not the draft. A finished project for which Building was just chosen still
    // offers Done, so the choice can be taken back before saving.
    if (m_project && m_project->isFinished())
        stages.append(Stage::done);
    return stages;
}

void ProjectModalState::load()
{
    if (m_project) {
        m_name = m_project->name();
        m_detail = m_project->detail();
        m_category = m_project->category();
        m_stage = m_project->stage();
        m_filesUpgrades = m_project->filesUpgrades();
    } else {
        const QList<Category*> all = categories();
        // A new project starts in the first category by sortIndex, or in none when there are none.
        m_category = all.isEmpty() ? nullptr : all.first();
    }
    Q_EMIT changed();
}

void ProjectModalState::setName(const QString& name)
{
    // The form writes values back to its widgets on changed(), and some of those call a setter
    // again. Returning on an equal value ends that loop; the other setters do the same for this
    // reason.
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void ProjectModalState::setDetail(const QString& detail)
{
    if (detail == m_detail)
        return;
    m_detail = detail;
    Q_EMIT changed();
}

void ProjectModalState::setCategory(Category* category)
{
    if (category == m_category)
        return;
    m_category = category;
    Q_EMIT changed();
}

void ProjectModalState::setStage(Stage stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    Q_EMIT changed();
}

// Changes the draft alone; tasks are filed or withdrawn in save().
void ProjectModalState::setFilesUpgrades(bool files)
{
    if (files == m_filesUpgrades)
        return;
    m_filesUpgrades = files;
    Q_EMIT changed();
}

bool ProjectModalState::canSave() const
{
    // The same test as in save(), so a name of three spaces leaves the button disabled and is
    // refused on Return as well.
    return !m_name.trimmed().isEmpty();
}

// False means the name was blank and nothing was touched. True means the draft was taken over,
// even if writing to the store failed.
bool ProjectModalState::save(const QDateTime& now)
{
    const QString name = m_name.trimmed();
    if (name.isEmpty())
        return false;
    if (m_project) {
        m_project->setName(name);
        // The description is kept as typed.
        m_project->setDetail(m_detail);
        m_project->setCategory(m_category);
        // Compared with the stored stage, so saving some other edit neither finishes nor reopens
        // the project. A change to Done goes through finish(), and any other change through
        // reopen(), also one from Idea to Building.
        if (m_stage != m_project->stage()) {
            // The same two moves as the board's; the modal never asks for a closing note.
            if (m_stage == Stage::done)
                m_project->finish(now, QString());
            else
                m_project->reopen(m_stage);
        }
        if (m_filesUpgrades != m_project->filesUpgrades()) {
            // Set before the sync, which is given the whole context rather than this project.
            // Switching off concerns this project's batch task alone.
            m_project->setFilesUpgrades(m_filesUpgrades);
            if (m_filesUpgrades)
                UpgradeReport::syncUpgradeTasks(m_context, now);
            else
                withdrawBatchTask(*m_project, m_context);
        }
    }
    // Inserted before saveBench(), so the new project is part of that save. It stays null when
    // editing.
    Project* made = m_project ? nullptr
                              : m_context.insert(ModelObject::make<Project>(name, m_category, m_stage, m_detail, now,
                                                                            std::nullopt, QString()));
    // A failure is recorded for the board's health marks; the changes stay
    // pending for the next save.
    (void)saveBench(m_context, now);
    // Read before closing, which may take this state with the modal.
    BenchModals& modals = m_state.modals();
    close();
    // Past close() only the locals `modals` and `made` are used, since the members may be gone
    // with this object.
    if (made)
        modals.setMadeProjectID(made->id());
    return true;
}

void ProjectModalState::close()
{
    if (m_state.modals().creating())
        m_state.modals().setCreating(std::nullopt);
    m_state.modals().setEditingProjectID(std::nullopt);
}

void ProjectModalState::setConfirmingDelete(bool confirming)
{
    if (confirming == m_confirmingDelete)
        return;
    m_confirmingDelete = confirming;
    Q_EMIT changed();
}

QString ProjectModalState::deleteTitle() const
{
    // The stored name, not the draft: a rename typed but not saved does not appear in the
    // question.
    return m_project ? QStringLiteral("Delete %1?").arg(m_project->name()) : QString();
}

QString ProjectModalState::deleteMessage() const
{
    return m_project ? ProjectRemoval::deleteMessage(*m_project) : QString();
}

std::expected<void, StoreError> ProjectModalState::deleteProject(const QDateTime& now)
{
    m_confirmingDelete = false;
    // In create mode there is nothing to delete, and that counts as success.
    if (!m_project)
        return {};
    const ProjectRemoval::Deleted deleted = ProjectRemoval::deleteProject(m_state, m_context, *m_project, now);
    // The modal is closed by now; the account's answer is heard by the app.
    if (deleted.key)
        ProjectPlacement::forget(*deleted.key, m_state.wide().account(), m_state.wide());
    return deleted.saved;
}

// Hides QObject::disconnect() in this class; dropping signal connections here takes the qualified
// name.
void ProjectModalState::disconnect()
{
    if (!m_project || !m_project->remote())
        return;
    ProjectPlacement::remove(*m_project, m_context, m_state.wide().account(), m_state.wide(), this,
                             [this](std::expected<void, ProjectPlacement::Failure> removed) {
                                 // Reached with the account's answer. A failure leaves the project
                                 // disconnected here and sets the text the form shows at its foot.
                                 if (!removed)
                                     m_problem = QStringLiteral("Disconnected here, but still in Tavrin: ") +
                                                 ProjectPlacement::message(removed.error());
                                 Q_EMIT changed();
                             });
    // Tells the form without waiting for the answer, so that it can hide the repository's fields.
    Q_EMIT changed();
}

#include "moc_project_modal_state.cpp"
