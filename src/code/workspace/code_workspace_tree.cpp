/*
 * Decides which files the tree lists and which folders stand open, in two scopes: all files or
 * changed files. The scope lives in one layout flag. Each scope has its own set of folders with
 * the opposite sense, so switching scope leaves the other's folders as they were, except that
 * choosing all files also calls expandChangedFolders.
 */
#include "code/workspace/code_workspace.h"

#include "git/ancestor_folders.h"

CodeWorkspace::TreeScope CodeWorkspace::treeScope() const
{
    return m_layout.flag(CodeLayout::Flag::showsAll) ? TreeScope::all : TreeScope::changed;
}

void CodeWorkspace::setTreeScope(TreeScope scope)
{
    m_layout.setPersistedFlag(scope == TreeScope::all, CodeLayout::Flag::showsAll);
    if (scope == TreeScope::all)
        expandChangedFolders();
}

QList<CodeFile> CodeWorkspace::treeFiles() const
{
    const std::optional<TreeScan>& scan = m_checkoutScan.scan();
    if (!scan)
        return {};
    return treeScope() == TreeScope::all ? scan->files : m_checkoutScan.changedFiles();
}

bool CodeWorkspace::isFolderOpen(const QString& folder) const
{
    // With both sets empty, each folder is closed among all files and open among changed ones.
    return treeScope() == TreeScope::all ? m_expanded.contains(folder) : !m_collapsed.contains(folder);
}

void CodeWorkspace::toggleFolder(const QString& folder)
{
    QSet<QString>& turned = treeScope() == TreeScope::all ? m_expanded : m_collapsed;
    // remove tells whether the folder was in the set, so one call both tests and flips it.
    if (!turned.remove(folder))
        turned.insert(folder);
    Q_EMIT foldersChanged();
}

void CodeWorkspace::collapseAll()
{
    if (treeScope() == TreeScope::all) {
        m_expanded.clear();
    } else {
        // Replaced, not added to: a folder with no changed file, such as one
        // made here, is open afterwards.
        QSet<QString> changedFolders;
        for (const CodeFile& file : m_checkoutScan.changedFiles())
            addAncestorFolders(changedFolders, file.path);
        m_collapsed = changedFolders;
    }
    Q_EMIT foldersChanged();
}
