/*
 * Turns a wish for a branch into a call to BranchWork::chooseBranch, with a stop in between when
 * an agent is busy in the checkout. Typed names and names built from tasks both go through
 * request, which either parks the wish in the pending state or passes it to run at once; answer
 * later takes the parked wish out and acts on it. A task travels beside the wish as a weak pointer
 * and is named only in the callback that reports a switch without refusal.
 */
#include "code/workspace/branch_choice.h"

#include "code/workspace/branch_work.h"
#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/repository_checkouts.h"
#include "git/git_ref_name.h"
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"

#include <QPointer>

BranchChoice::BranchChoice(BranchWork& work, const RepositoryCheckouts& checkouts, const CheckoutAgents& agents,
                           ModelContext& context, QObject* parent)
    : QObject(parent), m_work(work), m_checkouts(checkouts), m_agents(agents), m_context(context)
{}

void BranchChoice::requestSwitch(const QString& name, GitBranches::Creating creating)
{
    request({name, creating}, {});
}

void BranchChoice::createNamedBranch(const QString& typed)
{
    QString name = typed;
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
        name.chop(1);
    // Each inner space becomes its own dash, so " fix login " ends as "fix-login" and "a  b" as
    // "a--b". A tab inside the name is kept here, and the ref name check decides on it later.
    name.replace(u' ', u'-');
    if (!name.isEmpty())
        requestSwitch(name, GitBranches::Creating::yes);
}

void BranchChoice::branchForTask(ProjectTask& task, BranchPrefix prefix)
{
    const QString name = branchName(prefix, task.issueRef(), task.title());
    if (name.isEmpty())
        return;
    request({name, GitBranches::Creating::yes}, std::static_pointer_cast<ProjectTask>(task.shared_from_this()));
}

QList<ProjectTask*> BranchChoice::offeredTasks(const Project& project)
{
    QList<ProjectTask*> offered;
    for (ProjectTask* task : project.liveTasks()) {
        if (offered.size() == offeredLimit)
            break;
        if (!task->branchName() && task->column() != TaskColumn::done)
            offered.append(task);
    }
    return offered;
}

void BranchChoice::answer(Answer answer)
{
    if (!m_pending)
        return;
    // Copied before the reset, because setPending empties both members and its signal may lead
    // listeners to ask for another branch before this one is handled.
    const Pending pending = *m_pending;
    const std::weak_ptr<ProjectTask> task = m_pendingTask;
    setPending(std::nullopt, {});
    switch (answer) {
    case Answer::newWorktree:
        // A branch still to be created gets no worktree from this answer; the question just ends.
        if (pending.creating == GitBranches::Creating::no)
            m_work.makeWorktree(pending.name);
        break;
    case Answer::switchAnyway:
        run(pending, task);
        break;
    case Answer::cancel:
        break;
    }
}

QString BranchChoice::namingMessage() const
{
    if (const std::optional<QString> branch = m_checkouts.currentWorktree())
        return QStringLiteral("Made from ") + *branch + QStringLiteral(", and switched to here.");
    return QStringLiteral("Made from where this checkout is, and switched to here.");
}

void BranchChoice::request(const Pending& wanted, const std::weak_ptr<ProjectTask>& task)
{
    const std::optional<QString>& checkout = m_checkouts.checkout();
    // What the workspace refuses or does without touching this checkout's
    // files needs no word from the user: a name git would refuse, a branch
    // another checkout has, and changed files.
    bool elsewhere = false;
    if (wanted.creating == GitBranches::Creating::no) {
        for (const GitRepository::Worktree& each : m_checkouts.checkouts())
            elsewhere = elsewhere ||
                        (each.branch == wanted.name && !(checkout && CheckoutPath::samePath(each.path, *checkout)));
    }
    // Every test before the last is a reason not to ask: run then lets chooseBranch refuse or open
    // the other checkout. The test of checkout must stay ahead of the dereference.
    const bool asks = GitRefName::isValidBranch(wanted.name) && !elsewhere && !m_work.switchRefusal() && checkout &&
                      m_agents.isAgentBusy(*checkout);
    if (asks)
        setPending(wanted, task);
    else
        run(wanted, task);
}

void BranchChoice::run(const Pending& wanted, const std::weak_ptr<ProjectTask>& task)
{
    m_work.chooseBranch(wanted.name, wanted.creating,
                        [self = QPointer(this), name = wanted.name, task](const std::optional<QString>& refusal) {
                            const std::shared_ptr<ProjectTask> kept = task.lock();
                            // The switch ends later, so this object or the task may be gone by
                            // then, or the task deleted though still held somewhere.
                            if (!self || refusal || !kept || kept->isDeleted())
                                return;
                            kept->setBranchName(name);
                            // A failed save is recorded in the store's health for the board.
                            (void)saveBench(self->m_context);
                        });
}

void BranchChoice::setPending(const std::optional<Pending>& pending, const std::weak_ptr<ProjectTask>& task)
{
    // Stored before the comparison, since the same branch and mode can be asked for again on
    // behalf of another task; that changes the task but emits nothing.
    m_pendingTask = task;
    if (m_pending == pending)
        return;
    m_pending = pending;
    Q_EMIT pendingChanged();
}

#include "moc_branch_choice.cpp"
