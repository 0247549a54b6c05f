#pragma once

#include "code/workspace/item_kind.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class ItemFollow;
class RepositoryCheckouts;
class TreeFolders;
class WorkspaceMessages;

// The file tree's inline name field: a new file or folder in a folder, or a
// new name for an item, made on disk when the field is committed.
class FileNaming : public QObject {
    Q_OBJECT

public:
    // All four outlive the naming.
    FileNaming(const RepositoryCheckouts& checkouts, TreeFolders& folders, ItemFollow& follow,
               WorkspaceMessages& messages, QObject* parent = nullptr);

    struct Naming {
        enum class Kind { file, folder, rename };
        // Fresh for every start, so a late commit of an older field is known.
        QUuid id;
        Kind kind = Kind::file;
        // Relative; empty for the checkout's top.
        QString folder;
        // The item renamed; none for a new one.
        std::optional<QString> path;
        // What the item named is or will be.
        ItemKind item = ItemKind::file;
        // Why the last commit failed, shown with the field.
        std::optional<QString> problem;

        friend bool operator==(const Naming&, const Naming&) = default;
    };
    const std::optional<Naming>& naming() const { return m_naming; }
    // Opens the field for a new file or folder beside the item at `path`, or
    // inside it when it is a folder, and shows that folder open.
    void startNaming(Naming::Kind kind, const QString& path, ItemKind at);
    // Opens the field to rename the item at `path`.
    void startRename(const QString& path, ItemKind item);
    // How the field's editing ended: Return, or anything else (it lost the
    // focus). A failure after Return keeps the field with its problem; after
    // anything else the field goes and the failure becomes the notice.
    enum class NamingEnd { returned, left };
    // Makes or renames the item as `text` names it, once trimmed; an empty
    // name, or the item's own, just ends the field. Nothing happens for a
    // field other than the running one (`id`) or without a checkout.
    void commitNaming(const QString& text, NamingEnd end, const std::optional<QUuid>& id);
    // Escape: ends the field when it is still the running one.
    void cancelNaming(const QUuid& id);
    // The field goes with the item it names or the folder it is in.
    void itemRemoving(const QString& path);

Q_SIGNALS:
    void namingChanged();
    // A new file was made at `path`, there to be typed into.
    void fileMade(const QString& path);

private:
    void setNaming(const std::optional<Naming>& naming);

    const RepositoryCheckouts& m_checkouts;
    TreeFolders& m_folders;
    ItemFollow& m_follow;
    WorkspaceMessages& m_messages;
    std::optional<Naming> m_naming;
};
