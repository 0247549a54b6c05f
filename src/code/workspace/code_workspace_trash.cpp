/*
 * Moves items of the checkout to the trash and duplicates them, keeping the workspace's tabs and
 * tree in step. A move first builds its question from the open tabs, asks through the confirmTrash
 * callback, then checks the path and moves the item; noteRemoved runs only after the move
 * succeeded. A refusal or failure ends as a notice and leaves the tabs and tree alone.
 */
#include "code/workspace/code_workspace.h"

#include "code/workspace/file_actions.h"
#include "code/workspace/file_path.h"
#include "code/workspace/path_rule.h"
#include "platform/trash.h"

#include <sys/stat.h>

// stat follows links, so a link to a folder counts as one; a path that is missing or has no disk
// path gives false.
bool CodeWorkspace::isFolder(const QString& path) const
{
    const std::optional<QByteArray> file = diskPath(path);
    struct stat info {};
    return file && ::stat(file->constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

CodeWorkspace::TrashQuestion CodeWorkspace::trashQuestion(const QString& path) const
{
    const QString name = FilePath::shown(path.sliced(path.lastIndexOf(u'/') + 1));
    const auto losing = std::ranges::count_if(m_openTabs.tabs(), [&](const OpenFile* each) {
        return PathRule::isAtOrUnder(each->path(), path) && each->document().isDirty;
    });
    QString informative;
    // Unsaved changes come first because the trash can't bring them back, so a folder with a dirty
    // tab under it gets this warning, not the folder's sentence.
    if (losing > 0)
        informative = QStringLiteral("Changes you haven't saved in ") +
                      (losing == 1 ? QStringLiteral("its tab") : QString::number(losing) + QStringLiteral(" tabs")) +
                      QStringLiteral(" will be lost.");
    else if (isFolder(path))
        informative = QStringLiteral("Everything in it goes too. You can put it back from the Trash.");
    else
        informative = QStringLiteral("You can put it back from the Trash.");
    return {QStringLiteral("Move “") + name + QStringLiteral("” to the Trash?"), informative};
}

void CodeWorkspace::moveToTrash(const QString& path)
{
    if (!m_checkout || !confirmTrash || !confirmTrash(trashQuestion(path)))
        return;
    // Checked after the answer, since the item may go while the question is open.
    if (const auto checked = FileActions::checkPath(path, *m_checkout); !checked) {
        setNotice(checked.error());
        return;
    }
    if (const auto moved = Trash::move(*m_checkout + u'/' + path); !moved) {
        setNotice(moved.error().message());
        return;
    }
    // The tabs under it close, unsaved ones too, as the question warned.
    noteRemoved(path, false);
}

void CodeWorkspace::duplicate(const QString& path)
{
    if (!m_checkout)
        return;
    const auto copy = FileActions::duplicate(path, *m_checkout);
    if (!copy) {
        setNotice(copy.error());
        return;
    }
    noteAdded(*copy, m_madeFolders.contains(path) || isFolder(path), path);
}
