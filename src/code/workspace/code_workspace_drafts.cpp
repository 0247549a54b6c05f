#include "code/workspace/code_workspace.h"

void CodeWorkspace::restoreDraft(OpenFile* tab)
{
    if (!m_checkout || tab->document().unreadable)
        return;
    const std::optional<Drafts::Draft> draft = m_openTabs.writtenDrafts().load(tab->path(), *m_checkout);
    if (!draft)
        return;
    CodeDocument document = tab->document();
    if (document.disk && draft->text == *document.disk) {
        m_openTabs.discardDraft(tab);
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
