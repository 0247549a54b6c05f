/*
 * Shows the agent session of one checkout as a state line, its terminal, and a card over the
 * terminal once the agent has ended. refresh() derives all of this from the registry, at
 * construction and whenever the registry reports a change for this checkout. The buttons change
 * nothing here themselves: "Start again" asks the registry for a restart, and the display follows
 * with the next change it reports.
 */
#include "chat/claude_session_view.h"

#include "agents/agent_command_line.h"
#include "agents/claude_sessions.h"
#include "terminalview/terminal_view.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/palette_ground.h"
#include "ui/styled_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

ClaudeSessionView::ClaudeSessionView(ClaudeSessions& sessions, QString checkout,
                                     std::function<void(const QUrl&)> openLink, QWidget* parent)
    : KitWidget(parent), m_sessions(sessions), m_checkout(ClaudeSessions::key(checkout)),
      m_state(new StyledLabel(QString(), GSFont::label, StyledLabel::role(&Palette::ink2))),
      m_card(new PaletteGround(&Palette::card, 10, this)),
      m_ended(new StyledLabel(QString(), GSFont::body, StyledLabel::role(&Palette::ink))),
      m_help(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim))),
      m_install(new OutlineButton(QStringLiteral("How to install"), GSFont::buttonSmall, 10, 4, 5)),
      m_startAgain(new AccentButton(QStringLiteral("Start again"), GSFont::buttonSmall, 10, 4, 5))
{
    // The card shares the terminal's cell, centred over it at its own size.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 6, 12, 6);
    header->addWidget(m_state, 1);
    layout->addLayout(header, 0, 0);
    // Left empty here; refresh() puts the terminal view in and replaces it later.
    m_terminalRow = new QHBoxLayout;
    m_terminalRow->setContentsMargins(TerminalView::leadingInset, 0, 0, 0);
    layout->addLayout(m_terminalRow, 1, 0);
    layout->setRowStretch(1, 1);
    layout->addWidget(m_card, 1, 0, Qt::AlignCenter);

    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(24, 24, 24, 24);
    card->setSpacing(12);
    m_ended->setObjectName(QStringLiteral("agentEnded"));
    m_ended->setAlignment(Qt::AlignHCenter);
    // A narrow pane or a large text scale wraps the heading rather than cut it.
    m_ended->setWrapping(3);
    m_help->setAlignment(Qt::AlignHCenter);
    m_help->setWrapping(4);
    card->addWidget(m_ended, 0, Qt::AlignHCenter);
    card->addWidget(m_help, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(m_install);
    buttons->addWidget(m_startAgain);
    buttons->addStretch();
    card->addLayout(buttons);

    connect(m_startAgain, &AccentButton::clicked, this, [this] { m_sessions.restart(m_checkout); });
    // The session is looked up at the click, so the page is that of the agent the checkout has
    // then; without a session nothing opens.
    connect(m_install, &OutlineButton::clicked, this, [this, openLink = std::move(openLink)] {
        if (const ClaudeSession* session = m_sessions.session(m_checkout))
            openLink(QUrl(AgentCommandLine::installPage(session->agent())));
    });
    // Compared as plain strings: m_checkout has the form ClaudeSessions::key() gives, so a signal
    // has to carry that form to match.
    connect(&m_sessions, &ClaudeSessions::changed, this, [this](const QString& checkout) {
        if (checkout == m_checkout)
            refresh();
    });
    refresh();
}

QString ClaudeSessionView::stateLine() const
{
    return m_state->text();
}

QString ClaudeSessionView::currentState() const
{
    const ClaudeSession* session = m_sessions.session(m_checkout);
    if (!session)
        return {};
    const QString name = codingAgentName(session->agent());
    const std::optional<ClaudeSession::State> state = m_sessions.state(m_checkout);
    // An ended agent comes before any mark, so one that ended while it was asking reads as ended.
    // A session without a state is not counted as ended.
    if (state && !state->isRunning())
        return name + QStringLiteral(" has ended.");
    const std::optional<AgentSignal::Kind> mark = m_sessions.needsYou(m_checkout);
    if (mark == AgentSignal::Kind::asking)
        return QStringLiteral("\u25CF ") + name + QStringLiteral(" is asking");
    if (mark == AgentSignal::Kind::finished)
        return QStringLiteral("\u25CF ") + name + QStringLiteral(" finished");
    return QStringLiteral("\u2733\uFE0E ") + name;
}

void ClaudeSessionView::refresh()
{
    ClaudeSession* session = m_sessions.session(m_checkout);
    Terminal* terminal = session ? &session->terminal() : nullptr;
    // A new session (a replacement) brings a terminal of its own.
    if (!m_terminal || m_terminal->terminal() != terminal) {
        // Deleting the old view also takes it out of the row, so the row holds a single view. The
        // first call comes through here too, and without a session the view is made with a null
        // terminal.
        delete m_terminal.data();
        m_terminal = new TerminalView(terminal, this);
        m_terminalRow->addWidget(m_terminal);
    }
    m_state->setText(currentState());
    const std::optional<ClaudeSession::State> state = m_sessions.state(m_checkout);
    const bool ended = session && state && !state->isRunning();
    if (ended) {
        const QString name = codingAgentName(session->agent());
        // A shell exits with 127 when it can't find the command. That code brings the help text
        // and the install button; an exit with 1, say, shows just the heading and "Start again".
        const bool missing = state->code == 127;
        m_ended->setText(missing ? name + QStringLiteral(" isn't installed, or your shell can't find it.")
                                 : name + QStringLiteral(" has ended."));
        m_help->setText(AgentCommandLine::lookupHelp(session->agent()));
        m_help->setVisible(missing);
        m_install->setVisible(missing);
    }
    m_card->setVisible(ended);
    // A terminal view made above is a newer sibling and would be stacked over the card, so the
    // card is raised after it.
    m_card->raise();
}

QString ClaudeSessionView::helpLine() const
{
    // Asks whether the help is shown within the card, not on the screen, so the answer holds even
    // while the view or its window is hidden.
    return m_help->isVisibleTo(m_card) ? m_help->text() : QString();
}

void ClaudeSessionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.col);
}

#include "moc_claude_session_view.cpp"
