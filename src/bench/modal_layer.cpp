/*
 * Keeps the modal widgets on screen in step with a list of slots that should show. show() turns
 * each entry into a Key, reuses the held widget whose key is equal, and calls build() for the
 * others. Closing works the other way round: a modal's dismiss callback changes the window's
 * state, and its widget goes when a later show() call no longer lists it. The helpers at the top
 * adapt the app's forges and the stack's actions to what the single modals take.
 */
#include "bench/modal_layer.h"

#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/window_undo.h"
#include "bench/bench_code_section.h"
#include "bench/empty_section.h"
#include "board/closing_note_form.h"
#include "board/project_modal.h"
#include "board/project_modal_state.h"
#include "code/workspace/branch_deletion.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/worktree_deletion.h"
#include "codeview/delete_dialog.h"
#include "forge/forge_auth.h"
#include "forge/forge_services.h"
#include "model/project.h"
#include "model/project_task.h"
#include "project/new_change_modal.h"
#include "project/project_peek.h"
#include "project/repo_picker_modal.h"
#include "screenkit/link_routing.h"
#include "stack/stack_rollups.h"
#include "stackview/stack_actions.h"
#include "stackview/stack_peek.h"
#include "stackview/tavrin_projects_view.h"
#include "tasks/task_board_maker.h"
#include "tasks/task_branch_start.h"
#include "tasks/task_modal.h"
#include "ui/modal_shell.h"
#include "web/web_modal.h"

#include <QHBoxLayout>

namespace {

constexpr double pendingModalWidth = 440;

// What a slot's modal is called, and what is missing for it to do its work.
struct Pending {
    QString title;
    QString missing;
};

// Bench windows keep no checkouts until they have a code section, so every
// task's branch starts on the project's forge.
TaskBranchStart branchStart(const AppWide& wide)
{
    const ForgeServices* forges = wide.forges();
    // The first function answers that no project has a checkout. Without forges the factory is an
    // empty std::function.
    return TaskBranchStart([](const Project&) { return std::optional<QString>(); },
                           forges ? forges->forgeFactory() : SyncService::ForgeFactory());
}

RepoPickerState::Sources pickerSources(ForgeServices& forges)
{
    // A sign-in the keychain cannot read is asked for all the same, so the
    // list says why it fails rather than asking to connect.
    return {.signedIn =
                [&forges](Provider provider) {
                    // The lambda keeps a reference to `forges`, which therefore has to outlive the
                    // picker that holds these sources.
                    return forges.auth().isConnected(provider) || forges.signInTrouble(provider).has_value();
                },
            .forge = forges.forgeFactory()};
}

NewChangeFlow::Services changeServices(ForgeServices& forges)
{
    return {.forge = forges.forgeFactory(),
            .pushTokens = forges.pushTokensHook()};
}

// The peek's card wears what it wears on the projects tab: its severity line
// and bar and its bench links, and opens in the stack's Projects tab. A
// command from it goes to a new terminal in the repository's checkout, typed
// but not run; either section's opening closes the peek.
StackPeek::Parts stackPeekParts(AppState& state, ModelContext& context)
{
    return {.summary = &TavrinProjectsView::summary,
            .actions = [&state, &context](const StackCard& card) {
                return TavrinProjectsView::headerActions(state, context, card);
            },
            .open =
                [&state](const StackCard& card) {
                    // The section is switched first, then the tab within it, and last the request
                    // that names the card by its project.
                    state.openSection(BenchSection::dashboard);
                    state.place().setTavrinTab(TavrinTab::projects);
                    state.dashboardRequests().setProjectCardRequest(card.projectName);
                },
            .openInTerminal = StackActions::of(state).openInTerminal};
}

// The delete dialogs' frames carry the open repository's name.
QString repositoryTitle(const CodeWorkspace& workspace, const QString& otherwise)
{
    // With no repository open the caller's general word is used, such as "Branches".
    const std::optional<CodeRepoLink> repository = workspace.repositories().currentRepo();
    return repository ? repository->name : otherwise;
}

} // namespace

ModalLayer::ModalLayer(AppState& state, ModelContext& context, TimeKeeper& clock, BenchCodeSection& code,
                       StackRollups& rollups, WebEngine::RootCheck runsAsRoot, QWidget* parent)
    : QWidget(parent), m_state(state), m_context(context), m_clock(clock), m_code(code), m_rollups(rollups),
      m_outside(AddressOpener(LinkRouting::launcher(state))), m_runsAsRoot(std::move(runsAsRoot))
{
    setObjectName(QStringLiteral("modalLayer"));
    // No modal is held yet, so the layer starts hidden and does not cover the content; show()
    // decides from then on.
    hide();
}

// Builds the identity that decides whether a modal survives the next show(). Each value that
// should force a fresh modal has to be in here, and nothing else: a change in any field discards
// the widget along with what was typed into it.
ModalLayer::Key ModalLayer::keyOf(const ModalSlots::Shown& shown) const
{
    Key key{.slot = shown.slot,
            .creating = std::nullopt,
            .project = std::nullopt,
            .task = std::nullopt,
            .page = std::nullopt,
            .branch = std::nullopt};
    // The slot alone does not tell the two forms apart, so switching from a new project to a new
    // task has to change the key.
    if (shown.slot == ModalSlots::Slot::creating)
        key.creating = m_state.modals().creating();
    // For a new task this is the focused project, so moving the focus to another project makes the
    // modal anew.
    if (shown.project)
        key.project = shown.project->id();
    if (shown.task)
        key.task = shown.task->id();
    // Read only for its own slot; otherwise opening another page would change the keys of all the
    // other modals and rebuild them too.
    if (shown.slot == ModalSlots::Slot::browser)
        key.page = m_state.looks().webPage();
    // The same project with another branch must not reuse a form filled in for the first branch.
    if (shown.slot == ModalSlots::Slot::newChange)
        key.branch = m_state.branchModals().openingChangeBranch();
    return key;
}

// Reconciles m_held with the wanted list. Holding a peek and a task modal and asked for the same
// peek and a new change, it keeps the peek widget, deletes the task modal and builds the change
// form. This overload hides QWidget::show(), so the layer's own visibility is set at the end
// instead.
void ModalLayer::show(const QList<ModalSlots::Shown>& shown)
{
    QList<Held> next;
    for (const ModalSlots::Shown& item : shown) {
        const Key key = keyOf(item);
        const auto kept = std::ranges::find_if(m_held, [&key](const Held& held) { return held.key == key; });
        if (kept != m_held.end()) {
            next.append(*kept);
            // What is reused leaves m_held, so whatever remains there after the loop is no longer
            // wanted.
            m_held.erase(kept);
        } else {
            next.append({key, build(item)});
        }
    }
    // Deleted at once, not through deleteLater(), and a deleted child also leaves its parent's
    // list. m_held still points to these widgets until the next line replaces it.
    for (const Held& gone : std::as_const(m_held))
        delete gone.widget;
    m_held = next;
    // A newly built child sits above the kept ones whatever its slot, so all are raised again in
    // list order and the last ends on top.
    for (const Held& held : std::as_const(m_held))
        held.widget->raise();
    // An empty layer left visible would lie over the content and take its clicks.
    setVisible(!m_held.isEmpty());
    if (!m_held.isEmpty())
        raise();
}

QWidget* ModalLayer::modal(ModalSlots::Slot slot) const
{
    // A slot appears at most once in the list, so the first match is the only one.
    const auto found = std::ranges::find_if(m_held, [slot](const Held& held) { return held.key.slot == slot; });
    return found == m_held.end() ? nullptr : found->widget;
}

// Makes the widget for one entry, parented to the layer and already shown. The project is
// dereferenced without a check in most slots, and the task in the task slot, so entries must come
// from ModalSlots::shown(), which adds those slots only with their target set. A case that returns
// is complete; one that breaks has filled `pending` and `dismiss` for the plain frame at the end.
QWidget* ModalLayer::build(const ModalSlots::Shown& shown)
{
    using Slot = ModalSlots::Slot;
    std::function<void()> dismiss;
    Pending pending;
    switch (shown.slot) {
    case Slot::projectPeek: {
        auto* peek =
            new ProjectPeek(m_state, m_context, taskBoardMaker(m_state, m_context, m_clock), shown.project->id(), this);
        m_rollups.follow(peek->page());
        peek->show();
        return peek;
    }
    case Slot::stackPeek: {
        auto* peek = new StackPeek(m_state, m_context, *shown.project, stackPeekParts(m_state, m_context), this);
        peek->show();
        return peek;
    }
    // Here the project may be null: a new task is offered even when no project is in focus, so the
    // pointer is passed on as it is.
    case Slot::creating:
        if (m_state.modals().creating() == BenchModals::Creating::task)
            return framed(
                new TaskModal(m_state, m_context, &windowUndo(m_state), branchStart(m_state.wide()), shown.project));
        return framed(new ProjectModal(m_state, m_context));
    case Slot::projectEditor:
        return framed(new ProjectModal(m_state, m_context, *shown.project));
    case Slot::taskModal:
        return framed(new TaskModal(m_state, m_context, &windowUndo(m_state), branchStart(m_state.wide()), *shown.task,
                                    *shown.project));
    case Slot::repoPicker:
        // Without forges there is nothing to list repositories from, so the slot shows a message
        // in a frame instead of the picker.
        if (ForgeServices* forges = m_state.wide().forges()) {
            auto* picker = new RepoPickerModal(m_state, m_context, shown.project->id(), pickerSources(*forges), this);
            picker->show();
            return picker;
        }
        pending = {QStringLiteral("Connect a repository"), ForgeServices::absentMessage()};
        // Closing only clears the state that put the slot in the list; it does not touch the
        // widget.
        dismiss = [this] { m_state.modals().setRepoPickerProjectID(std::nullopt); };
        break;
    case Slot::newChange:
        if (ForgeServices* forges = m_state.wide().forges()) {
            auto* modal =
                new NewChangeModal(m_state, m_context, shown.project->id(),
                                   m_state.branchModals().openingChangeBranch(), changeServices(*forges), this);
            modal->show();
            return modal;
        }
        pending = {QStringLiteral("Open a change request"), ForgeServices::absentMessage()};
        dismiss = [this] { NewChangeFlow::dismiss(m_state); };
        break;
    // Both show only while the code section has a repository open.
    case Slot::deleteBranches: {
        // The workspace is looked up when the dialog is made, so the dialog works on the
        // repository open at that moment.
        CodeWorkspace& workspace = m_code.workspace();
        auto* dialog = new DeleteDialog(
            repositoryTitle(workspace, QStringLiteral("Branches")),
            new BranchDeletion(workspace.branchWork(), workspace.repositoryCheckouts()),
            [this] { m_state.branchModals().setDeletingBranches(false); }, this);
        dialog->show();
        return dialog;
    }
    case Slot::deleteWorktrees: {
        CodeWorkspace& workspace = m_code.workspace();
        auto* dialog = new DeleteDialog(
            repositoryTitle(workspace, QStringLiteral("Worktrees")),
            new WorktreeDeletion(workspace.repositoryCheckouts(), workspace.branchWork(), workspace.agents(),
                                 workspace.checkoutScan()),
            [this] { m_state.branchModals().setDeletingWorktrees(false); }, this);
        dialog->show();
        return dialog;
    }
    case Slot::closingNote: {
        // Created before its frame, because the frame needs the form's title and calls back into
        // it when dismissed.
        auto* form = new ClosingNoteForm(m_state, m_context, *shown.project);
        // Any way of dismissing the frame is a Skip: the note is kept only on Save.
        auto* shell = new ModalShell(
            form->title(), ClosingNoteForm::modalWidth, [form] { form->skip(); }, this);
        shell->setContent(form);
        shell->show();
        return shell;
    }
    case Slot::browser: {
        // The address is read once, here. Another page gives another key, so it arrives through a
        // new sheet, not by steering this one.
        auto* sheet = new WebModal(
            m_state.looks().webPage().value_or(QUrl()), m_outside, [this] { m_state.looks().setWebPage(std::nullopt); },
            m_runsAsRoot, this);
        sheet->show();
        return sheet;
    }
    }
    // Reached only by the slots that lack the app's forges: a plain frame whose body says what is
    // missing.
    auto* shell = new ModalShell(pending.title, pendingModalWidth, dismiss, this);
    shell->setContent(new EmptySection(QString(), pending.missing));
    shell->setObjectName(QStringLiteral("pendingModal"));
    shell->show();
    return shell;
}

QWidget* ModalLayer::framed(TaskModal* modal)
{
    // Closing the frame asks the modal to dismiss itself, so the modal decides what happens to its
    // contents.
    auto* shell = new ModalShell(
        modal->title(), TaskModal::modalWidth, [modal] { modal->dismiss(); }, this);
    shell->setContent(modal);
    shell->footer()->addWidget(modal->footerBar());
    // The constructor above took the title of that moment; this connection keeps the frame right
    // when it changes later.
    connect(modal, &TaskModal::titleChanged, shell, &ModalShell::setTitle);
    shell->show();
    return shell;
}

QWidget* ModalLayer::framed(ProjectModal* form)
{
    // The form holds its own buttons at its foot.
    auto* shell = new ModalShell(
        form->state().title(), ProjectModal::modalWidth, [form] { form->state().close(); }, this);
    shell->setContent(form);
    shell->show();
    return shell;
}

#include "moc_modal_layer.cpp"
