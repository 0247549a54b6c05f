/*
 * Carries out two file tree actions, moving to the Trash and duplicating, and hands each success
 * to the follow object that updates the scan, folders and tabs. Every step that can fail comes
 * before that hand-over, so after a failure the workspace still shows the item as it was and only
 * the notice changes.
 */
#include "code/workspace/item_trash.h"

#include "code/workspace/checkout_files.h"
#include "code/workspace/file_actions.h"
#include "code/workspace/file_path.h"
#include "code/workspace/item_follow.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/path_rule.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/tree_folders.h"
#include "code/workspace/workspace_messages.h"
#include "platform/trash.h"

#include <algorithm>

ItemTrash::ItemTrash(Parts parts) : m_parts(parts) {}

ItemTrash::TrashQuestion ItemTrash::trashQuestion(const QString& path) const
{
    // For src/a.cpp the name is a.cpp. A path without a slash gives -1, and adding 1 keeps the
    // whole of it.
    const QString name = FilePath::shown(path.sliced(path.lastIndexOf(u'/') + 1));
    const auto losing = std::ranges::count_if(m_parts.tabs.tabs(), [&](const OpenFile* each) {
        return PathRule::isAtOrUnder(each->path(), path) && each->document().isDirty;
    });
    QString informative;
    // Unsaved edits come first, even for a folder, because the Trash cannot bring them back. One
    // such tab reads as "its tab", three as "3 tabs".
    if (losing > 0)
        informative = QStringLiteral("Changes you haven't saved in ") +
                      (losing == 1 ? QStringLiteral("its tab") : QString::number(losing) + QStringLiteral(" tabs")) +
                      QStringLiteral(" will be lost.");
    else if (m_parts.files.isFolder(path))
        informative = QStringLiteral("Everything in it goes too. You can put it back from the Trash.");
    else
        informative = QStringLiteral("You can put it back from the Trash.");
    return {QStringLiteral("Move “") + name + QStringLiteral("” to the Trash?"), informative};
}

void ItemTrash::moveToTrash(const QString& path)
{
    const std::optional<QString>& checkout = m_parts.checkouts.checkout();
    if (!checkout || !confirmTrash || !confirmTrash(trashQuestion(path)))
        return;
    // Checked after the answer and right before the move, since the question may stay open for a
    // while.
    if (const auto checked = FileActions::checkPath(path, *checkout); !checked) {
        m_parts.messages.setNotice(checked.error());
        return;
    }
    if (const auto moved = Trash::move(*checkout + u'/' + path); !moved) {
        m_parts.messages.setNotice(moved.error().message());
        return;
    }
    // The tabs under it close, unsaved ones too, as the question warned.
    m_parts.follow.noteRemoved(path, ItemFollow::DirtyTabs::close);
}

void ItemTrash::duplicate(const QString& path)
{
    const std::optional<QString>& checkout = m_parts.checkouts.checkout();
    if (!checkout)
        return;
    const auto copy = FileActions::duplicate(path, *checkout);
    if (!copy) {
        m_parts.messages.setNotice(copy.error());
        return;
    }
    // Looks at the original, as the copy has the same kind. A folder made in the workspace is
    // looked up by itself, so it counts even if the file list does not know it.
    const bool folder = m_parts.folders.madeFolders().contains(path) || m_parts.files.isFolder(path);
    // Passing the original's path makes noteAdded list the copied files instead of one new empty
    // file.
    m_parts.follow.noteAdded(*copy, folder ? ItemKind::folder : ItemKind::file, path);
}
