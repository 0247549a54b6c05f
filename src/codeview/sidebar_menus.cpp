/*
 * Builds the file tree's context menus and ties each entry to a call on the workspace, the file
 * manager or the clipboard. The entries are chosen once, when a menu is built, from the checkout
 * and the item as they are then. The actions keep their own copies of paths and kinds but hold the
 * workspace by reference, so it must outlive the menu. The menu belongs to the parent passed in.
 */
#include "codeview/sidebar_menus.h"

#include "code/workspace/code_workspace.h"
#include "ui/file_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace {

using Kind = CodeWorkspace::Naming::Kind;

// The menu is also the context object of the connections, so they end with it. The path and its
// kind go to the workspace unchanged, for a file as for a folder.
void addNewEntries(QMenu& menu, CodeWorkspace& workspace, const QString& path, ItemKind at)
{
    menu.addAction(QStringLiteral("New File"), &menu,
                   [&workspace, path, at] { workspace.startNaming(Kind::file, path, at); });
    menu.addAction(QStringLiteral("New Folder"), &menu,
                   [&workspace, path, at] { workspace.startNaming(Kind::folder, path, at); });
}

void copyText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

QMenu* SidebarMenus::listMenu(CodeWorkspace& workspace, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The empty path stands for the top of the checkout.
    if (workspace.checkout())
        addNewEntries(*menu, workspace, QString(), ItemKind::folder);
    return menu;
}

QMenu* SidebarMenus::rowMenu(CodeWorkspace& workspace, const Item& item, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    if (!workspace.checkout())
        return menu;
    const QString path = item.path;
    const QString absolute = *workspace.checkout() + u'/' + path;
    addNewEntries(*menu, workspace, path, item.kind);
    menu->addSeparator();
    // An item that is not on disk keeps the terminal and copy entries but loses those that need
    // the item itself.
    if (item.exists)
        menu->addAction(QStringLiteral("Show in File Manager"), menu, [absolute] { FileManager::showItem(absolute); });
    // A file's terminal starts in its folder.
    const QString folder =
        item.kind == ItemKind::folder ? path : path.left(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
    // "src/a/b.cpp" gives "src/a". "README.md" has no slash, so lastIndexOf returns -1; raising
    // that to 0 gives the empty top folder, where left(-1) would return the whole name.
    menu->addAction(QStringLiteral("Open in Terminal"), menu, [&workspace, folder] { workspace.openTerminal(folder); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Copy Path"), menu, [absolute] { copyText(absolute); });
    menu->addAction(QStringLiteral("Copy Relative Path"), menu, [path] { copyText(path); });
    if (item.exists) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Rename"), menu,
                        [&workspace, path, kind = item.kind] { workspace.startRename(path, kind); });
        menu->addAction(QStringLiteral("Duplicate"), menu, [&workspace, path] { workspace.duplicate(path); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Move to Trash"), menu, [&workspace, path] { workspace.moveToTrash(path); });
    }
    if (item.kind == ItemKind::folder) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Collapse All"), menu, [&workspace] { workspace.collapseAll(); });
    }
    return menu;
}
