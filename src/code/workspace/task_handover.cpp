/*
 * Takes a task from its brief to a running agent: finds or makes the worktree of the task's
 * branch, opens it, records the hand-off and starts the agent through the window's callback.
 * handOffTask picks the folder, and both of its paths meet in startHandedTask. Making a worktree
 * ends in a callback, so the caller's `done` travels in a shared HandoverEnd that each path calls
 * or lets go. showAgent stands apart: it records nothing and only passes a draft to the agent of
 * the checkout already shown.
 */
#include "code/workspace/task_handover.h"

#include "code/workspace/branch_work.h"
#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_switch.h"
#include "code/workspace/code_layout.h"
#include "code/workspace/handoff_store.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/workspace_messages.h"
#include "platform/log.h"

#include <QDir>

namespace {

// Calls a hand-over's `done` exactly once: when told, or else when the last
// holder lets go, as when the workspace goes away while its worktree is made.
class HandoverEnd {
public:
    explicit HandoverEnd(std::function<void()> done) : m_done(std::move(done)) {}
    // A copy would hold a `done` of its own and call it a second time.
    HandoverEnd(const HandoverEnd&) = delete;
    HandoverEnd& operator=(const HandoverEnd&) = delete;
    ~HandoverEnd() { call(); }

    void call()
    {
        // Emptied before the call, so a second call, one made from inside `done`, or the
        // destructor finds nothing left to run. An empty `done` is skipped as well.
        if (auto done = std::exchange(m_done, nullptr))
            done();
    }

private:
    std::function<void()> m_done;
};

} // namespace

TaskHandover::TaskHandover(Parts parts) : m_parts(parts) {}

QString TaskHandover::handOverBase(const AgentHandoff::Brief& brief)
{
    if (brief.base)
        return *brief.base;
    return m_parts.checkouts.defaultBranch().value_or(QStringLiteral("main"));
}

void TaskHandover::handOffTask(const AgentHandoff::Brief& brief, std::function<void()> done)
{
    // Shared because the callbacks below are copyable functions, and each copy must refer to the
    // same end.
    auto end = std::make_shared<HandoverEnd>(std::move(done));
    // Reloaded before the lookup, so a worktree made since the last load is found and not made a
    // second time.
    m_parts.checkouts.reloadCheckouts();
    m_parts.messages.setNotice(std::nullopt);
    if (const std::optional<GitRepository::Worktree> worktree = m_parts.checkouts.worktreeForBranch(brief.branch)) {
        qCInfo(lcHandoff, "%s is checked out at %s", qPrintable(brief.branch), qPrintable(worktree->path));
        startHandedTask(brief, worktree->path, [end] { end->call(); });
        return;
    }
    qCInfo(lcHandoff, "Making a worktree for %s", qPrintable(brief.branch));
    if (const std::optional<QString>& making = m_parts.branchWork.makingWorktree()) {
        // Told rather than dropped: the cover goes, and the user knows to ask
        // again.
        m_parts.messages.setNotice(QStringLiteral("\u201C") + brief.title +
                                   QStringLiteral("\u201D wasn't handed over: the worktree for ") + *making +
                                   QStringLiteral(" is still being made. Hand it over again once that one is open."));
        end->call();
        return;
    }
    const QString base = handOverBase(brief);
    // The callback keeps its own copy of the brief, since the caller's reference need not last
    // until the worktree is made.
    const bool started = m_parts.branchWork.makeTaskWorktree(
        brief.branch, base, [this, brief, end](const std::expected<QString, WorktreeError>& made) {
            if (!made) {
                qCCritical(lcHandoff, "No worktree for %s: %s", qPrintable(brief.branch),
                           qPrintable(made.error().message));
                m_parts.messages.setNotice(QStringLiteral("Couldn't make a worktree for ") + brief.branch +
                                           QStringLiteral(": ") + made.error().message);
                end->call();
                return;
            }
            // The new worktree is looked up by branch in the list, which has to be read again to
            // include it.
            m_parts.checkouts.reloadCheckouts();
            const std::optional<GitRepository::Worktree> worktree = m_parts.checkouts.worktreeForBranch(brief.branch);
            if (!worktree) {
                end->call();
                return;
            }
            startHandedTask(brief, worktree->path, [end] { end->call(); });
        });
    // Without a main checkout there is nowhere to make it.
    if (!started)
        end->call();
}

void TaskHandover::startHandedTask(const AgentHandoff::Brief& brief, const QString& folder, std::function<void()> done)
{
    const std::optional<QString>& checkout = m_parts.checkouts.checkout();
    // Opened only when another checkout, or none, is shown; a hand-over into the current one
    // involves no switch.
    if (!checkout || !CheckoutPath::samePath(*checkout, folder))
        m_parts.checkoutSwitch.openCheckout(folder);
    m_parts.agents.setClaudeCheckout(folder);
    // Records are keyed by the cleaned path, the form TurnPublish looks them up in: "/w//a/" and
    // "/w/a" both give "/w/a".
    const QString path = QDir::cleanPath(folder);
    const auto earlier = m_parts.handoffs.handoffs().constFind(path);
    // A task handed over again keeps the pull request already opened for it.
    const std::optional<qint64> pullRequest =
        earlier != m_parts.handoffs.handoffs().cend() ? earlier->pullRequest : std::nullopt;
    // Written before the agent starts, because publishAfterTurn does nothing for a checkout
    // without a record. `set` comes after the earlier record's pull request was copied out, so
    // `earlier` is not used once the store changes.
    m_parts.handoffs.set(path,
                         {brief.branch, handOverBase(brief), brief.title, brief.issue, brief.remotePath, pullRequest});
    m_parts.layout.setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    if (!startAgent) {
        done();
        return;
    }
    startAgent(AgentStart{path, m_parts.agents.agent(path), AgentHandoff::firstPrompt(brief), brief.inChat},
               std::move(done));
}

void TaskHandover::showAgent(const QString& draft, const std::optional<QString>& branch)
{
    if (!m_parts.checkouts.checkout())
        return;
    const QString folder = *m_parts.checkouts.checkout();
    if (branch) {
        const std::optional<GitRepository::Worktree> shown = m_parts.checkouts.listed(folder);
        // A checkout missing from the list is turned away too, as its branch cannot be confirmed.
        if (!shown || shown->branch != branch)
            return;
    }
    // No agent is started on the default branch for a draft.
    if (m_parts.checkouts.isOnDefaultBranch(folder) && !m_parts.agents.isAgentBusy(folder))
        return;
    m_parts.agents.setClaudeCheckout(folder);
    m_parts.layout.setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    if (typeDraft)
        typeDraft(folder, m_parts.agents.agent(folder), draft);
}
