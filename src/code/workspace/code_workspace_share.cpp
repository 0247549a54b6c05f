/*
 * Tells the coding agent what the user is looking at. shareActiveFile rebuilds the whole text from
 * the briefing, the selected tab and its selection and issues, so whatever changes one of these
 * calls it again. fileMention instead builds a short reference to the selected file, in the form
 * each agent reads.
 */
#include "code/workspace/code_workspace.h"

#include "code/workspace/agent_signal.h"

void CodeWorkspace::shareActiveFile()
{
    if (!m_checkout)
        return;
    // Only Claude Code has the prompt hook that reads the text.
    if (!m_layout.flag(CodeLayout::Flag::sharesActiveFile) || agent(*m_checkout) != CodingAgent::claude) {
        // Written rather than skipped, so that text shared earlier does not stay behind once
        // sharing is off or another agent is in use.
        AgentSignal::writeActiveFile(QString(), *m_checkout);
        return;
    }
    QString text = m_briefing ? *m_briefing + u'\n' : QString();
    const OpenFile* selected = m_openTabs.selectedTab();
    // A file that cannot be edited here is left out, but the briefing is still shared.
    if (selected && !selected->document().unreadable) {
        const CodeDocument& document = selected->document();
        text += AgentSignal::openFileContext(document.path, checkoutLabel(*m_checkout),
                                             m_checkoutScan.scan() ? std::optional(m_checkoutScan.scan()->baseLabel)
                                                                   : std::nullopt,
                                             selected->selection(), selected->issues(), selected->issuesFromServer(),
                                             document.status != FileStatus::ignored);
    }
    AgentSignal::writeActiveFile(text, *m_checkout);
}

void CodeWorkspace::setSharesActiveFile(bool shares)
{
    // The flag comes first, because shareActiveFile reads it to decide what to write.
    m_layout.setPersistedFlag(shares, CodeLayout::Flag::sharesActiveFile);
    shareActiveFile();
}

void CodeWorkspace::setBriefing(const std::optional<QString>& briefing)
{
    if (briefing == m_briefing)
        return;
    m_briefing = briefing;
    shareActiveFile();
}

std::optional<QString> CodeWorkspace::fileMention(CodingAgent agent) const
{
    const OpenFile* selected = m_openTabs.selectedTab();
    if (!selected)
        return std::nullopt;
    const QString mention = u'@' + selected->path();
    const std::optional<LineSelection>& selection = selected->selection();
    if (!selection)
        return mention + u' ';
    const QString lines = selection->first == selection->last
                              ? QString::number(selection->first)
                              : QString::number(selection->first) + u'-' + QString::number(selection->last);
    switch (agent) {
    case CodingAgent::claude:
        return mention + u'#' + lines + u' ';
    case CodingAgent::codex:
        return mention + QStringLiteral(" (line") +
               (selection->first == selection->last ? QString() : QStringLiteral("s")) + u' ' + lines +
               QStringLiteral(") ");
    }
    return std::nullopt;
}

void CodeWorkspace::selectionChanged(OpenFile* tab, const std::optional<LineSelection>& selection)
{
    if (selection == tab->selection())
        return;
    tab->setSelection(selection);
    // A tab in the background keeps its selection for later, but only the selected file is shared.
    if (tab->path() == m_openTabs.selectedPath())
        shareActiveFile();
}
