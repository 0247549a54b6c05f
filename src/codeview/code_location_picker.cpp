/*
 * Shows the repository and checkout the code section is on and offers menus for moving to others.
 * refresh derives the titles, tooltips and links from the workspace when its signals fire, while
 * the menus are built from current state by repositoryMenu and branchMenu. Choosing a branch goes
 * to BranchChoice; when that reports a pending switch, askPending puts the question to the user
 * and hands the answer back. The links to a task or project depend on the project list from
 * setProjects and stay hidden without a match.
 */
#include "codeview/code_location_picker.h"

#include "app/alert_question.h"
#include "app/app_state.h"
#include "app/app_wide.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "codeview/link_icon.h"
#include "codeview/location_button.h"
#include "model/category.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/home_shortened.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>

#include <algorithm>

namespace {

constexpr double branchTitleWidth = 360;
const QString pickerSeparator = QStringLiteral(" \u2014 ");
const QString currentMark = QStringLiteral("  \u2713");

const GSFont repositoryFont = GSFontStyles::semiStyle(14, GSFont::TextStyle::body);

// Titles in the order a file manager sorts names: case ignored, runs of
// digits by their value.
void sortByTitle(QList<std::pair<QString, std::function<void()>>>& entries)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so titles that compare as equal, such as two that differ only in case, keep the
    // order they came in.
    std::ranges::stable_sort(
        entries, [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
}

// Lower-cased to be compared with a clone's remotePath: owner "Some" and repo "Tool" give
// "some/tool". The clone's side is compared as it stands, so it has to be in lower case as well to
// match. A project without a remote gives an empty string.
QString remoteOf(const Project& project)
{
    const RemoteSource* remote = project.remote();
    return remote ? (remote->owner() + u'/' + remote->repo()).toLower() : QString();
}

} // namespace

CodeLocationPicker::CodeLocationPicker(CodeWorkspace& workspace, ModelContext& context, AppState& state,
                                       QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_state(state),
      m_choice(workspace.branchWork(), workspace.repositoryCheckouts(), workspace.agents(), context),
      m_repository(new LocationButton(repositoryFont, &Palette::ink, 10'000)),
      m_branch(new LocationButton(GSFont::monoReduced, &Palette::ink2, branchTitleWidth)),
      m_taskLink(new LinkIcon(QChar(0xF0AE), QString())), m_stackLink(new LinkIcon(QChar(0xF5FD), QString())),
      m_boardLink(new LinkIcon(QChar(0xF0DB), QString()))
{
    setObjectName(QStringLiteral("codeLocationPicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_repository);
    row->addSpacing(20);
    row->addWidget(m_branch);
    row->addWidget(m_taskLink);
    auto* projectLinks = new QHBoxLayout;
    projectLinks->setSpacing(2);
    projectLinks->addWidget(m_stackLink);
    projectLinks->addWidget(m_boardLink);
    row->addLayout(projectLinks);
    row->addStretch(1);
    // Each link acts on what the picker shows when it is clicked.
    connect(m_taskLink, &KitButton::clicked, this, [this] {
        if (Project* project = linkedProject())
            if (ProjectTask* task = branchTask(*project))
                m_state.modals().setTaskModalID(task->id());
    });
    connect(m_stackLink, &KitButton::clicked, this, [this] {
        if (Project* project = linkedProject())
            m_state.looks().setStackPeekProjectID(project->id());
    });
    connect(m_boardLink, &KitButton::clicked, this, [this] {
        if (Project* project = linkedProject())
            m_state.looks().setPeekProjectID(project->id());
    });
    m_repository->setObjectName(QStringLiteral("repositoryMenu"));
    m_branch->setObjectName(QStringLiteral("branchMenu"));
    m_branch->setContentsMargins(12, 0, 12, 0);
    m_repository->makeMenu = [this](QWidget* parent) { return repositoryMenu(parent); };
    m_branch->makeMenu = [this](QWidget* parent) { return branchMenu(parent); };
    connect(&m_choice, &BranchChoice::pendingChanged, this, &CodeLocationPicker::askPending);
    // The two signals can share a loop because their pointers have the same type. A signal with
    // other parameters would not fit in this list and needs a connect of its own.
    for (const auto signal : {&CodeWorkspace::repositoryChanged, &CodeWorkspace::checkoutsChanged})
        connect(&workspace, signal, this, &CodeLocationPicker::refresh);
    connect(&workspace.branchWork(), &BranchWork::progressChanged, this, &CodeLocationPicker::refresh);
    connect(&workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &CodeLocationPicker::refresh);
    refresh();
}

// Keeps plain pointers that refresh and the menus follow later, so the projects have to live until
// another list replaces this one.
void CodeLocationPicker::setProjects(const QList<Project*>& projects)
{
    m_projects = projects;
    refresh();
}

// Looked up anew at each call, so the answer follows both the current repository and the latest
// project list. It can be null, which the callers test for.
Project* CodeLocationPicker::linkedProject()
{
    return m_workspace.repositories().currentProject(m_projects);
}

void CodeLocationPicker::refresh()
{
    const std::optional<CodeRepoLink> repository = m_workspace.repositories().currentRepo();
    // Asked for only with a repository open, so from here on a project that isn't null also means
    // there is a repository.
    Project* project = repository ? linkedProject() : nullptr;
    m_repository->setTitle(!repository ? QStringLiteral("Choose a repository")
                           : project   ? project->name()
                                       : repository->name);
    m_repository->setToolTip(repository ? repository->path : QString());
    m_repository->setBar(project && project->category() ? std::optional(project->category()->hue().border)
                                                        : std::nullopt);

    m_branch->setVisible(repository.has_value());
    // A running switch takes precedence over the checkout's label and disables the button, so no
    // second switch can be started from its menu meanwhile. The dash stands for a repository
    // without a checkout.
    const bool switching = m_workspace.branchWork().isSwitching();
    const std::optional<QString>& checkout = m_workspace.checkout();
    m_branch->setEnabled(!switching);
    m_branch->setTitle(switching  ? QStringLiteral("Switching\u2026")
                       : checkout ? m_workspace.pickerLabel(*checkout)
                                  : QStringLiteral("\u2014"));
    m_branch->setToolTip(checkout ? *checkout + QStringLiteral(" \u2014 switch branch or worktree") : QString());

    ProjectTask* task = project ? branchTask(*project) : nullptr;
    m_taskLink->setVisible(task != nullptr);
    if (task)
        m_taskLink->setHelp(QStringLiteral("This branch is for \u201C%1\u201D \u2014 open the task").arg(task->title()));
    m_stackLink->setVisible(project != nullptr);
    m_boardLink->setVisible(project != nullptr);
    if (project) {
        m_stackLink->setHelp(QStringLiteral("%1 in Stack \u2014 what's ready to upgrade").arg(project->name()));
        m_boardLink->setHelp(QStringLiteral("%1's board \u2014 its page and tasks").arg(project->name()));
    }
}

// Goes from the checkout to its worktree entry, from there to the branch, and then to the first
// task with that branch name. Null comes back at any gap on the way: no checkout, a folder that
// isn't listed, an entry without a branch as with a detached HEAD, or no matching task.
ProjectTask* CodeLocationPicker::branchTask(const Project& project) const
{
    const std::optional<QString>& checkout = m_workspace.checkout();
    const std::optional<GitRepository::Worktree> entry = checkout ? m_workspace.listed(*checkout) : std::nullopt;
    if (!entry || !entry->branch)
        return nullptr;
    // Held in a local, because a search in a temporary list would give no usable iterator and the
    // result is compared with the end of this same list.
    const QList<ProjectTask*> tasks = project.tasks();
    const auto found = std::ranges::find(tasks, entry->branch, &ProjectTask::branchName);
    return found != tasks.cend() ? *found : nullptr;
}

// Adds a working agent to the checkout's label: an asterisk while it needs nothing, a dot once it
// needs the user. A folder labelled "main" whose agent is asking reads "main  ● Claude is asking"
// if the agent has no other name.
QString CodeLocationPicker::worktreeTitle(const QString& folder) const
{
    const QString label = m_workspace.checkoutLabel(folder);
    const std::optional<AgentAtWork> agent = m_workspace.branchWork().workingAgent(folder);
    if (!agent)
        return label;
    // An agent behind the chat alone has no terminal session to name it.
    const QString name = agent->name(QStringLiteral("Claude"));
    // The character after the asterisk is a variation selector that requests its plain text form
    // instead of an emoji.
    if (!agent->needsYou)
        return label + QStringLiteral("  \u2733\uFE0E ") + name;
    switch (*agent->needsYou) {
    case AgentAtWork::Mark::asking:
        return label + QStringLiteral("  \u25CF ") + name + QStringLiteral(" is asking");
    case AgentAtWork::Mark::finished:
        // Leaves the switch for the shared return below, which also covers a mark that no case
        // names.
        break;
    }
    return label + QStringLiteral("  \u25CF ") + name + QStringLiteral(" finished");
}

// Makes a new menu on each call, owned by the given parent. The project's own entries come first,
// then the linked repositories, the clones found on this computer, and last the settings and the
// adding or removing of a repository.
QMenu* CodeLocationPicker::repositoryMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const std::optional<CodeRepoLink> repository = m_workspace.repositories().currentRepo();
    Project* project = repository ? linkedProject() : nullptr;
    if (project) {
        // The actions capture the id, so they hold no pointer to a project that may be gone by the
        // time one is chosen.
        const QUuid id = project->id();
        menu->addAction(QStringLiteral("Show %1 in Stack").arg(project->name()), this,
                        [this, id] { m_state.looks().setStackPeekProjectID(id); });
        menu->addAction(QStringLiteral("Open %1 on the Board").arg(project->name()), this, [this, id] {
            m_state.openSection(BenchSection::planning);
            m_state.closeModals();
            m_state.place().setOpenProjectID(id);
        });
        menu->addSeparator();
    }

    // Collected before they become actions, because the order goes by the title shown, which may
    // start with the project's name instead of the link's.
    QList<std::pair<QString, std::function<void()>>> links;
    for (const CodeRepoLink& link : m_workspace.repoLinks().links()) {
        const Project* linked = m_workspace.repositories().projectOf(link, m_projects);
        const QString name = linked ? linked->name() : link.name;
        // The link's own name is added only when it differs by more than case. A project "Tool"
        // linked as "tool" shows as "Tool"; linked as "tool-web" it shows as "Tool — tool-web".
        const QString title = name.toLower() == link.name.toLower() ? name : name + pickerSeparator + link.name;
        links.append({title, [this, link] { m_workspace.repositories().openLinkedRepository(link); }});
    }
    sortByTitle(links);
    for (const auto& [title, open] : std::as_const(links))
        menu->addAction(title, this, open);

    const QList<DiscoveredClone>& clones = m_workspace.cloneDiscovery().discovered();
    if (!clones.isEmpty()) {
        menu->addSection(QStringLiteral("On this computer"));
        QList<std::pair<QString, std::function<void()>>> found;
        for (const DiscoveredClone& clone : clones) {
            QString title = homeShortened(clone.folder);
            // Matches a clone to a project by its remote and puts that project's name in front of
            // the folder. If several projects share the remote, the first in the list gives the
            // name.
            const auto owner = std::ranges::find_if(
                m_projects, [&clone](const Project* each) { return remoteOf(*each) == clone.remotePath; });
            if (owner != m_projects.cend())
                title = (*owner)->name() + pickerSeparator + title;
            // The action keeps the full folder, since the shortened title is meant for reading and
            // not for opening.
            found.append({title, [this, folder = clone.folder] { m_workspace.repositories().addRepository(folder); }});
        }
        sortByTitle(found);
        for (const auto& [title, add] : std::as_const(found))
            menu->addAction(title, this, add);
    }
    menu->addSeparator();
    if (repository) {
        QAction* tools = menu->addAction(QStringLiteral("Run Language Tools Here"));
        tools->setCheckable(true);
        // Set before toggled is connected. The other way round, building the menu with an allowed
        // answer would already call setAnswer, without the user having touched the entry. An
        // answer other than allowed shows as unchecked.
        tools->setChecked(m_workspace.languageTools().answer() == LanguageTrust::Answer::allowed);
        connect(tools, &QAction::toggled, this, [this](bool allowed) {
            m_workspace.languageTools().setAnswer(allowed ? LanguageTrust::Answer::allowed
                                                          : LanguageTrust::Answer::refused);
        });
    }
    menu->addAction(QStringLiteral("Add a Repository\u2026"), this,
                    [this] { m_workspace.repositories().chooseRepository(); });
    if (repository) {
        // The id is copied out of the local optional, which no longer exists when the action runs.
        menu->addAction(QStringLiteral("Remove ") + (project ? project->name() : repository->name), this,
                        [this, id = repository->id] { m_workspace.repoLinks().remove(id); });
    }
    return menu;
}

QMenu* CodeLocationPicker::branchMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const std::optional<QString>& checkout = m_workspace.checkout();
    // Captures a local by reference, so it may be used only while the menu is being built. The
    // actions below copy the path or name they need instead.
    const auto onScreen = [&checkout](const QString& folder) {
        return checkout && CheckoutPath::samePath(folder, *checkout);
    };
    const QList<GitRepository::Worktree>& checkouts = m_workspace.checkouts();
    // With fewer than two entries there is no other worktree to open, so the section is left out.
    if (checkouts.size() >= 2) {
        menu->addSection(QStringLiteral("Worktrees"));
        for (const GitRepository::Worktree& each : checkouts) {
            menu->addAction(worktreeTitle(each.path) + (onScreen(each.path) ? currentMark : QString()), this,
                            [this, path = each.path] { m_workspace.openCheckout(path); });
        }
    }
    menu->addSection(QStringLiteral("Branches"));
    // Compared with the branch names below: the one that matches gets the check mark and is
    // disabled, as switching to it would change nothing. When this is empty, no branch is marked.
    const std::optional<QString> current = m_workspace.currentWorktree();
    const GitBranches::List& branches = m_workspace.branchWork().branches();
    // first() must not be asked for more entries than the list holds, hence the smaller of limit
    // and size: a list shorter than the limit is shown whole. Branches past the limit are left out
    // of the menu.
    for (const QString& name : branches.local.first(std::min(localLimit, branches.local.size()))) {
        // True for a branch checked out in a worktree other than the one on screen. Git by default
        // refuses to check out one branch in two worktrees, so the title says that this one
        // already has its own. An entry without a branch matches no name.
        const bool elsewhere = std::ranges::any_of(checkouts, [&](const GitRepository::Worktree& each) {
            return each.branch == name && !onScreen(each.path);
        });
        const QString title = name == current ? name + currentMark
                              : elsewhere     ? name + QStringLiteral("  \u2014 its worktree")
                                              : name;
        QAction* entry =
            menu->addAction(title, this, [this, name] { m_choice.requestSwitch(name, GitBranches::Creating::no); });
        entry->setEnabled(name != current);
    }
    if (!branches.remoteOnly.isEmpty()) {
        menu->addSection(QStringLiteral("On origin"));
        for (const QString& name : branches.remoteOnly.first(std::min(remoteLimit, branches.remoteOnly.size())))
            menu->addAction(name, this, [this, name] { m_choice.requestSwitch(name, GitBranches::Creating::no); });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("New Branch\u2026"), this, [this] {
        if (const std::optional<QString> typed = askBranchName(m_choice.namingMessage()))
            m_choice.createNamedBranch(*typed);
    });
    if (Project* project = linkedProject()) {
        const QList<ProjectTask*> offered = BranchChoice::offeredTasks(*project);
        // The submenu is added only when there is a task to offer, so it never opens empty.
        if (!offered.isEmpty()) {
            QMenu* tasks = menu->addMenu(QStringLiteral("New Branch for a Task"));
            for (ProjectTask* task : offered) {
                const QString title =
                    task->issueRef() ? *task->issueRef() + QStringLiteral("  ") + task->title() : task->title();
                // Captures the task's id and searches the live tasks again when chosen. A task
                // that has left that list since the menu was built is not found, and no branch is
                // made.
                tasks->addAction(title, this, [this, id = task->id(), project] {
                    for (ProjectTask* each : project->liveTasks())
                        if (each->id() == id)
                            m_choice.branchForTask(*each, m_state.wide().branchPrefix());
                });
            }
        }
    }
    // The reason is added as a disabled entry, to be read and not chosen. It doesn't disable the
    // branch entries above.
    if (const std::optional<QString> warning = m_workspace.branchWork().switchRefusal()) {
        menu->addSeparator();
        menu->addAction(*warning)->setEnabled(false);
    }
    // Each delete entry appears only when its list has something in it, and the separator only
    // with at least one of them. Choosing one sets a flag in the app state; nothing is deleted
    // here.
    const bool branchesToDelete = !m_workspace.branchWork().freeBranches().isEmpty();
    const bool worktreesToDelete = !m_workspace.linkedCheckouts().isEmpty();
    if (branchesToDelete || worktreesToDelete) {
        menu->addSeparator();
        if (branchesToDelete)
            menu->addAction(QStringLiteral("Delete Branch\u2026"), this,
                            [this] { m_state.branchModals().setDeletingBranches(true); });
        if (worktreesToDelete)
            menu->addAction(QStringLiteral("Delete Worktree\u2026"), this,
                            [this] { m_state.branchModals().setDeletingWorktrees(true); });
    }
    return menu;
}

// Blocks until the dialog is closed. Dismissing it gives no value, which the caller takes as a
// wish to create nothing; an accepted text is returned as typed, even when empty.
std::optional<QString> CodeLocationPicker::askBranchName(const QString& message)
{
    QInputDialog dialog(window());
    dialog.setWindowTitle(QStringLiteral("New Branch"));
    dialog.setLabelText(message);
    dialog.setOkButtonText(QStringLiteral("Create and Switch"));
    // QInputDialog offers no setter for placeholder text, so its line edit is looked up among the
    // children. If none is found, only the hint is missing and the dialog still works.
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setPlaceholderText(QStringLiteral("feature/name"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

BranchChoice::Answer CodeLocationPicker::confirmSwitch(const BranchChoice::Pending& pending)
{
    QList<std::pair<QString, QMessageBox::ButtonRole>> buttons;
    const bool creates = pending.creating == GitBranches::Creating::yes;
    // The worktree button is offered only for a branch that exists already. Leaving it out moves
    // the other buttons up by one place, which the offset below makes up for.
    if (!creates)
        buttons.append({QStringLiteral("Open in a New Worktree"), QMessageBox::AcceptRole});
    buttons.append({QStringLiteral("Switch Anyway"), QMessageBox::DestructiveRole});
    buttons.append({QStringLiteral("Cancel"), QMessageBox::RejectRole});
    const QString message = QStringLiteral("Switching to ") + pending.name +
                            QStringLiteral(" here changes the files under it mid-task.") +
                            (creates ? QString() : QStringLiteral(" A new worktree leaves them as they are."));
    // Cancel is last in both lists, so this index points to it whether there are two buttons or
    // three.
    const qsizetype chosen = AlertQuestion::ask(window(), QStringLiteral("Claude is working in this checkout"), message,
                                                buttons, buttons.size() - 1);
    // Brings both lists to one numbering: 0 new worktree, 1 switch anyway, 2 cancel. When creating
    // a branch, Switch Anyway is button 0 and 0 + 1 gives 1, while Cancel is button 1 and gives 2.
    // For an existing branch the offset is 0 and the positions count as they are. A button added
    // or moved above has to be matched here.
    const qsizetype offset = creates ? 1 : 0;
    if (chosen + offset == 0)
        return BranchChoice::Answer::newWorktree;
    if (chosen + offset == 1)
        return BranchChoice::Answer::switchAnyway;
    return BranchChoice::Answer::cancel;
}

void CodeLocationPicker::askPending()
{
    // A local copy, so the question stays intact while the dialog is open and while answer changes
    // the state of the choice. The signal can also arrive with nothing pending, and then no
    // question is asked.
    const std::optional<BranchChoice::Pending> pending = m_choice.pending();
    if (pending)
        m_choice.answer(confirmSwitch(*pending));
}

#include "moc_code_location_picker.cpp"
