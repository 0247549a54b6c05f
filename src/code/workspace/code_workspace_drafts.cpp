#include "code/workspace/code_workspace.h"

void CodeWorkspace::scheduleDraftWrite(OpenFile* tab)
{
    if (!m_checkout)
        return;
    QTimer& timer = tab->draftTimer();
    // A newer edit replaces the pending write, so a burst of edits costs one.
    timer.disconnect(this);
    connect(&timer, &QTimer::timeout, this, [this, guarded = QPointer<OpenFile>(tab), checkout = *m_checkout] {
        if (guarded)
            writeDraft(guarded, checkout);
    });
    timer.start(m_timing.draftDelay);
}

void CodeWorkspace::writeDraft(OpenFile* tab, const QString& checkout)
{
    const CodeDocument& document = tab->document();
    const std::optional<QString> text = tab->editor().text();
    // Edits undone back to the file's text leave nothing to keep.
    if (!document.isDirty || !text) {
        m_drafts.remove(document.path, checkout);
        return;
    }
    m_drafts.save({document.path, document.disk, *text, m_timing.now()}, checkout);
}

void CodeWorkspace::discardDraft(OpenFile* tab)
{
    tab->draftTimer().stop();
    tab->draftTimer().disconnect(this);
    if (m_checkout)
        m_drafts.remove(tab->path(), *m_checkout);
}

void CodeWorkspace::restoreDraft(OpenFile* tab)
{
    if (!m_checkout || tab->document().unreadable)
        return;
    const std::optional<Drafts::Draft> draft = m_drafts.load(tab->path(), *m_checkout);
    if (!draft)
        return;
    CodeDocument document = tab->document();
    if (document.disk && draft->text == *document.disk) {
        m_drafts.remove(tab->path(), *m_checkout);
        return;
    }
    tab->setPreview(false);
    loadEditor(tab, draft->text, false);
    document.isDirty = true;
    tab->setDocument(document);
    if (draft->disk == document.disk)
        return;
    // The file changed after the draft was written: the edits were made
    // against the draft's disk text, which a merge then starts from.
    document.disk = draft->disk;
    tab->setDocument(document);
    const std::optional<CodeFile> entry = fileEntry(tab->path());
    tab->noteOutsideChange(entry ? entry->workID : std::nullopt, m_timing.now());
}
