#include "code/workspace/active_file_share.h"

#include "code/workspace/agent_signal.h"
#include "code/workspace/checkout_agents.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/code_layout.h"
#include "code/workspace/open_tabs.h"
#include "code/workspace/repository_checkouts.h"

ActiveFileShare::ActiveFileShare(Sources sources) : m_sources(sources) {}

void ActiveFileShare::shareActiveFile()
{
    const std::optional<QString>& checkout = m_sources.checkouts.checkout();
    if (!checkout)
        return;
    // Only Claude Code has the prompt hook that reads the text.
    if (!m_sources.layout.flag(CodeLayout::Flag::sharesActiveFile) ||
        m_sources.agents.agent(*checkout) != CodingAgent::claude) {
        AgentSignal::writeActiveFile(QString(), *checkout);
        return;
    }
    QString text = m_briefing ? *m_briefing + u'\n' : QString();
    const OpenFile* selected = m_sources.tabs.selectedTab();
    if (selected && !selected->document().unreadable) {
        const CodeDocument& document = selected->document();
        text += AgentSignal::openFileContext(
            document.path, m_sources.checkouts.checkoutLabel(*checkout),
            m_sources.scan.scan() ? std::optional(m_sources.scan.scan()->baseLabel) : std::nullopt,
            selected->selection(), selected->issues(), selected->issueSource(),
            document.status == FileStatus::ignored ? AgentSignal::Quote::withheld : AgentSignal::Quote::allowed);
    }
    AgentSignal::writeActiveFile(text, *checkout);
}

void ActiveFileShare::setSharesActiveFile(bool shares)
{
    m_sources.layout.setPersistedFlag(shares, CodeLayout::Flag::sharesActiveFile);
    shareActiveFile();
}

void ActiveFileShare::setBriefing(const std::optional<QString>& briefing)
{
    if (briefing == m_briefing)
        return;
    m_briefing = briefing;
    shareActiveFile();
}

std::optional<QString> ActiveFileShare::fileMention(CodingAgent agent) const
{
    const OpenFile* selected = m_sources.tabs.selectedTab();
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

void ActiveFileShare::selectionChanged(OpenFile* tab, const std::optional<LineSelection>& selection)
{
    if (selection == tab->selection())
        return;
    tab->setSelection(selection);
    if (tab->path() == m_sources.tabs.selectedPath())
        shareActiveFile();
}
