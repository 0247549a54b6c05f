#pragma once

#include "git/git_repository.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The open repository of a workspace: its link's id, its folder, every
// checkout git lists for it and which of them is the current one.
class RepositoryCheckouts : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The open repository: its link's id and its folder. Reads its
    // checkouts; both absent closes it.
    void setRepository(const std::optional<QUuid>& id, const std::optional<QString>& folder);
    const std::optional<QUuid>& repoID() const { return m_repoID; }
    // Another link is open; `repositoryChanged` follows a change.
    void setRepoID(const std::optional<QUuid>& id);
    const std::optional<QString>& accessing() const { return m_accessing; }
    // The current checkout's folder.
    const std::optional<QString>& checkout() const { return m_checkout; }
    void setCheckout(const std::optional<QString>& folder) { m_checkout = folder; }

    // Every checkout of the open repository, the main working tree first.
    const QList<GitRepository::Worktree>& checkouts() const { return m_checkouts; }
    // Reads the checkouts again; the current checkout stays even when it is
    // no longer listed.
    void reloadCheckouts();
    // "main — main checkout", "feature — folder", "detached — folder" or the
    // folder's name for an unlisted one.
    QString checkoutLabel(const QString& folder) const;
    // As `checkoutLabel`, but the main working tree shows its branch alone.
    QString pickerLabel(const QString& folder) const;
    // The current checkout's branch; absent when detached or not listed.
    std::optional<QString> currentWorktree() const;
    std::optional<GitRepository::Worktree> worktreeForBranch(const QString& branch) const;
    // The first listed checkout at `folder`.
    std::optional<GitRepository::Worktree> listed(const QString& folder) const;
    QList<GitRepository::Worktree> linkedCheckouts() const;
    // The open repository's default branch, read once per repository folder.
    std::optional<QString> defaultBranch();
    bool isOnDefaultBranch(const QString& folder);

    // The folder, made absolute and clean, as checkouts are compared.
    static QString cleanFolder(const QString& folder);

Q_SIGNALS:
    void checkoutsChanged();
    // `repoID` changed.
    void repositoryChanged();

private:
    std::optional<QUuid> m_repoID;
    std::optional<QString> m_accessing;
    std::optional<QString> m_checkout;
    QList<GitRepository::Worktree> m_checkouts;
    QHash<QString, std::optional<QString>> m_defaultBranches;
};
