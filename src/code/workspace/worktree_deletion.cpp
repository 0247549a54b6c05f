#include "code/workspace/worktree_deletion.h"

#include "code/workspace/branch_work.h"
#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/repository_checkouts.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString worktreeFolderName(const QString& folder)
{
    return QFileInfo(QDir::cleanPath(folder)).fileName();
}

// An agent with no terminal session runs behind the chat or for the phone.
const QString unnamedDeletionAgent = QStringLiteral("An agent");

} // namespace

WorktreeDeletion::WorktreeDeletion(RepositoryCheckouts& checkouts, BranchWork& work, const CheckoutAgents& agents,
                                   const CheckoutScan& scan, QObject* parent)
    : DeletionList(parent), m_checkouts(checkouts), m_work(work)
{
    connect(&checkouts, &RepositoryCheckouts::checkoutsChanged, this, &WorktreeDeletion::listChanged);
    // The rows' "on screen" and agent tags.
    connect(&checkouts, &RepositoryCheckouts::repositoryChanged, this, &WorktreeDeletion::changed);
    connect(&agents, &CheckoutAgents::agentsChanged, this, &WorktreeDeletion::changed);
    connect(&scan, &CheckoutScan::scanChanged, this, &WorktreeDeletion::changed);
    // Worktrees added or removed in a terminal since they were read.
    checkouts.reloadCheckouts();
}

DeletionList::Texts WorktreeDeletion::texts() const
{
    return {.heading = QStringLiteral("Delete a worktree"),
            .explanation =
                QStringLiteral("Pick a worktree, then Delete. Its folder goes from this computer. Its branch stays."),
            .empty = QStringLiteral("Nothing left to delete. The main checkout stays, so it isn't listed."),
            .idle = QStringLiteral("Select a worktree")};
}

QStringList WorktreeDeletion::keys() const
{
    QStringList keys;
    for (const GitRepository::Worktree& each : m_checkouts.linkedCheckouts())
        keys.append(each.path);
    return keys;
}

DeletionList::Row WorktreeDeletion::row(const QString& key) const
{
    const auto worktree = m_checkouts.listed(key);
    Row row{.key = key,
            .title = worktreeFolderName(key),
            .detail = worktree && worktree->branch ? *worktree->branch : QStringLiteral("detached"),
            .help = key,
            .tag = std::nullopt};
    if (marked() == key)
        row.tag = Tag{QStringLiteral("CHANGES"), Tone::danger};
    else if (const auto agent = m_work.workingAgent(key))
        row.tag = Tag{agent->name(unnamedDeletionAgent).toUpper(), Tone::accent};
    else if (m_checkouts.checkout() && CheckoutPath::samePath(*m_checkouts.checkout(), key))
        row.tag = Tag{QStringLiteral("ON SCREEN"), Tone::dim};
    return row;
}

QString WorktreeDeletion::pickedMessage(const QString& key) const
{
    const QString folder = worktreeFolderName(key);
    if (const auto agent = m_work.workingAgent(key))
        return agent->name(unnamedDeletionAgent) + QStringLiteral(" is working in ") + folder +
               QStringLiteral(". It can be deleted once the agent stops.");
    if (selectedIsMarked())
        return folder + QStringLiteral(" has changes that aren't committed. Deleting it loses them.");
    return QStringLiteral("Deleting ") + folder + QStringLiteral(" from this computer.");
}

bool WorktreeDeletion::isBlocked(const QString& key) const
{
    return m_work.workingAgent(key).has_value();
}

void WorktreeDeletion::run(const QString& key, Force force, std::function<void(Outcome)> finish)
{
    const auto worktree = m_checkouts.listed(key);
    const std::optional<QString> branch = worktree ? worktree->branch : std::nullopt;
    m_work.deleteWorktree(
        key, force,
        [folder = worktreeFolderName(key), branch, finish = std::move(finish)](const GitWorktrees::Deletion& deletion) {
            switch (deletion.kind) {
            case GitWorktrees::Deletion::Kind::deleted:
                finish({Result::deleted, branch ? QStringLiteral("Deleted ") + folder + QStringLiteral(". ") + *branch +
                                                      QStringLiteral(" stays.")
                                                : QStringLiteral("Deleted ") + folder});
                return;
            case GitWorktrees::Deletion::Kind::changed:
                finish({Result::marked, {}});
                return;
            case GitWorktrees::Deletion::Kind::failed:
                break;
            }
            finish({Result::failed, deletion.message});
        });
}

#include "moc_worktree_deletion.cpp"
