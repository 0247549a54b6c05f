/*
 * Holds the view's passing choices and signals their changes; a search request also opens the
 * sidebar through the stored layout.
 */
#include "code/workspace/code_view_choices.h"

#include "code/workspace/code_layout.h"

CodeViewChoices::CodeViewChoices(CodeLayout& layout, QObject* parent) : QObject(parent), m_layout(layout) {}

void CodeViewChoices::setSidebarMode(SidebarMode mode)
{
    if (mode == m_sidebarMode)
        return;
    m_sidebarMode = mode;
    Q_EMIT sidebarChanged();
}

void CodeViewChoices::focusSearch()
{
    if (!m_layout.flag(CodeLayout::Flag::showsBrowser))
        m_layout.setPersistedFlag(true, CodeLayout::Flag::showsBrowser);
    setSidebarMode(SidebarMode::search);
    // A counter and not a flag, so that a repeated request is still a change, signalled even when
    // the search panel already shows.
    ++m_searchFocus;
    Q_EMIT sidebarChanged();
}

void CodeViewChoices::setRendersMarkdown(bool renders)
{
    if (renders == m_rendersMarkdown)
        return;
    m_rendersMarkdown = renders;
    Q_EMIT rendersMarkdownChanged();
}

#include "moc_code_view_choices.cpp"
