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
    ++m_searchFocus;
    Q_EMIT sidebarChanged();
}

bool CodeWorkspace::canSave() const
{
    const OpenFile* selected = selectedTab();
    if (!selected || !selected->document().isDirty)
        return false;
    const std::optional<OutsideChange>& outside = selected->document().outside;
    return !outside || !outside->stage.holdsSaving();
}
