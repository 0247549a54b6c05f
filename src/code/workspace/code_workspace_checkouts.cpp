/*
 * Keeps the open repository's worktree list and answers from it which checkout a folder is, how it
 * is labelled and which agent works there. `setRepository` sets the folder that `reloadCheckouts`
 * reads the list from, and the lookups and labels then search that list without asking git.
 * Folders are brought to one spelling before they are compared or used as keys. The agent chosen
 * for a folder is kept in the settings, while the checkout Claude follows is held in memory for
 * each repository.
 */
#include "code/workspace/code_workspace.h"
#include "code/workspace/text_dictionary.h"
#include "platform/defaults_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString labelSeparator = QStringLiteral(" \u2014 ");

// Makes the path absolute and tidies it, so "/work/app/../lib/" becomes "/work/lib". Symbolic
// links are not resolved.
QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString folderName(const QString& folder)
{
    // Cleaning drops a trailing slash, with which `fileName` would return an empty name.
    return QFileInfo(cleanFolder(folder)).fileName();
}

QString branchOrDetached(const GitRepository::Worktree& worktree)
{
    return worktree.branch.value_or(QStringLiteral("detached"));
}

} // namespace

void CodeWorkspace::setRepository(const std::optional<QUuid>& id, const std::optional<QString>& folder)
{
    // Set before the list changes, so whoever hears `checkoutsChanged` already finds the new id.
    m_repoID = id;
    m_accessing = folder ? std::optional(cleanFolder(*folder)) : std::nullopt;
    if (!m_accessing) {
        if (!m_checkouts.isEmpty()) {
            m_checkouts.clear();
            Q_EMIT checkoutsChanged();
        }
        return;
    }
    reloadCheckouts();
}

void CodeWorkspace::refresh()
{
    m_checkoutScan.rescan();
    reloadCheckouts();
    m_branchWork.check();
}

void CodeWorkspace::reloadCheckouts()
{
    if (!m_accessing)
        return;
    const auto repository = GitRepository::open(*m_accessing);
    if (!repository)
        return;
    QList<GitRepository::Worktree> worktrees = (*repository)->worktrees();
    if (worktrees == m_checkouts)
        return;
    m_checkouts = std::move(worktrees);
    Q_EMIT checkoutsChanged();
}

// Both sides are cleaned, so the spelling of the path does not matter. Only a worktree's top
// folder matches, not a folder inside it.
std::optional<GitRepository::Worktree> CodeWorkspace::listed(const QString& folder) const
{
    const QString path = cleanFolder(folder);
    for (const GitRepository::Worktree& each : m_checkouts) {
        if (cleanFolder(each.path) == path)
            return each;
    }
    return std::nullopt;
}

// Gives "main — main checkout" for the main one, "fix — app-fix" for a worktree on fix in
// /work/app-fix, and "detached — app-fix" without a branch. A folder that is not listed shows its
// bare name.
QString CodeWorkspace::checkoutLabel(const QString& folder) const
{
    const auto worktree = listed(folder);
    if (!worktree)
        return folderName(folder);
    return branchOrDetached(*worktree) + labelSeparator +
           (worktree->isMain ? QStringLiteral("main checkout") : folderName(folder));
}

QString CodeWorkspace::pickerLabel(const QString& folder) const
{
    const auto worktree = listed(folder);
    if (!worktree)
        return folderName(folder);
    if (worktree->isMain)
        return branchOrDetached(*worktree);
    return branchOrDetached(*worktree) + labelSeparator + folderName(folder);
}

// Returns the branch, not the folder. It is absent without a checkout, for a folder not in the
// list and on a detached head.
std::optional<QString> CodeWorkspace::currentWorktree() const
{
    if (!m_checkout)
        return std::nullopt;
    const auto worktree = listed(*m_checkout);
    return worktree ? worktree->branch : std::nullopt;
}

std::optional<GitRepository::Worktree> CodeWorkspace::worktreeForBranch(const QString& branch) const
{
    for (const GitRepository::Worktree& each : m_checkouts) {
        // A detached worktree has no branch and so does not match, even for an empty name.
        if (each.branch == branch)
            return each;
    }
    return std::nullopt;
}

QList<GitRepository::Worktree> CodeWorkspace::linkedCheckouts() const
{
    QList<GitRepository::Worktree> linked;
    for (const GitRepository::Worktree& each : m_checkouts) {
        if (!each.isMain)
            linked.append(each);
    }
    return linked;
}

// Opens the repository on the first call for a folder and answers from the cache after that.
std::optional<QString> CodeWorkspace::defaultBranch()
{
    if (!m_accessing)
        return std::nullopt;
    if (const auto cached = m_defaultBranches.constFind(*m_accessing); cached != m_defaultBranches.cend())
        return *cached;
    const auto repository = GitRepository::open(*m_accessing);
    // A repository that fails to open, a failed lookup and a missing default branch all become
    // absent, and that answer is cached too.
    const std::optional<QString> branch = repository ? (*repository)->defaultBranch().value_or(std::nullopt) : std::nullopt;
    m_defaultBranches.insert(*m_accessing, branch);
    return branch;
}

bool CodeWorkspace::isOnDefaultBranch(const QString& folder)
{
    const auto worktree = listed(folder);
    if (!worktree || !worktree->branch)
        return false;
    const auto branch = defaultBranch();
    return branch && *branch == *worktree->branch;
}

CodingAgent CodeWorkspace::agent(const QString& folder) const
{
    const QJsonObject agents = TextDictionary::read(m_defaults, DefaultsKeys::codeAgents);
    // A folder without an entry, or with a text other than "codex", counts as Claude's.
    return agents.value(cleanFolder(folder)).toString() == u"codex" ? CodingAgent::codex : CodingAgent::claude;
}

void CodeWorkspace::setAgent(CodingAgent agent, const QString& folder)
{
    // The whole dictionary is read, changed and written back, so the choices for other folders
    // stay.
    QJsonObject agents = TextDictionary::read(m_defaults, DefaultsKeys::codeAgents);
    QString text;
    switch (agent) {
    case CodingAgent::claude:
        text = QStringLiteral("claude");
        break;
    case CodingAgent::codex:
        text = QStringLiteral("codex");
        break;
    }
    agents.insert(cleanFolder(folder), text);
    TextDictionary::write(m_defaults, DefaultsKeys::codeAgents, agents);
    Q_EMIT agentsChanged();
}

std::optional<QString> CodeWorkspace::claudeCheckout() const
{
    if (!m_checkout)
        return std::nullopt;
    if (!m_repoID)
        return m_checkout;
    const auto followed = m_claudeCheckouts.constFind(*m_repoID);
    // The remembered checkout counts only while it is still listed; otherwise the answer falls
    // back to the current checkout.
    if (followed != m_claudeCheckouts.cend() && listed(*followed))
        return *followed;
    return m_checkout;
}

void CodeWorkspace::setClaudeCheckout(const QString& folder)
{
    if (!m_repoID)
        return;
    m_claudeCheckouts.insert(*m_repoID, cleanFolder(folder));
    Q_EMIT agentsChanged();
}

// Drops what is held for a worktree: the follow entry if it points there, the hand-off record, and
// its agents if `endAgents` is set.
void CodeWorkspace::forgetWorktree(const QString& folder)
{
    const QString tree = cleanFolder(folder);
    if (m_repoID) {
        const auto followed = m_claudeCheckouts.constFind(*m_repoID);
        if (followed != m_claudeCheckouts.cend() && samePath(*followed, tree)) {
            m_claudeCheckouts.remove(*m_repoID);
            Q_EMIT agentsChanged();
        }
    }
    m_handoffs.remove(tree);
    if (endAgents)
        endAgents(tree);
}

void CodeWorkspace::followWithAgent(const QString& folder)
{
    if (!m_repoID)
        return;
    const auto followed = m_claudeCheckouts.constFind(*m_repoID);
    // A busy agent keeps its checkout: if it works in /work/a and /work/b is passed, /work/a stays
    // followed. `agentsChanged` is sent in both cases.
    const bool stays = followed != m_claudeCheckouts.cend() && isAgentBusy(*followed);
    setClaudeCheckout(stays ? *followed : folder);
}

void CodeWorkspace::setNotice(const std::optional<QString>& notice)
{
    // Setting the same text again sends no signal; an absent notice clears the one shown.
    if (m_notice == notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}
