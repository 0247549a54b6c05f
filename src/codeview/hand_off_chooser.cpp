/*
 * Offers two ways to hand a task to an agent, and both the typed and the clicked one end in
 * handOver when there is a project. Typed text first becomes a new task in the project's doing
 * column. Without a project there is nowhere to keep a task, so the text goes through a branch
 * namer and then straight to the workspace. That path is asynchronous and may outlive the chooser,
 * so its callbacks hold guarded pointers and copies instead of the chooser itself.
 */
#include "codeview/hand_off_chooser.h"

#include "app/agent_handoff.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "code/workspace/code_workspace.h"
#include "codeview/task_choice.h"
#include "git/git_ref_name.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "platform/store/model_context.h"
#include "ui/quiet_scroll.h"
#include "ui/rounded_field.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A null project gives an empty list. Done tasks are dropped before sorting, so an open list of A
// (not doing, index 1), B (doing, index 5) and C (doing, index 2) comes out as C, B, A.
QList<ProjectTask*> HandOffChooser::tasks(const Project* project)
{
    if (!project)
        return {};
    QList<ProjectTask*> open;
    for (ProjectTask* task : project->liveTasks())
        if (task->column() != TaskColumn::done)
            open << task;
    // The sort has to be stable: tasks with the same doing state and sort index compare as equal
    // and keep the order liveTasks gave them.
    std::ranges::stable_sort(open, [](const ProjectTask* a, const ProjectTask* b) {
        const bool aDoing = a->column() == TaskColumn::doing;
        const bool bDoing = b->column() == TaskColumn::doing;
        if (aDoing != bDoing)
            return aDoing;
        return a->sortIndex() < b->sortIndex();
    });
    return open;
}

HandOffChooser::HandOffChooser(CodeWorkspace& workspace, AppState* state, Project* project, QString branch,
                               QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_state(state), m_project(project), m_branch(std::move(branch)),
      m_field(new RoundedField(u"What should it do?"_s, {.ground = &Palette::col,
                                                         .radius = 6,
                                                         .padding = {10, 7, 10, 7},
                                                         .font = GSFont::mono,
                                                         .border = RoundedField::Border::followsFocus}))
{
    setObjectName(u"handOffChooser"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    auto* first =
        new StyledLabel(u"Agents don't work on "_s + m_branch + u'.', GSFont::body, StyledLabel::role(&Palette::ink));
    first->setWrapping(0);
    auto* second = new StyledLabel(u"Give it a task and it gets a branch of its own. Its work comes back as a pull "
                                   "request for you to read and merge."_s,
                                   GSFont::small, StyledLabel::role(&Palette::dim));
    second->setWrapping(0);
    heading->addWidget(first);
    heading->addWidget(second);
    column->addLayout(heading);

    m_field->field()->setAccessibleName(u"Task for the agent"_s);
    connect(m_field->field(), &QLineEdit::returnPressed, this, &HandOffChooser::submit);
    column->addWidget(m_field);

    // The tasks are read once, here, so tasks added or moved later don't change the choices of a
    // chooser already built.
    const QList<ProjectTask*> offered = tasks(m_project);
    // A list that isn't empty also proves m_project isn't null, which the title below relies on.
    if (!offered.isEmpty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(2);
        auto* title = new StyledLabel(u"OR ONE OF "_s + m_project->name().toUpper() + u"'S TASKS"_s, GSFont::label,
                                      StyledLabel::role(&Palette::dim));
        title->setContentsMargins(0, 0, 0, 4);
        list->addWidget(title);
        // first() must not be asked for more than the list holds, hence the minimum: 5 open tasks
        // give 5 choices, 20 give 12.
        for (ProjectTask* task : offered.first(std::min<qsizetype>(offered.size(), mostTasks))) {
            auto* choice = new TaskChoice(*task);
            connect(choice, &TaskChoice::clicked, this, [this, task] { handOver(*task); });
            list->addWidget(choice);
            m_choices << choice;
        }
        column->addLayout(list);
    }
    column->addStretch(1);

    auto* scroll = new QuietScroll;
    scroll->setThumbWidth(2.4);
    scroll->setContent(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// Does nothing without both a project and a live application state; m_state is a guarded pointer
// and turns null when the state is destroyed.
void HandOffChooser::handOver(ProjectTask& task)
{
    if (m_project && m_state)
        m_state->startHandover(*m_project, task, AppState::Notice::shown, AppState::AgentView::terminal);
}

// Runs on Return. Text that is blank after trimming is ignored and stays in the field.
void HandOffChooser::submit()
{
    const QString title = m_field->field()->text().trimmed();
    if (title.isEmpty())
        return;
    // The title is already copied, so clearing here means that a second Return finds an empty
    // field and doesn't hand the same task over twice.
    m_field->field()->clear();
    if (!m_project) {
        handOffTyped(title);
        return;
    }
    ModelContext* context = m_project->modelContext();
    if (!context)
        return;
    // The new task goes straight into the doing column at that column's next sort index, since an
    // agent is about to start on it.
    ProjectTask* task = context->insert(ModelObject::make<ProjectTask>(
        title, QString(), TaskColumn::doing, Priority::medium, NextKind::doIt, std::nullopt,
        QDateTime::currentDateTimeUtc(), m_project->nextSortIndex(TaskColumn::doing)));
    // The project is set before the save, so the link is in place when the bench is written and
    // when handOver starts.
    task->setProject(m_project);
    // A failed save is on the store-health record; the hand-over goes on.
    (void)saveBench(*context);
    handOver(*task);
}

// Hands over a title with no task behind it. showHandover comes first, and the ways out after it
// reset the state with setHandingOver(std::nullopt): no namer, an unusable name, or the callback
// given to handOffTask. A new early return needs the same reset, or the hand-over would still be
// shown as under way.
void HandOffChooser::handOffTyped(const QString& title)
{
    if (!m_state)
        return;
    m_state->handover().showHandover(title);
    const AgentHandoff::BranchNamer& namer = AgentHandoff::branchNamer();
    if (!namer) {
        m_state->handover().setHandingOver(std::nullopt);
        return;
    }
    // Not tied to this view: the hand-over finishes when the chooser has gone.
    namer(title, std::nullopt, m_state->wide().branchPrefix(),
          [state = m_state, workspace = QPointer(&m_workspace), title, base = m_branch](const QString& name) {
              // State and workspace can each be gone by the time the name arrives. Without the
              // state nothing is left to reset, so this check comes before the one that resets it.
              if (!state)
                  return;
              // A name the agent made passes git's rules before git sees it.
              if (!workspace || name.isEmpty() || !GitRefName::isValidBranch(name)) {
                  state->handover().setHandingOver(std::nullopt);
                  return;
              }
              // The new branch is based on the branch the chooser was opened for, copied when the
              // naming began. The inner callback checks the state again, as it may have been
              // destroyed meanwhile.
              workspace->handOffTask(AgentHandoff::Brief{.title = title, .branch = name, .base = base}, [state] {
                  if (state)
                      state->handover().setHandingOver(std::nullopt);
              });
          });
}

void HandOffChooser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.sunk);
}

#include "moc_hand_off_chooser.cpp"
