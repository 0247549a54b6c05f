/*
 * Hands the application's editor commands to the workspace and reports a new command state when
 * the selected tab, its contents or the layout change. The tab's own signal is held in one stored
 * connection that moves with the selection.
 */
#include "codeview/code_command_target.h"

#include "code/workspace/code_workspace.h"

CodeCommandTarget::CodeCommandTarget(CodeWorkspace& workspace, QObject* parent)
    : EditorCommandTarget(parent), m_workspace(workspace)
{
    OpenTabs& tabs = m_workspace.openTabs();
    connect(&tabs, &OpenTabs::selectedPathChanged, this, &CodeCommandTarget::followSelected);
    connect(&tabs, &OpenTabs::changed, this, &CodeCommandTarget::followSelected);
    connect(&m_workspace.layout(), &CodeLayout::changed, this, &CodeCommandTarget::commandStateChanged);
    followSelected();
}

void CodeCommandTarget::followSelected()
{
    // Dropped first, so a tab left behind stops reporting and a repeated call for the same tab
    // doesn't connect twice.
    disconnect(m_selectedEdits);
    if (OpenFile* selected = m_workspace.openTabs().selectedTab())
        m_selectedEdits = connect(selected, &OpenFile::changed, this, &CodeCommandTarget::commandStateChanged);
    Q_EMIT commandStateChanged();
}

bool CodeCommandTarget::canSave() const
{
    return m_workspace.openTabs().canSave();
}

bool CodeCommandTarget::wraps() const
{
    return m_workspace.layout().flag(CodeLayout::Flag::wraps);
}

void CodeCommandTarget::setWraps(bool wraps)
{
    m_workspace.layout().setPersistedFlag(wraps, CodeLayout::Flag::wraps);
}

bool CodeCommandTarget::save()
{
    return m_workspace.save();
}

#include "moc_code_command_target.cpp"
