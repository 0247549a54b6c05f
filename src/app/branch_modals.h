#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class Project;

// The modals of a bench window over a project's branches: opening a pull or
// merge request from a local branch, and deleting branches or worktrees.
class BranchModals : public QObject {
    Q_OBJECT

public:
    // A local branch to open a pull or merge request from.
    struct LocalBranch {
        QString name;
        QUrl checkout;
        qint64 uncommitted = 0;
        friend bool operator==(const LocalBranch&, const LocalBranch&) = default;
    };

    using QObject::QObject;

    std::optional<QUuid> openingChangeProjectID() const { return m_openingChangeProjectID; }
    void setOpeningChangeProjectID(std::optional<QUuid> id);
    std::optional<LocalBranch> openingChangeBranch() const { return m_openingChangeBranch; }
    void setOpeningChangeBranch(std::optional<LocalBranch> branch);
    bool deletingBranches() const { return m_deletingBranches; }
    void setDeletingBranches(bool deleting);
    bool deletingWorktrees() const { return m_deletingWorktrees; }
    void setDeletingWorktrees(bool deleting);

    void openNewChange(const Project& project, const LocalBranch& branch);
    // Empties every field.
    void close();

Q_SIGNALS:
    void openingChangeProjectIDChanged();
    void openingChangeBranchChanged();
    void deletingBranchesChanged();
    void deletingWorktreesChanged();

private:
    std::optional<QUuid> m_openingChangeProjectID;
    std::optional<LocalBranch> m_openingChangeBranch;
    bool m_deletingBranches = false;
    bool m_deletingWorktrees = false;
};
