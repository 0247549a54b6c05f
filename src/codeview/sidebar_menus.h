#pragma once

#include "code/workspace/item_kind.h"

#include <QString>

class CodeWorkspace;
class QMenu;
class QWidget;

// The file tree's context menus: the list's, on its empty area, and each
// row's. Entries that do not apply are left out rather than disabled; both
// menus are empty without a checkout. The work itself is the workspace's.
namespace SidebarMenus {

// The item a row menu is for.
struct Item {
    QString path;
    ItemKind kind = ItemKind::file;
    // A deleted file is listed but not on disk.
    bool exists = true;
};

// "New File" and "New Folder" at the top of the checkout.
QMenu* listMenu(CodeWorkspace& workspace, QWidget* parent);
// Making, showing, opening a terminal in the folder of, copying the path of,
// renaming, duplicating and trashing the item; "Collapse All" on a folder.
QMenu* rowMenu(CodeWorkspace& workspace, const Item& item, QWidget* parent);

} // namespace SidebarMenus
