/*
 * Writes a tab's editor text to its file and decides when a tab may close or take back a draft.
 * Saving hinges on `document.disk`, the text the tab believes its file holds: save reads the file
 * again, refuses when the two differ, and after writing sets `disk` to what it wrote. The closing
 * methods go through askToSave, which relies on save's answer. restoreDraft prepares the same
 * state from the other side, setting the dirty flag and the `disk` text that a later save
 * compares.
 */
#include "code/workspace/tab_saving.h"

#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_files.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/file_path.h"
#include "code/workspace/language_tools.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/outside_changes.h"
#include "code/workspace/repository_checkouts.h"
#include "code/workspace/tab_issues.h"
#include "code/workspace/text_file.h"
#include "code/workspace/workspace_messages.h"
#include "text/conflict_region.h"

TabSaving::TabSaving(Parts parts) : m_parts(std::move(parts)) {}

bool TabSaving::save(OpenFile* tab)
{
    if (!tab)
        tab = m_parts.tabs.selectedTab();
    if (!tab || !tab->document().isDirty || !m_parts.checkouts.checkout())
        return true;
    const std::optional<QString> text = tab->editor().text();
    if (!text)
        return true;
    // A copy, which reaches the tab only through setDocument at the end. A save that fails on the
    // way leaves the tab dirty with its old disk text, so it can be tried again.
    CodeDocument document = tab->document();
    // A file that cannot be edited here is never written over.
    if (document.unreadable)
        return false;
    if (document.outside && document.outside->stage.holdsSaving())
        return false;

    // The file must still be what the tab loaded. A record of a deleted file
    // lets saving put it back, but only while nothing is there.
    const CheckoutFiles::DiskRead current = m_parts.files.readDisk(document.path);
    const bool puttingBack =
        document.outside && document.outside->stage.kind == OutsideChange::Stage::Kind::deleted && !current.exists;
    if (!puttingBack) {
        const std::optional<QString> now = current.text ? std::optional(current.text->text) : std::optional<QString>();
        // Existence is compared apart from the text, because a file that exists but gives no text
        // leaves `now` as empty as a missing one does. A tab without disk text passes only while
        // no file is there. One loaded as "a" is refused when the file now holds "b" or is gone.
        if (current.exists != document.disk.has_value() || now != document.disk) {
            const std::optional<CodeFile> entry = m_parts.files.fileEntry(document.path);
            tab->noteOutsideChange(entry ? entry->workID : std::nullopt, m_parts.now(),
                                   OutsideChanges::sourceNow(m_parts.checkouts, m_parts.agents));
            return false;
        }
    }

    // Encoded in full before anything touches the disk, so a character without a form in the
    // encoding leaves the file as it was.
    const std::optional<TextFile::Encoded> encoded = TextFile::encode(*text, document.lineEndings, document.encoding);
    if (!encoded) {
        m_parts.messages.setProblem(document.path +
                                    QStringLiteral(" is Latin-1 text, and something typed here has no Latin-1 form. "
                                                   "Nothing was saved."));
        return false;
    }
    // Links are followed, so saving writes where a link leads and the link
    // stays, but never outside the checkout.
    const std::optional<QByteArray> target = m_parts.files.diskPath(document.path);
    if (!target) {
        m_parts.messages.setProblem(QStringLiteral("Could not save ") + document.path + QStringLiteral(": ") +
                                    CheckoutFiles::outsideMessage);
        return false;
    }
    if (const auto written = TextFile::write(*target, encoded->bytes); !written) {
        m_parts.messages.setProblem(QStringLiteral("Could not save ") + document.path + QStringLiteral(": ") +
                                    written.error());
        return false;
    }

    document.disk = *text;
    // The breaks as written replace those loaded, so the next save starts from what the file now
    // has.
    document.lineEndings = encoded->lineEndings;
    document.isDirty = false;
    document.outside.reset();
    tab->setDocument(document);
    // Dropped only once the write has succeeded; until then the draft may be the only other copy
    // of the edits.
    m_parts.tabs.discardDraft(tab);
    m_parts.languageTools.notifySaved(tab);
    m_parts.scan.rescan();
    return true;
}

std::optional<int> TabSaving::saveTab(const QString& path)
{
    if (OpenFile* open = m_parts.tabs.tab(path)) {
        // A clean tab passes too, since save answers true when nothing needs writing.
        if (!save(open))
            return std::nullopt;
        return open->conflictCount();
    }
    if (!m_parts.checkouts.checkout())
        return 0;
    const CheckoutFiles::DiskRead current = m_parts.files.readDisk(path);
    return current.text ? int(ConflictRegion::find(current.text->text).size()) : 0;
}

bool TabSaving::saveDirtyTabs()
{
    // Goes over a copy of the list, as save calls into other parts during the loop. Tabs saved
    // before a failing one stay saved.
    for (OpenFile* each : QList<OpenFile*>(m_parts.tabs.tabs())) {
        if (each->document().isDirty && !save(each)) {
            m_parts.tabs.select(each);
            return false;
        }
    }
    return true;
}

void TabSaving::askToSave(OpenFile* tab)
{
    if (!tab->document().isDirty) {
        m_parts.tabs.close(tab);
        return;
    }
    m_parts.tabs.select(tab);
    if (!confirmSave)
        return;
    switch (confirmSave(tab->path())) {
    case SaveAnswer::save:
        if (save(tab))
            m_parts.tabs.close(tab);
        return;
    case SaveAnswer::dontSave:
        // Without this, restoreDraft could bring the refused edits back when the file is opened
        // again.
        m_parts.tabs.discardDraft(tab);
        m_parts.tabs.close(tab);
        return;
    case SaveAnswer::cancel:
        return;
    }
}

void TabSaving::closeOtherTabs(OpenFile* tab)
{
    // Closed tabs are deleted later, so the list taken now stays good.
    for (OpenFile* other : QList<OpenFile*>(m_parts.tabs.tabs())) {
        if (other != tab)
            askToSave(other);
    }
}

void TabSaving::closeAllTabs()
{
    // No tab equals null, so none is skipped.
    closeOtherTabs(nullptr);
}

void TabSaving::restoreDraft(OpenFile* tab)
{
    if (!m_parts.checkouts.checkout() || tab->document().unreadable)
        return;
    const std::optional<Drafts::Draft> draft =
        m_parts.tabs.writtenDrafts().load(tab->path(), *m_parts.checkouts.checkout());
    if (!draft)
        return;
    CodeDocument document = tab->document();
    // A draft equal to the file holds nothing unsaved. With no disk text there is nothing to
    // compare, and the draft is shown.
    if (document.disk && draft->text == *document.disk) {
        m_parts.tabs.discardDraft(tab);
        return;
    }
    tab->setPreview(false);
    m_parts.issues.loadEditor(tab, draft->text, DiffEditorSurface::Scroll::reset);
    document.isDirty = true;
    tab->setDocument(document);
    if (draft->disk == document.disk)
        return;
    // The file changed after the draft was written: the edits were made
    // against the draft's disk text, which a merge then starts from.
    document.disk = draft->disk;
    tab->setDocument(document);
    const std::optional<CodeFile> entry = m_parts.files.fileEntry(tab->path());
    tab->noteOutsideChange(entry ? entry->workID : std::nullopt, m_parts.now());
}
