/*
 * Fills the generic deletion list with branches and carries out its deletions through BranchWork.
 * The rows come from freeBranches, and a change of either the branches or the checkouts makes the
 * list read them again. A deletion git refuses as unmerged comes back as a mark instead of a
 * failure, and the marked row then shows a tag and a sterner message.
 */
#include "code/workspace/branch_deletion.h"

#include "code/workspace/branch_work.h"
#include "code/workspace/repository_checkouts.h"

BranchDeletion::BranchDeletion(BranchWork& work, const RepositoryCheckouts& checkouts, QObject* parent)
    : DeletionList(parent), m_work(work)
{
    // Both signals matter: a branch leaves or enters the list when it is made or deleted, but also
    // when some checkout moves onto or off it.
    connect(&work, &BranchWork::branchesChanged, this, &BranchDeletion::listChanged);
    connect(&checkouts, &RepositoryCheckouts::checkoutsChanged, this, &BranchDeletion::listChanged);
    // Branches made or deleted in a terminal since the list was read.
    work.check();
}

DeletionList::Texts BranchDeletion::texts() const
{
    return {.heading = QStringLiteral("Delete a branch"),
            .explanation = QStringLiteral("Pick a branch, then Delete. It goes from this computer; its copy on "
                                          "origin, if it has one, stays."),
            .empty = QStringLiteral("Nothing left to delete. A branch a checkout is on stays, so it isn't listed."),
            .idle = QStringLiteral("Select a branch")};
}

QStringList BranchDeletion::keys() const
{
    return m_work.freeBranches();
}

DeletionList::Row BranchDeletion::row(const QString& key) const
{
    Row row{.key = key, .title = key, .detail = std::nullopt, .help = key, .tag = std::nullopt};
    if (marked() == key)
        row.tag = Tag{QStringLiteral("UNMERGED"), Tone::danger};
    return row;
}

QString BranchDeletion::pickedMessage(const QString& key) const
{
    if (selectedIsMarked())
        return key + QStringLiteral(" has commits that aren't merged. Deleting it loses them on this computer, "
                                    "unless they're on origin.");
    return QStringLiteral("Deleting ") + key + QStringLiteral(" from this computer");
}

void BranchDeletion::run(const QString& key, Force force, std::function<void(Outcome)> finish)
{
    // The key is captured by value because git answers after this call has returned.
    m_work.deleteBranch(key, force, [key, finish = std::move(finish)](const GitBranches::Deletion& deletion) {
        switch (deletion.kind) {
        case GitBranches::Deletion::Kind::deleted:
            finish({Result::deleted, QStringLiteral("Deleted ") + key});
            return;
        case GitBranches::Deletion::Kind::unmerged:
            // No text goes along, since pickedMessage words the warning once the row is marked.
            finish({Result::marked, {}});
            return;
        case GitBranches::Deletion::Kind::failed:
            break;
        }
        // Reached only by a failure, which passes on the message of the deletion.
        finish({Result::failed, deletion.message});
    });
}

#include "moc_branch_deletion.cpp"
