/*
 * Builds three toggle segments and keeps what they say in step with the workspace. A click or a
 * shortcut flips a flag in the workspace's layout and touches no segment itself; the layout's
 * change signal then leads to the refresh, which reads everything again and fills the segments.
 * The checkout scan, the agents and the shared terminal sessions lead to the same refresh, so the
 * bar keeps no copy of their state. Without a checkout only the files segment is shown.
 */
#include "codeview/panel_bar.h"

#include "code/workspace/code_workspace.h"
#include "codeview/bar_toggle.h"
#include "terminal/terminal_sessions.h"
#include "ui/command_keys.h"
#include "ui/font_faces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

namespace {

using CommandKeys::Command;
using Flag = CodeLayout::Flag;

QString barKeyText(Command command)
{
    return CommandKeys::printed(CommandKeys::keys(command));
}

// What the agent is doing, when it says more than the segment's key.
std::optional<QString> agentDetail(const AgentAtWork& agent)
{
    // A mark that waits for the user outranks running work: an agent that is both working and
    // asking reads "asking".
    if (agent.needsYou) {
        switch (*agent.needsYou) {
        case AgentAtWork::Mark::finished:
            return QStringLiteral("finished");
        case AgentAtWork::Mark::asking:
            return QStringLiteral("asking");
        }
    }
    if (agent.working)
        return QStringLiteral("running");
    // None makes the caller print the pane's key instead.
    return std::nullopt;
}

} // namespace

PanelBar::PanelBar(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_files(new BarToggle), m_terminal(new BarToggle),
      m_agent(new BarToggle)
{
    setObjectName(QStringLiteral("panelBar"));
    setFixedHeight(barHeight);
    m_files->setObjectName(QStringLiteral("filesToggle"));
    m_terminal->setObjectName(QStringLiteral("terminalToggle"));
    m_agent->setObjectName(QStringLiteral("agentToggle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_files);
    row->addWidget(m_terminal);
    // The stretch takes the free width, so the agent segment ends at the right edge while the
    // other two start from the left.
    row->addStretch(1);
    row->addWidget(m_agent);

    CodeLayout& layout = m_workspace.layout();
    // The captured reference names the workspace's layout and no local object, so the copies held
    // by the connections stay valid after the constructor returns, for as long as the workspace
    // lives.
    const auto toggle = [&layout](Flag flag) { layout.setPersistedFlag(!layout.flag(flag), flag); };
    // One table ties each segment to its flag and command, so that a click and a key press cannot
    // come to flip different flags.
    const std::tuple<BarToggle*, Flag, Command> segments[] = {{m_files, Flag::showsBrowser, Command::showFiles},
                                                              {m_terminal, Flag::showsTerminal, Command::showTerminal},
                                                              {m_agent, Flag::showsClaude, Command::showAgent}};
    for (const auto& [segment, flag, command] : segments) {
        connect(segment, &BarToggle::clicked, this, [toggle, flag] { toggle(flag); });
        // The terminal and agent keys act only while their segments show.
        auto* key = new QShortcut(CommandKeys::keys(command), segment);
        connect(key, &QShortcut::activated, this, [toggle, flag] { toggle(flag); });
    }
    connect(&layout, &CodeLayout::changed, this, &PanelBar::refresh);
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &PanelBar::refresh);
    connect(&m_workspace, &CodeWorkspace::seenChanged, this, &PanelBar::refresh);
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this, &PanelBar::refresh);
    connect(&m_workspace, &CodeWorkspace::checkoutsChanged, this, &PanelBar::refresh);
    connect(&m_workspace, &CodeWorkspace::agentsChanged, this, &PanelBar::refresh);
    connect(&TerminalSessions::shared(), &TerminalSessions::changed, this, &PanelBar::refresh);
    // Fills the segments once now, as the connections above act only on later changes.
    refresh();
}

void PanelBar::setWidths(std::optional<int> files, std::optional<int> agent)
{
    m_files->setWidth(files);
    m_agent->setWidth(agent);
}

void PanelBar::refresh()
{
    const CodeLayout& layout = m_workspace.layout();
    const QList<CodeFile> changed = m_workspace.checkoutScan().changedFiles();
    // One changed file that has not been opened is enough to light the segment and lengthen its
    // help.
    const bool unseen = std::ranges::any_of(changed, [this](const CodeFile& file) { return m_workspace.isUnseen(file); });
    const bool showsFiles = layout.flag(Flag::showsBrowser);
    const QString filesKey = barKeyText(Command::showFiles);
    // The count takes the key's place: three changed files read "3 changed", while the help text
    // still names the key.
    m_files->setContent({.icon = QString(QChar(0xf0db)),
                         .iconFace = QString::fromLatin1(FontFaces::iconSolid),
                         .title = QStringLiteral("FILES"),
                         .detail = changed.isEmpty() ? filesKey : QStringLiteral("%1 changed").arg(changed.size()),
                         .lit = unseen,
                         .isOn = showsFiles,
                         .help = (showsFiles ? QStringLiteral("Hide the files  ") : QStringLiteral("Show the files  ")) +
                                 filesKey +
                                 (unseen ? QStringLiteral(" \u2014 something changed that you haven't opened")
                                         : QString())});

    const std::optional<QString>& checkout = m_workspace.checkout();
    m_terminal->setVisible(checkout.has_value());
    m_agent->setVisible(checkout.has_value());
    // The two hidden segments keep their last content, and the next refresh that finds a checkout
    // fills them again.
    if (!checkout)
        return;
    // The segment counts the checkout's shells; with none it offers its key.
    const bool showsTerminal = layout.flag(Flag::showsTerminal);
    const QString terminalKey = barKeyText(Command::showTerminal);
    // The sessions' signal is shared by the whole program, but only the shells of this checkout
    // are counted.
    const qsizetype shells = TerminalSessions::shared().sessions(*checkout).size();
    m_terminal->setContent(
        {.icon = QString(QChar(0xf120)),
         .iconFace = QString::fromLatin1(FontFaces::iconSolid),
         .title = QStringLiteral("TERMINAL"),
         .detail = shells == 0 ? terminalKey : QStringLiteral("%1 open").arg(shells),
         .lit = shells > 0,
         .isOn = showsTerminal,
         .help = (showsTerminal ? QStringLiteral("Hide the terminals  ") : QStringLiteral("A terminal in this checkout  ")) +
                 terminalKey});
    // The agent may belong to another checkout than the one on screen; the rest of this method
    // asks about the agent's.
    const QString agentCheckout = m_workspace.claudeCheckout().value_or(*checkout);
    // The lookup may be unset, so it is tested before the call and a default record stands in for
    // its answer.
    const AgentAtWork agent =
        m_workspace.agents().agentAt ? m_workspace.agents().agentAt(agentCheckout) : AgentAtWork{};
    // The agent named by the record comes first; the workspace's own answer for that checkout is
    // used only when the record names none.
    const QString name = codingAgentName(agent.terminal.value_or(m_workspace.agent(agentCheckout)));
    const bool showsAgent = layout.flag(Flag::showsClaude);
    const QString agentKey = barKeyText(Command::showAgent);
    // Only work lights this segment: an agent that has finished and is no longer working shows
    // "finished" unlit.
    m_agent->setContent({.icon = QStringLiteral("\u2733\uFE0E"),
                         .title = name.toUpper(),
                         .detail = agentDetail(agent).value_or(agentKey),
                         .lit = agent.working,
                         .isOn = showsAgent,
                         .help = (showsAgent ? QStringLiteral("Hide %1  ") : QStringLiteral("Run %1 in this checkout  "))
                                     .arg(name) +
                                 agentKey});
}

void PanelBar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.col);
}

#include "moc_panel_bar.cpp"
