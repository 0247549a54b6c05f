#pragma once

#include <QString>

#include <functional>

class CheckoutFiles;
class ItemFollow;
class OpenTabs;
class RepositoryCheckouts;
class TreeFolders;
class WorkspaceMessages;

// Moving a file tree item to the Trash, after asking, and copying one beside
// itself.
class ItemTrash {
public:
    struct Parts {
        const RepositoryCheckouts& checkouts;
        const CheckoutFiles& files;
        const OpenTabs& tabs;
        const TreeFolders& folders;
        ItemFollow& follow;
        WorkspaceMessages& messages;
    };
    // Every part outlives the trash.
    explicit ItemTrash(Parts parts);

    // What moving an item to the Trash asks first; the answers are "Move to
    // Trash" (the default) and "Cancel".
    struct TrashQuestion {
        QString message;
        QString informative;

        friend bool operator==(const TrashQuestion&, const TrashQuestion&) = default;
    };
    TrashQuestion trashQuestion(const QString& path) const;
    // Asks the question; true moves the item. Set by the window. Nothing is
    // moved without it.
    std::function<bool(const TrashQuestion&)> confirmTrash;
    // After the question, moves the item to the Trash and closes the tabs at
    // or under it, unsaved ones too; a failure goes to the notice.
    void moveToTrash(const QString& path);
    // Copies the item beside itself under a free "copy" name and shows the
    // copy; a failure goes to the notice.
    void duplicate(const QString& path);

private:
    Parts m_parts;
};
