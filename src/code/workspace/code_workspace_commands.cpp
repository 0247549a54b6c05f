/*
 * Handles commands for the sidebar and for closing tabs. The closing commands go through
 * askToSave, so unsaved edits are dropped only on the user's word.
 */
#include "code/workspace/code_workspace.h"

void CodeWorkspace::setSidebarMode(SidebarMode mode)
{
    if (mode == m_sidebarMode)
        return;
    m_sidebarMode = mode;
    Q_EMIT sidebarChanged();
}

void CodeWorkspace::focusSearch()
{
    if (!m_layout.flag(CodeLayout::Flag::showsBrowser))
        m_layout.setPersistedFlag(true, CodeLayout::Flag::showsBrowser);
    setSidebarMode(SidebarMode::search);
    // The counter changes at every call, and the second signal is sent even if the search was
    // already showing, when setSidebarMode stays silent.
    ++m_searchFocus;
    Q_EMIT sidebarChanged();
}

void CodeWorkspace::askToSave(OpenFile* tab)
{
    if (!tab->document().isDirty) {
        m_openTabs.close(tab);
        return;
    }
    m_openTabs.select(tab);
    // With no one to ask, a tab with unsaved edits stays open.
    if (!confirmSave)
        return;
    switch (confirmSave(tab->path())) {
    case SaveAnswer::save:
        // A failed save leaves the tab open with its edits.
        if (save(tab))
            m_openTabs.close(tab);
        return;
    case SaveAnswer::dontSave:
        m_openTabs.discardDraft(tab);
        m_openTabs.close(tab);
        return;
    case SaveAnswer::cancel:
        return;
    }
}

void CodeWorkspace::closeOtherTabs(OpenFile* tab)
{
    // Closed tabs are deleted later, so the list taken now stays good.
    for (OpenFile* other : QList<OpenFile*>(m_openTabs.tabs())) {
        if (other != tab)
            askToSave(other);
    }
}

void CodeWorkspace::closeAllTabs()
{
    // No tab equals null, so none is spared.
    closeOtherTabs(nullptr);
}

void CodeWorkspace::openInNewWindow(OpenFile* tab)
{
    if (!m_checkout || !save(tab))
        return;
    const QString file = *m_checkout + u'/' + tab->path();
    m_openTabs.close(tab);
    if (openLooseFile)
        openLooseFile(file);
}
