/*
 * Keeps the workspace in step when a file or folder is added, copied, moved or removed in it. Each
 * note method updates the folder sets, then edits the scanned file list through changedHere, and
 * the move and remove methods go on to the open tabs. In the file entries the third field is the
 * base ID and the fourth the work ID: an entry without a base ID is new, one without a work ID is
 * deleted. Paths are relative to the checkout and use "/".
 */
#include "code/workspace/code_workspace.h"

#include "code/workspace/path_rule.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QSet<QString> movedSet(const QSet<QString>& paths, const QString& old, const QString& new_)
{
    QSet<QString> result;
    for (const QString& path : paths)
        result.insert(PathRule::moved(path, old, new_));
    return result;
}

// "src/a.cpp" gives "src"; a path at the top level gives an empty string, for which revealFolder
// does nothing.
QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.first(slash);
}

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace

void CodeWorkspace::revealFolder(const QString& folder)
{
    QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    bool changed = false;
    // Walks from the folder up to the top: "a/b/c" expands "a/b/c", then "a/b", then "a". A folder
    // shows only if its parents are open as well.
    while (!parts.isEmpty()) {
        const QString path = parts.join(u'/');
        if (!m_expanded.contains(path) || m_collapsed.contains(path))
            changed = true;
        m_expanded.insert(path);
        m_collapsed.remove(path);
        parts.removeLast();
    }
    if (changed)
        Q_EMIT foldersChanged();
}

void CodeWorkspace::noteAdded(const QString& path, bool isFolder, const std::optional<QString>& copiedFrom)
{
    revealFolder(parentFolder(path));
    if (isFolder) {
        if (!copiedFrom) {
            m_madeFolders.insert(path);
        } else {
            // Loops over a copy because the loop inserts into the set. Copying "a" to "b" with
            // "a/new" in the set adds "b/new".
            for (const QString& made : QSet<QString>(m_madeFolders))
                if (PathRule::isAtOrUnder(made, *copiedFrom))
                    m_madeFolders.insert(PathRule::moved(made, *copiedFrom, path));
        }
        Q_EMIT foldersChanged();
    }
    m_checkoutScan.changedHere([&](const QList<CodeFile>& scanned) {
        QList<CodeFile> files = scanned;
        if (!copiedFrom && !isFolder) {
            // A new file starts empty, so its work ID is that of an empty blob. A new folder gets
            // no entry here and is held only in m_madeFolders.
            files.append({path, FileStatus::added, std::nullopt, ObjectID::forBlob({}), std::nullopt});
        } else if (copiedFrom) {
            for (const CodeFile& file : scanned)
                if (file.workID && PathRule::isAtOrUnder(file.path, *copiedFrom))
                    files.append({PathRule::moved(file.path, *copiedFrom, path), FileStatus::added, std::nullopt,
                                  file.workID, std::nullopt});
        }
        return files;
    });
}

// Moves everything at or under `old`, so one call serves a single file and a whole folder. The
// tabs follow last, after the folder sets and the file list.
void CodeWorkspace::noteMoved(const QString& old, const QString& new_)
{
    if (old == new_)
        return;
    m_expanded = movedSet(m_expanded, old, new_);
    m_collapsed = movedSet(m_collapsed, old, new_);
    m_madeFolders = movedSet(m_madeFolders, old, new_);
    Q_EMIT foldersChanged();
    m_checkoutScan.changedHere([&](const QList<CodeFile>& scanned) {
        QList<CodeFile> files;
        for (const CodeFile& file : scanned) {
            // An entry already marked deleted stays at its old path, as there is no file to move.
            if (!file.workID || !PathRule::isAtOrUnder(file.path, old)) {
                files.append(file);
                continue;
            }
            // A move is held as a deletion plus an addition: "a/x" moved to "b/x" leaves "a/x"
            // deleted with its base ID and adds "b/x" with its work ID. A file without a base ID
            // leaves no trace at the old path.
            if (file.baseID)
                files.append({file.path, FileStatus::deleted, file.baseID, std::nullopt, std::nullopt});
            files.append(
                {PathRule::moved(file.path, old, new_), FileStatus::added, std::nullopt, file.workID, std::nullopt});
        }
        return files;
    });
    for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs()))
        if (PathRule::isAtOrUnder(each->path(), old))
            moveTab(each, PathRule::moved(each->path(), old, new_));
    if (m_openTabs.follow(old, new_))
        shareActiveFile();
}

// Gives an open tab its new path and keeps unsaved edits. The draft and the language server's
// document are dropped first, while the tab still has the old path; check, assist and draft are
// then set up again under the new one.
void CodeWorkspace::moveTab(OpenFile* tab, const QString& path)
{
    const CodeDocument& before = tab->document();
    // Path, dirty state and text are taken before setDocument replaces the document and a reload
    // replaces the editor's text.
    const QString oldPath = before.path;
    const bool wasDirty = before.isDirty;
    const std::optional<QString> text = wasDirty ? tab->editor().text() : std::nullopt;
    m_openTabs.discardDraft(tab);
    m_languageTools.close(tab);
    CodeDocument document = before;
    document.path = path;
    tab->setDocument(document);
    tab->setIssues({});
    tab->setIssuesFromServer(false);
    if (document.unreadable)
        return;
    runSyntaxCheck(tab, std::chrono::milliseconds(0));
    m_languageTools.installAssist(tab);
    // The editor colours by the file's kind, so a new kind reloads it.
    if (lowerSuffix(oldPath) != lowerSuffix(path))
        loadEditor(tab, text.value_or(document.disk.value_or(QString())), true);
    if (wasDirty)
        m_openTabs.scheduleDraftWrite(tab);
}

// Files with a base ID stay in the list as deleted, and the rest disappear. With `onlyClean`, tabs
// with unsaved edits are left open and keep their drafts.
void CodeWorkspace::noteRemoved(const QString& path, bool onlyClean)
{
    // The name field goes with the item it names or the folder it is in.
    if (m_naming && PathRule::isAtOrUnder(m_naming->path.value_or(m_naming->folder), path))
        setNaming(std::nullopt);
    bool foldersChanged = false;
    for (const QString& made : QSet<QString>(m_madeFolders)) {
        if (PathRule::isAtOrUnder(made, path)) {
            m_madeFolders.remove(made);
            foldersChanged = true;
        }
    }
    if (foldersChanged)
        Q_EMIT this->foldersChanged();
    m_checkoutScan.changedHere([&](const QList<CodeFile>& scanned) {
        QList<CodeFile> files;
        for (const CodeFile& file : scanned) {
            if (!PathRule::isAtOrUnder(file.path, path))
                files.append(file);
            else if (file.baseID)
                files.append({file.path, FileStatus::deleted, file.baseID, std::nullopt, std::nullopt});
        }
        return files;
    });
    for (OpenFile* each : QList<OpenFile*>(m_openTabs.tabs())) {
        if (!PathRule::isAtOrUnder(each->path(), path) || (onlyClean && each->document().isDirty))
            continue;
        m_openTabs.discardDraft(each);
        m_openTabs.close(each);
    }
    m_openTabs.forgetClosed(path);
}
