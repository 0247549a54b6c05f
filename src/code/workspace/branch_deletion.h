#pragma once

#include "code/workspace/deletion_list.h"

class BranchWork;
class RepositoryCheckouts;

// The delete-branch dialog's list: the local branches of the workspace's
// checkout that no checkout has checked out, newest commit first. A branch
// goes from this computer only; git refuses a plain delete of one whose
// commits are merged nowhere, and only the second press on it forces.
class BranchDeletion : public DeletionList {
    Q_OBJECT

public:
    // The branches of `work`, listed again when `checkouts` change; both
    // outlive the list.
    BranchDeletion(BranchWork& work, const RepositoryCheckouts& checkouts, QObject* parent = nullptr);

    Texts texts() const override;

protected:
    QStringList keys() const override;
    Row row(const QString& key) const override;
    QString pickedMessage(const QString& key) const override;
    bool isBlocked(const QString&) const override { return false; }
    void run(const QString& key, Force force, std::function<void(Outcome)> finish) override;

private:
    BranchWork& m_work;
};
