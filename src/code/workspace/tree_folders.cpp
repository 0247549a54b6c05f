/*
 * Keeps which folders of the file tree are open, in one set per scope that holds only the
 * exceptions to that scope's default. `m_expanded` lists the open folders of `all`, and
 * `m_collapsed` the closed ones of `changed`, so the same path can be open in one and closed in
 * the other. Folders made here are kept in a third set, which follows copies, moves and removals.
 * Methods that change a set emit foldersChanged, several of them only when something really
 * changed.
 */
#include "code/workspace/tree_folders.h"

#include "code/workspace/checkout_scan.h"
#include "code/workspace/code_layout.h"
#include "code/workspace/path_rule.h"
#include "git/ancestor_folders.h"

namespace {

// Builds a new set, since the paths are hash keys and cannot be changed in place. Two paths that
// become equal merge into one.
QSet<QString> movedSet(const QSet<QString>& paths, const QString& old, const QString& new_)
{
    QSet<QString> result;
    for (const QString& path : paths)
        result.insert(PathRule::moved(path, old, new_));
    return result;
}

} // namespace

TreeFolders::TreeFolders(CodeLayout& layout, const CheckoutScan& scan, QObject* parent)
    : QObject(parent), m_layout(layout), m_scan(scan)
{}

TreeFolders::TreeScope TreeFolders::treeScope() const
{
    return m_layout.flag(CodeLayout::Flag::showsAll) ? TreeScope::all : TreeScope::changed;
}

void TreeFolders::setTreeScope(TreeScope scope)
{
    m_layout.setPersistedFlag(scope == TreeScope::all, CodeLayout::Flag::showsAll);
    if (scope == TreeScope::all)
        expandChangedFolders();
}

QList<CodeFile> TreeFolders::treeFiles() const
{
    // Without this test, a missing scan would be asked for its files.
    const std::optional<TreeScan>& scan = m_scan.scan();
    if (!scan)
        return {};
    return treeScope() == TreeScope::all ? scan->files : m_scan.changedFiles();
}

bool TreeFolders::isFolderOpen(const QString& folder) const
{
    return treeScope() == TreeScope::all ? m_expanded.contains(folder) : !m_collapsed.contains(folder);
}

void TreeFolders::toggleFolder(const QString& folder)
{
    QSet<QString>& turned = treeScope() == TreeScope::all ? m_expanded : m_collapsed;
    // `remove` tells whether the folder was in the set, so one call both tests and turns it back;
    // only a folder not yet there is inserted.
    if (!turned.remove(folder))
        turned.insert(folder);
    Q_EMIT foldersChanged();
}

void TreeFolders::collapseAll()
{
    if (treeScope() == TreeScope::all) {
        m_expanded.clear();
    } else {
        // Replaced, not added to: a folder with no changed file, such as one
        // made here, is open afterwards.
        QSet<QString> changedFolders;
        for (const CodeFile& file : m_scan.changedFiles())
            addAncestorFolders(changedFolders, file.path);
        m_collapsed = changedFolders;
    }
    Q_EMIT foldersChanged();
}

void TreeFolders::revealFolder(const QString& folder)
{
    QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    bool changed = false;
    // Works upwards: "src/ui/x" handles itself, then "src/ui", then "src". Both sets are updated,
    // so the folders are open in either scope.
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

void TreeFolders::expandChangedFolders()
{
    bool changed = false;
    for (const CodeFile& file : m_scan.changedFiles()) {
        const QStringList parts = file.path.split(u'/');
        // Stops short of the last part, the file's name: "src/ui/a.cpp" gives "src" and "src/ui",
        // and a file at the top gives none.
        for (qsizetype count = 1; count < parts.size(); ++count) {
            const QString folder = parts.first(count).join(u'/');
            if (!m_expanded.contains(folder)) {
                m_expanded.insert(folder);
                changed = true;
            }
        }
    }
    if (changed)
        Q_EMIT foldersChanged();
}

void TreeFolders::noteMade(const QString& path, const std::optional<QString>& copiedFrom)
{
    if (!copiedFrom) {
        m_madeFolders.insert(path);
    } else {
        // Goes over a copy because the loop inserts into the set. With "a/x" made here, copying
        // "a" to "b" adds "b/x" and keeps "a/x".
        for (const QString& made : QSet<QString>(m_madeFolders))
            if (PathRule::isAtOrUnder(made, *copiedFrom))
                m_madeFolders.insert(PathRule::moved(made, *copiedFrom, path));
    }
    Q_EMIT foldersChanged();
}

void TreeFolders::noteMoved(const QString& old, const QString& new_)
{
    // All three sets move together, so a renamed folder stays open or closed as it was, with
    // everything under it.
    m_expanded = movedSet(m_expanded, old, new_);
    m_collapsed = movedSet(m_collapsed, old, new_);
    m_madeFolders = movedSet(m_madeFolders, old, new_);
    Q_EMIT foldersChanged();
}

// Only the made folders are dropped. The open and closed sets keep the path, so a folder that
// appears there again shows as before.
void TreeFolders::noteRemoved(const QString& path)
{
    bool changed = false;
    for (const QString& made : QSet<QString>(m_madeFolders)) {
        if (PathRule::isAtOrUnder(made, path)) {
            m_madeFolders.remove(made);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT foldersChanged();
}

#include "moc_tree_folders.cpp"
