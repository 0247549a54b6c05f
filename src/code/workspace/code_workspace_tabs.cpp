/*
 * Brings tabs back, either a checkout's stored set or the last one closed. Restoring joins the
 * stored paths with those that have written drafts, so unsaved edits return even if their tab was
 * not stored.
 */
#include "code/workspace/code_workspace.h"

#include <algorithm>

void CodeWorkspace::restoreTabs()
{
    if (!m_checkout)
        return;
    // Everything is read before the first open, which stores the tabs anew.
    const OpenTabs::Stored stored = m_openTabs.stored();
    QStringList paths = stored.paths;
    const QSet<QString> previews(stored.previews.cbegin(), stored.previews.cend());
    const QStringList draftList = m_openTabs.writtenDrafts().loadAll(*m_checkout);
    const QSet<QString> drafted(draftList.cbegin(), draftList.cend());

    QStringList extra;
    for (const QString& path : drafted)
        if (!paths.contains(path))
            extra.append(path);
    // A set has no fixed order; sorting makes the added tabs come back the same way each time.
    std::sort(extra.begin(), extra.end());
    paths += extra;

    for (const QString& path : std::as_const(paths)) {
        if (!fileEntry(path))
            continue;
        // A tab with a draft is opened as kept even if it was stored as a preview.
        const bool preview = previews.contains(path) && !drafted.contains(path);
        open(path, preview ? TabKind::preview : TabKind::kept, Asker::workspace);
        if (drafted.contains(path))
            if (OpenFile* restored = m_openTabs.tab(path))
                restoreDraft(restored);
    }
    // Selected after the loop, so that the opens above do not decide which tab ends up in front.
    if (stored.active)
        if (OpenFile* selected = m_openTabs.tab(*stored.active))
            m_openTabs.select(selected);
    if (const QList<CodeFile> changed = m_checkoutScan.changedFiles();
        m_openTabs.tabs().isEmpty() && !changed.isEmpty()) {
        // With no tab restored, the first unseen change is previewed, or the first change if all
        // were seen.
        const auto unseen = std::ranges::find_if(changed, [this](const CodeFile& file) { return isUnseen(file); });
        open((unseen != changed.cend() ? *unseen : changed.first()).path, TabKind::preview, Asker::workspace);
    }
}

void CodeWorkspace::reopenClosedTab()
{
    // Paths that fileEntry no longer knows are taken off the list and passed over until one opens.
    while (const std::optional<QString> path = m_openTabs.takeClosed()) {
        if (fileEntry(*path)) {
            open(*path, TabKind::kept);
            return;
        }
    }
}
