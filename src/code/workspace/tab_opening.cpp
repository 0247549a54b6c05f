/*
 * Brings files of the current checkout into tabs, with `open` as the common path: it follows
 * links, selects a tab that exists, or else loads the document, adds a tab, fills its editor and
 * selects it. The methods for stepping, restoring and reopening merely choose paths and pass them
 * on to it. A path may end up showing another file or none, so callers that go on to use the tab
 * look it up again afterwards.
 */
#include "code/workspace/tab_opening.h"

#include "code/workspace/checkout_files.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/file_show.h"
#include "code/workspace/language_tools.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/seen_marks.h"
#include "code/workspace/tab_issues.h"
#include "code/workspace/tab_saving.h"

#include <QSet>

#include <algorithm>

TabOpening::TabOpening(Parts parts) : m_parts(parts) {}

void TabOpening::open(const QString& path, TabKind kind, Asker asker)
{
    // A link leading out of the checkout opens in a window of its own, and
    // only when the user asked for it: a checkout's contents never open a file
    // elsewhere on their own. One leading to another scanned file opens that
    // file.
    if (const std::optional<QString> target = m_parts.checkouts.checkout()
                                                  ? CheckoutPath::symlinkTarget(path, *m_parts.checkouts.checkout())
                                                  : std::nullopt) {
        if (target->startsWith(u'/')) {
            if (asker == Asker::user)
                m_parts.fileShow.showElsewhere(*target);
            return;
        }
        // The comparison with `path` keeps a file that resolves to itself from recursing without
        // end. A target the scan does not know falls through, and `path` itself is opened.
        if (*target != path && m_parts.scan.scannedFile(*target)) {
            open(*target, kind, asker);
            return;
        }
    }
    if (OpenFile* existing = m_parts.tabs.tab(path)) {
        // A kept request turns a preview into a kept tab; a preview request leaves a kept tab
        // kept.
        if (kind == TabKind::kept)
            existing->setPreview(false);
        m_parts.tabs.select(existing);
        return;
    }
    const std::optional<CodeFile> entry = m_parts.files.fileEntry(path);
    if (!entry)
        return;
    const std::optional<CodeDocument> document = m_parts.files.loadDocument(*entry);
    if (!document)
        return;
    auto* opened = new OpenFile(*document, kind);
    m_parts.tabs.add(opened);
    // An unreadable file still gets a tab, but no text, check or assist. A document with no text
    // on disk is loaded as empty text against its base.
    if (!document->unreadable) {
        m_parts.issues.loadEditor(opened, document->disk.value_or(QString()), DiffEditorSurface::Scroll::reset);
        m_parts.languageTools.installAssist(opened);
    }
    m_parts.tabs.select(opened);
}

void TabOpening::openAt(const QString& path, int line, TextRange range)
{
    open(path, TabKind::preview);
    // After a link to another file, or a path the scan lacks, the selected tab may be a different
    // one, where this line would mean nothing.
    if (m_parts.tabs.selectedPath() == path)
        m_parts.tabs.selectedTab()->editor().reveal(line, range);
}

void TabOpening::stepChangedFile(int step)
{
    const QList<CodeFile> changed = m_parts.scan.changedFiles();
    if (changed.isEmpty())
        return;
    const auto count = int(changed.size());
    const auto at =
        std::ranges::find_if(changed, [&](const CodeFile& file) { return file.path == m_parts.tabs.selectedPath(); });
    // From a file that is not listed, +1 gives 0, the first, and -1 stays -1, which wraps to the
    // last.
    const int target = at != changed.cend() ? int(at - changed.cbegin()) + step : (step > 0 ? step - 1 : step);
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second one. With three files, -1 gives (-1 + 3) % 3 = 2 and 3 gives 0.
    open(changed.at(((target % count) + count) % count).path, TabKind::preview);
}

void TabOpening::restoreTabs()
{
    const std::optional<QString>& checkout = m_parts.checkouts.checkout();
    if (!checkout)
        return;
    // Everything is read before the first open, which stores the tabs anew.
    const OpenTabs::Stored stored = m_parts.tabs.stored();
    QStringList paths = stored.paths;
    const QSet<QString> previews(stored.previews.cbegin(), stored.previews.cend());
    const QStringList draftList = m_parts.tabs.writtenDrafts().loadAll(*checkout);
    const QSet<QString> drafted(draftList.cbegin(), draftList.cend());

    // Drafts whose tabs were not stored go after the stored ones, sorted because a `QSet` has no
    // fixed order.
    QStringList extra;
    for (const QString& path : drafted)
        if (!paths.contains(path))
            extra.append(path);
    std::sort(extra.begin(), extra.end());
    paths += extra;

    for (const QString& path : std::as_const(paths)) {
        if (!m_parts.files.fileEntry(path))
            continue;
        // A draft makes its tab a kept one. With "a" and the preview "b" stored and drafts for "b"
        // and "c", all three open as kept.
        const bool preview = previews.contains(path) && !drafted.contains(path);
        open(path, preview ? TabKind::preview : TabKind::kept, Asker::workspace);
        if (drafted.contains(path))
            if (OpenFile* restored = m_parts.tabs.tab(path))
                m_parts.saving.restoreDraft(restored);
    }
    // Each open above selected its own tab, so the stored active one is selected after them all.
    if (stored.active)
        if (OpenFile* selected = m_parts.tabs.tab(*stored.active))
            m_parts.tabs.select(selected);
    if (const QList<CodeFile> changed = m_parts.scan.changedFiles();
        m_parts.tabs.tabs().isEmpty() && !changed.isEmpty()) {
        // The seen marks must be loaded by now, or files already seen would count as unseen.
        const auto unseen =
            std::ranges::find_if(changed, [this](const CodeFile& file) { return m_parts.seen.isUnseen(file); });
        open((unseen != changed.cend() ? *unseen : changed.first()).path, TabKind::preview, Asker::workspace);
    }
}

void TabOpening::reopenClosedTab()
{
    // Closed files the scan no longer has are passed over until one can be opened or none is left.
    while (const std::optional<QString> path = m_parts.tabs.takeClosed()) {
        if (m_parts.files.fileEntry(*path)) {
            open(*path, TabKind::kept);
            return;
        }
    }
}

void TabOpening::openInNewWindow(OpenFile* tab)
{
    const std::optional<QString>& checkout = m_parts.checkouts.checkout();
    // The other window is given only a path, so unsaved text would not go with it; if the save
    // fails, the tab stays.
    if (!checkout || !m_parts.saving.save(tab))
        return;
    // Built before the close, after which the tab must not be used.
    const QString file = *checkout + u'/' + tab->path();
    m_parts.tabs.close(tab);
    m_parts.fileShow.showElsewhere(file);
}
