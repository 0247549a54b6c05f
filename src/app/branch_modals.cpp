/*
 * Holds the state behind the branch modals: each setter hands its field and matching change signal
 * to setAnnounced, and openNewChange and close set several fields through those setters, one after
 * another.
 */
#include "app/branch_modals.h"

#include "app/set_announced.h"
#include "model/project.h"

void BranchModals::setOpeningChangeProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_openingChangeProjectID, id, &BranchModals::openingChangeProjectIDChanged);
}

void BranchModals::setOpeningChangeBranch(std::optional<LocalBranch> branch)
{
    setAnnounced(*this, m_openingChangeBranch, std::move(branch), &BranchModals::openingChangeBranchChanged);
}

void BranchModals::setDeletingBranches(bool deleting)
{
    setAnnounced(*this, m_deletingBranches, deleting, &BranchModals::deletingBranchesChanged);
}

void BranchModals::setDeletingWorktrees(bool deleting)
{
    setAnnounced(*this, m_deletingWorktrees, deleting, &BranchModals::deletingWorktreesChanged);
}

void BranchModals::openNewChange(const Project& project, const LocalBranch& branch)
{
    // The branch goes in before the project ID, so code reacting to openingChangeProjectIDChanged
    // can already read it.
    setOpeningChangeBranch(branch);
    setOpeningChangeProjectID(project.id());
}

void BranchModals::close()
{
    // Reverse order of openNewChange: the ID goes before the branch.
    setOpeningChangeProjectID(std::nullopt);
    setOpeningChangeBranch(std::nullopt);
    setDeletingBranches(false);
    setDeletingWorktrees(false);
}

#include "moc_branch_modals.cpp"
