#pragma once

#include "code/workspace/item_kind.h"

#include <QObject>
#include <QString>

#include <optional>

class ActiveFileShare;
class CheckoutScan;
class LanguageTools;
class OpenFile;
class OpenTabs;
class TabIssues;
class TreeFolders;

// Follows items the workspace made, copied, moved or removed at once, ahead
// of the rescan they start: the scan's list, the tree's folders and the
// tabs.
class ItemFollow : public QObject {
    Q_OBJECT

public:
    struct Parts {
        TreeFolders& folders;
        CheckoutScan& scan;
        OpenTabs& tabs;
        LanguageTools& languageTools;
        TabIssues& issues;
        ActiveFileShare& share;
    };
    // Every part outlives the follow.
    explicit ItemFollow(Parts parts, QObject* parent = nullptr);

    void noteAdded(const QString& path, ItemKind kind, const std::optional<QString>& copiedFrom = std::nullopt);
    void noteMoved(const QString& old, const QString& new_);
    // Whether a removal closes the tabs with unsaved edits too or leaves them open.
    enum class DirtyTabs { close, keep };
    void noteRemoved(const QString& path, DirtyTabs dirty);
    // Gives one open tab a new path, carrying its edits and its draft.
    void moveTab(OpenFile* tab, const QString& path);

Q_SIGNALS:
    // The item at `path` goes, before anything follows.
    void removing(const QString& path);

private:
    Parts m_parts;
};
