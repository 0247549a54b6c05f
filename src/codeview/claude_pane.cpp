#include "codeview/claude_pane.h"

#include "agents/chat_desk.h"
#include "agents/claude_sessions.h"
#include "agents/commands_allowed.h"
#include "agents/headless_sessions.h"
#include "agents/transcript_lines.h"
#include "app/alert_question.h"
#include "chat/claude_chat_view.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/open_file.h"
#include "codeview/agent_chat_bottom.h"
#include "codeview/agent_pane_header.h"
#include "codeview/agent_share_strip.h"
#include "codeview/hand_off_chooser.h"
#include "model/age_text.h"
#include "platform/background_work.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/test_host.h"
#include "screenkit/link_routing.h"
#include "ui/glyph_button.h"
#include "ui/hairline.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// How many earlier conversations the history menu offers.
constexpr int historyLimit = 30;

QString agentPaneModeName(AgentPaneRules::Main main)
{
    switch (main) {
    case AgentPaneRules::Main::handOffChooser:
        return u"chooser"_s;
    case AgentPaneRules::Main::chat:
        return u"chat"_s;
    case AgentPaneRules::Main::terminal:
        break;
    }
    return u"terminal"_s;
}

} // namespace

ClaudePane::ClaudePane(CodeWorkspace& workspace, ClaudeSessions& sessions, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_sessions(sessions), m_header(new AgentPaneHeader),
      m_share(new AgentShareStrip), m_strip(new PaletteGround(&Palette::col)),
      m_stripRule(new Hairline(Qt::Horizontal)),
      m_stripText(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim))),
      m_handOff(new QuietButton(u"Hand off"_s, GSFont::buttonSmall)),
      m_empty(new StyledLabel(u"No agent works in this checkout. Hand a task to an agent from its card or its page."_s,
                              GSFont::small, StyledLabel::role(&Palette::dim))),
      m_mainLayout(new QVBoxLayout)
{
    setObjectName(u"agentPlace"_s);
    confirm = [this](const Confirmation& question) {
        return AlertQuestion::ask(this, question.title, question.message,
                                  {{question.confirm, QMessageBox::AcceptRole}, {u"Cancel"_s, QMessageBox::RejectRole}},
                                  1) == 0;
    };
    // Every line of it, at every text scale: it says where the work goes.
    m_stripText->setWrapping(0);
    m_handOff->setToolTip(u"Give an agent a task: it gets a branch and worktree of its own, and comes back as a pull "
                          "request"_s);
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(16, 6, 16, 6);
    strip->setSpacing(8);
    strip->addWidget(m_stripText, 1);
    strip->addWidget(m_handOff);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWrapping(4);
    m_empty->setContentsMargins(16, 0, 16, 0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_empty, 1, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(new Hairline(Qt::Horizontal));
    layout->addWidget(m_share);
    layout->addWidget(new Hairline(Qt::Horizontal));
    layout->addWidget(m_strip);
    layout->addWidget(m_stripRule);
    layout->addLayout(m_mainLayout, 1);

    connect(m_header, &AgentPaneHeader::agentMenuAsked, this, [this] {
        const std::unique_ptr<QMenu> menu = agentMenu();
        menu->exec(m_header->agentButton().mapToGlobal(QPoint(0, m_header->agentButton().height())));
    });
    connect(m_header, &AgentPaneHeader::historyAsked, this, [this] {
        const std::unique_ptr<QMenu> menu = historyMenu();
        menu->exec(m_header->historyButton().mapToGlobal(QPoint(0, m_header->historyButton().height())));
    });
    connect(m_header, &AgentPaneHeader::chatToggled, this, &ClaudePane::toggleChat);
    connect(m_header, &AgentPaneHeader::closeAsked, this,
            [this] { m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsClaude); });
    connect(m_handOff, &QuietButton::clicked, this, &ClaudePane::openHandOff);
    connect(m_share, &AgentShareStrip::sharingToggled, this, [this] {
        m_workspace.setSharesActiveFile(!m_workspace.layout().flag(CodeLayout::Flag::sharesActiveFile));
    });
    connect(m_share, &AgentShareStrip::mentionAsked, this, &ClaudePane::typeMention);
    connect(&m_workspace.layout(), &CodeLayout::changed, this, &ClaudePane::follow);
    connect(&m_workspace.openTabs(), &OpenTabs::selectedPathChanged, this, &ClaudePane::followSelectedTab);
    connect(&m_workspace.openTabs(), &OpenTabs::changed, this, &ClaudePane::followSelectedTab);

    connect(&m_workspace, &CodeWorkspace::agentsChanged, this, &ClaudePane::follow);
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this, &ClaudePane::follow);
    connect(&m_workspace, &CodeWorkspace::checkoutsChanged, this, &ClaudePane::follow);
    // A session that starts or goes in the followed checkout.
    connect(&m_sessions, &ClaudeSessions::changed, this, &ClaudePane::follow);
    follow();
}

ClaudePane::~ClaudePane() = default;

void ClaudePane::setApp(const App& app)
{
    m_app = app;
    m_shownKey.reset();
    if (m_app.chats)
        connect(m_app.chats, &HeadlessSessions::changed, this, &ClaudePane::follow, Qt::UniqueConnection);
    follow();
}

void ClaudePane::setProject(Project* project)
{
    if (project == m_project)
        return;
    m_project = project;
    m_shownKey.reset();
    follow();
}

bool ClaudePane::prefersChat() const
{
    return m_app.defaults && m_app.chats &&
           m_app.defaults->boolValue(DefaultsKeys::claudePaneChat).value_or(DefaultsKeys::claudePaneChatAbsent);
}

void ClaudePane::setPrefersChat(bool prefersChat)
{
    if (m_app.defaults)
        m_app.defaults->setBool(DefaultsKeys::claudePaneChat, prefersChat);
}

AgentPaneRules ClaudePane::rules() const
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout)
        return AgentPaneRules::of({});
    const ClaudeSession* session = m_sessions.session(*checkout);
    auto& workspace = const_cast<CodeWorkspace&>(m_workspace);
    return AgentPaneRules::of({.sessionAgent = session ? std::optional(session->agent()) : std::nullopt,
                               .storedAgent = m_workspace.agent(*checkout),
                               .prefersChat = prefersChat(),
                               .onDefaultBranch = workspace.isOnDefaultBranch(*checkout),
                               .defaultBranch = workspace.defaultBranch(),
                               .running = m_sessions.isRunning(*checkout)});
}

QString ClaudePane::emptyText() const
{
    return m_empty->isVisible() ? m_empty->text() : QString();
}

void ClaudePane::follow()
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    const AgentPaneRules now = rules();
    m_header->show(now.currentAgent, prefersChat() ? AgentPaneHeader::Face::chat : AgentPaneHeader::Face::terminal);
    m_header->chatToggle().setVisible(now.currentAgent == CodingAgent::claude && m_app.chats);
    m_header->showPlace(now.currentAgent, checkout && showsOtherCheckout(*checkout)
                                              ? std::optional(AgentPaneHeader::Place{branchOf(*checkout),
                                                                                     QFileInfo(*checkout).fileName()})
                                              : std::nullopt);
    showShareStrip();
    m_strip->setVisible(now.handOffBranch.has_value() && m_app.state);
    m_stripRule->setVisible(m_strip->isVisibleTo(this));
    if (now.handOffBranch)
        m_stripText->setText(u"Chat only on "_s + *now.handOffBranch +
                             u". Claude reads, plans and runs releases here; the work goes on a branch of its own."_s);
    showMain(checkout, now);
    if (!checkout)
        return;
    startSession(*checkout, now);
    loadHistory(*checkout, now.currentAgent);
    followTurns(*checkout, now);
}

CodingAgent ClaudePane::agentOf(const QString& checkout) const
{
    const ClaudeSession* session = m_sessions.session(checkout);
    return session ? session->agent() : m_workspace.agent(checkout);
}

QString ClaudePane::branchOf(const QString& checkout) const
{
    const std::optional<GitRepository::Worktree> listed = m_workspace.listed(checkout);
    return listed && listed->branch ? *listed->branch : QFileInfo(checkout).fileName();
}

std::optional<QString> ClaudePane::otherBranch(const ClaudeHistory::Conversation& conversation,
                                               const QString& checkout) const
{
    const std::optional<GitRepository::Worktree> listed = m_workspace.listed(checkout);
    if (ClaudeHistory::split({conversation}, checkout, listed ? listed->branch : std::nullopt).others.isEmpty())
        return std::nullopt;
    if (conversation.branch)
        return conversation.branch;
    if (conversation.folder)
        return QFileInfo(*conversation.folder).fileName();
    return std::nullopt;
}

bool ClaudePane::showsOtherCheckout(const QString& checkout) const
{
    return m_workspace.checkout() && ClaudeSessions::key(*m_workspace.checkout()) != ClaudeSessions::key(checkout);
}

void ClaudePane::followSelectedTab()
{
    OpenFile* selected = m_workspace.openTabs().selectedTab();
    if (selected != m_selectedTab) {
        disconnect(m_selectedTabChanges);
        m_selectedTab = selected;
        // A new selection in the editor changes the lines the strip tells.
        if (selected)
            m_selectedTabChanges = connect(selected, &OpenFile::changed, this, &ClaudePane::showShareStrip);
    }
    showShareStrip();
}

void ClaudePane::showShareStrip()
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    const CodingAgent agent = checkout ? agentOf(*checkout) : CodingAgent::claude;
    const OpenFile* selected = m_workspace.openTabs().selectedTab();
    const bool readable = selected && !selected->document().unreadable;
    const bool other = checkout && showsOtherCheckout(*checkout);
    m_share->setShown({.agent = agent,
                       .sharing = m_workspace.layout().flag(CodeLayout::Flag::sharesActiveFile),
                       .otherCheckout = other,
                       .file = readable ? std::optional(selected->path()) : std::nullopt,
                       .selection = readable ? selected->selection() : std::nullopt,
                       .mention = checkout && !other && m_sessions.session(*checkout) ? m_workspace.fileMention(agent)
                                                                                      : std::nullopt});
}

void ClaudePane::typeMention()
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout || showsOtherCheckout(*checkout))
        return;
    ClaudeSession* session = m_sessions.session(*checkout);
    const std::optional<QString> mention = m_workspace.fileMention(rules().currentAgent);
    if (!session || !mention)
        return;
    // No Return follows: the user finishes the prompt, also when the pane
    // shows the chat.
    session->terminal().type(*mention, Terminal::Lines::asSpaces);
    if (m_view && m_view->terminalView() && m_view->window()->isVisible())
        m_view->terminalView()->setFocus(Qt::ShortcutFocusReason);
}

void ClaudePane::followTurns(const QString& checkout, const AgentPaneRules& rules)
{
    const QString key = ClaudeSessions::key(checkout);
    const int count = m_sessions.signalCount(checkout);
    const bool first = !m_turnsSeen || m_turnsSeen->first != key;
    if (!first && m_turnsSeen->second == count)
        return;
    m_turnsSeen = std::pair(key, count);
    if (first || !isVisible() || !prefersChat() || rules.currentAgent != CodingAgent::claude || !m_app.chats)
        return;
    const HeadlessSession* chat = m_app.chats->session(checkout);
    if (!chat) {
        ensureChat(checkout);
        return;
    }
    if (chat->isRunning() || !chat->stream.claudeID)
        return;
    // The terminal agent took a turn on the conversation the chat shows:
    // it is read again from what the agent saved.
    if (m_app.chats->terminalConversation(checkout) == chat->stream.claudeID)
        (void)m_app.chats->show(*chat->stream.claudeID, chat->title, checkout);
}

void ClaudePane::ensureChat(const QString& checkout)
{
    // An empty chat the user asked for stays empty.
    if (!m_app.chats->session(checkout) && !m_app.chats->hasShown(checkout))
        showLatestInChat(checkout);
}

void ClaudePane::showMain(const std::optional<QString>& checkout, const AgentPaneRules& rules)
{
    const bool hasSession = checkout && m_sessions.session(*checkout);
    const AgentPaneRules::Main main =
        rules.main == AgentPaneRules::Main::chat && !m_app.chats ? AgentPaneRules::Main::terminal : rules.main;
    // The terminal is made again once its session comes or goes.
    const std::optional<QString> key =
        checkout ? std::optional(ClaudeSessions::key(*checkout) + u'\n' + agentPaneModeName(main) +
                                 (main == AgentPaneRules::Main::terminal && !hasSession ? u"-none"_s : QString()))
                 : std::nullopt;
    if (key == m_shownKey) {
        if (m_chat)
            m_chat->setChatOnlyOn(rules.handOffBranch);
        return;
    }
    m_shownKey = key;
    delete m_view.data();
    delete m_chat.data();
    delete m_chooser.data();
    m_desk.reset();
    m_empty->setVisible(false);
    if (!checkout) {
        m_empty->setVisible(true);
        return;
    }
    switch (main) {
    case AgentPaneRules::Main::handOffChooser:
        m_chooser = new HandOffChooser(m_workspace, m_app.state, m_project, rules.chooserBranch);
        m_mainLayout->addWidget(m_chooser, 1);
        return;
    case AgentPaneRules::Main::chat: {
        m_desk = std::make_unique<ChatDesk>(*m_app.chats, m_sessions,
                                            m_app.grants && m_app.defaults
                                                ? std::optional(CommandsAllowed(*m_app.defaults, *m_app.grants))
                                                : std::nullopt,
                                            *checkout);
        m_chat = new ClaudeChatView(*m_app.chats, *checkout, rules.handOffBranch);
        m_chat->setOpener(linkOpener());
        ChatDesk* desk = m_desk.get();
        ClaudeChatView* view = m_chat;
        m_chat->setBottomMaker([desk](const ChatBottom& bottom, ClaudeChatView& shown) {
            return AgentChatBottom::make(bottom, *desk, shown);
        });
        // The chat view shows the desk's failures, and closing one there
        // clears it here.
        connect(desk, &ChatDesk::changed, view, [desk, view] { view->setProblem(desk->problem()); });
        connect(view, &ClaudeChatView::problemChanged, desk, [desk, view] {
            if (!view->problem())
                desk->setProblem(std::nullopt);
        });
        connect(view, &ClaudeChatView::draftChanged, desk, [desk] { Q_EMIT desk->changed(); });
        m_mainLayout->addWidget(m_chat, 1);
        return;
    }
    case AgentPaneRules::Main::terminal:
        if (hasSession) {
            m_view = new ClaudeSessionView(m_sessions, ClaudeSessions::key(*checkout),
                                           [opener = linkOpener()](const QUrl& url) { opener.open(url); });
            m_mainLayout->addWidget(m_view, 1);
        } else {
            m_empty->setVisible(true);
        }
        return;
    }
}

void ClaudePane::startSession(const QString& checkout, const AgentPaneRules& rules)
{
    const QString key = ClaudeSessions::key(checkout) + u'\n' + QString::number(rules.showsCodexHandOff) +
                        QString::number(rules.showsChat);
    if (key == m_startedKey || !isVisible())
        return;
    m_startedKey = key;
    // Tests drive the pane without agents of their own starting.
    if (TestHost::isRunning() || rules.showsCodexHandOff)
        return;
    // After what made the pane show its checkout has run: a hand-over starts
    // the agent with its task first, and that one is left alone here.
    QTimer::singleShot(0, this, [this, checkout, key, chat = rules.showsChat] {
        if (key != m_startedKey || !isVisible())
            return;
        if (chat && m_app.chats) {
            ensureChat(checkout);
            return;
        }
        m_sessions.ensureSession(checkout, m_workspace.agent(checkout), std::nullopt);
    });
}

void ClaudePane::loadHistory(const QString& checkout, CodingAgent agent)
{
    // Read again when the agent or its session's state changes, after any
    // agent anywhere took a turn, and when worktrees come or go.
    const std::optional<ClaudeSession::State> state = m_sessions.state(checkout);
    const QString stateText = !state ? u"none"_s
                              : state->isRunning()
                                  ? u"running"_s
                                  : u"exited "_s + (state->code ? QString::number(*state->code) : QString());
    const QString key = ClaudeSessions::key(checkout) + u'\n' + QString::number(int(agent)) + u'\n' + stateText +
                        u'\n' + QString::number(m_sessions.signalTotal()) + u'\n' +
                        QString::number(m_workspace.checkouts().size());
    if (key == m_historyKey)
        return;
    m_historyKey = key;
    QStringList roots;
    for (const GitRepository::Worktree& worktree : m_workspace.checkouts())
        roots << worktree.path;
    const quint64 run = ++m_historyRun;
    runInBackground(
        this,
        [checkout, roots, agent] {
            const QString home = QDir::homePath();
            return agent == CodingAgent::codex
                       ? ClaudeHistory::codexSessionsFolder(checkout, home, historyLimit)
                       : ClaudeHistory::claudeConversations(checkout, roots, home, historyLimit);
        },
        [this, run](QList<ClaudeHistory::Conversation> history) {
            // A read for an earlier checkout or agent never overwrites a newer one.
            if (run == m_historyRun)
                m_history = std::move(history);
        },
        PoolPriority::userInitiated);
}

std::unique_ptr<QMenu> ClaudePane::agentMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const CodingAgent current = rules().currentAgent;
    for (const CodingAgent agent : {CodingAgent::claude, CodingAgent::codex}) {
        QAction* item = menu->addAction(codingAgentName(agent) + (agent == current ? u"  \u2713"_s : QString()));
        item->setEnabled(agent != current);
        connect(item, &QAction::triggered, this, [this, agent] { chooseAgent(agent); });
    }
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout)
        return menu;
    // The checkout the code section shows, and those whose agents run.
    bool section = false;
    for (const GitRepository::Worktree& worktree : m_workspace.checkouts()) {
        const QString key = ClaudeSessions::key(worktree.path);
        const bool shown = m_workspace.checkout() && ClaudeSessions::key(*m_workspace.checkout()) == key;
        const bool running = m_sessions.isRunning(worktree.path);
        if (key == ClaudeSessions::key(*checkout) || (!shown && !running))
            continue;
        if (!std::exchange(section, true))
            menu->addSection(u"Show instead"_s);
        QAction* item = menu->addAction(codingAgentName(agentOf(worktree.path)) + u" on "_s + branchOf(worktree.path) +
                                        (running ? u"  \u2733\uFE0E"_s : QString()));
        connect(item, &QAction::triggered, this, [this, path = worktree.path] { m_workspace.setClaudeCheckout(path); });
    }
    return menu;
}

void ClaudePane::chooseAgent(CodingAgent agent)
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    const AgentPaneRules now = rules();
    if (!checkout || agent == now.currentAgent)
        return;
    if (now.showsCodexHandOff || !m_sessions.isRunning(*checkout)) {
        m_workspace.setAgent(agent, *checkout);
        if (!now.showsCodexHandOff)
            startAgent(*checkout, agent, std::nullopt);
        follow();
        return;
    }
    const bool switches = ask({.title = u"Switch to "_s + codingAgentName(agent) + u'?',
                               .message = codingAgentName(now.currentAgent) +
                                          u" stops here, mid-task if it's working. The conversation is saved and stays "
                                          "in its History."_s,
                               .confirm = u"Switch"_s});
    if (!switches)
        return;
    m_workspace.setAgent(agent, *checkout);
    startAgent(*checkout, agent, std::nullopt);
}

void ClaudePane::startAgent(const QString& checkout, std::optional<CodingAgent> agent,
                            const std::optional<QString>& conversation)
{
    // Tests drive the pane without agents of their own starting.
    if (!TestHost::isRunning())
        m_sessions.start(checkout, agent, conversation, std::nullopt);
}

std::unique_ptr<QMenu> ClaudePane::historyMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout)
        return menu;
    const AgentPaneRules now = rules();
    connect(menu->addAction(u"New Conversation"_s), &QAction::triggered, this,
            [this] { openConversation(std::nullopt); });
    const std::optional<GitRepository::Worktree> listed = m_workspace.listed(*checkout);
    const std::optional<QString> branch = listed ? listed->branch : std::nullopt;
    const ClaudeHistory::Split split = ClaudeHistory::split(m_history, *checkout, branch);
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // Rows of other branches name the branch too.
    enum class Branches { current, others };
    const auto rows = [this, &menu, &at, &checkout](const QList<ClaudeHistory::Conversation>& conversations,
                                                    Branches branches) {
        for (const ClaudeHistory::Conversation& conversation : conversations) {
            QStringList parts{conversation.title};
            if (branches == Branches::others)
                if (const std::optional<QString> other = otherBranch(conversation, *checkout))
                    parts << *other;
            parts << ageText(conversation.updated, at) + u" ago"_s;
            if (const std::optional<QString> summary = conversation.summaryLine())
                parts << *summary;
            connect(menu->addAction(parts.join(u"  \u00B7  "_s)), &QAction::triggered, this,
                    [this, conversation] { bringBack(conversation); });
        }
    };
    if (!split.current.isEmpty()) {
        menu->addSection(u"Earlier on "_s + branch.value_or(QFileInfo(*checkout).fileName()));
        rows(split.current, Branches::current);
    }
    if (!split.others.isEmpty()) {
        menu->addSection(u"Other branches"_s);
        rows(split.others, Branches::others);
    }
    if (now.currentAgent == CodingAgent::claude && m_app.grants && m_app.defaults) {
        menu->addSeparator();
        const CommandsAllowed allowed(*m_app.defaults, *m_app.grants);
        const std::optional<QString> key = CommandsAllowed::repositoryKey(*checkout);
        QAction* toggle = menu->addAction(u"Don't Ask Before Commands in "_s + ChatDesk::repositoryName(*checkout));
        toggle->setCheckable(true);
        toggle->setChecked(allowed.commands(*checkout) == CommandsAllowed::Commands::runWithoutAsking);
        toggle->setEnabled(key.has_value());
        connect(toggle, &QAction::toggled, this, [this, allowed, checkout = *checkout](bool on) {
            (void)allowed.set(on ? CommandsAllowed::Commands::runWithoutAsking : CommandsAllowed::Commands::ask,
                              checkout);
            if (on && !rules().showsChat && m_sessions.isRunning(checkout))
                m_workspace.tell(u"Claude's terminal takes this the next time it starts. Start a new conversation, "
                                 "or bring this one back from History, to have it now."_s);
        });
    }
    if (ClaudeSession* session = m_sessions.session(*checkout); session && m_sessions.isRunning(*checkout)) {
        menu->addSeparator();
        connect(menu->addAction(u"Redraw Panel"_s), &QAction::triggered, this, [this, session = QPointer(session)] {
            if (!session)
                return;
            session->redraw();
            if (m_view && m_view->terminalView()) {
                m_view->terminalView()->update();
                m_view->terminalView()->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    return menu;
}

void ClaudePane::bringBack(const ClaudeHistory::Conversation& conversation)
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout)
        return;
    for (const GitRepository::Worktree& worktree : m_workspace.checkouts()) {
        const ClaudeSession* session = m_sessions.session(worktree.path);
        if (!m_sessions.isRunning(worktree.path) || !session || !session->startedAt() ||
            conversation.folder != TranscriptLines::standardized(worktree.path) ||
            conversation.updated < *session->startedAt())
            continue;
        // Saved there since that agent started: it is going on there.
        if (ClaudeSessions::key(worktree.path) == ClaudeSessions::key(*checkout))
            openConversation(conversation.id);
        else
            m_workspace.openCheckout(worktree.path);
        return;
    }
    openConversation(conversation.id);
}

void ClaudePane::openConversation(const std::optional<QString>& conversation)
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout)
        return;
    const AgentPaneRules now = rules();
    if (now.showsCodexHandOff)
        return;
    if (now.showsChat && m_app.chats) {
        if (!conversation) {
            // The old conversation's agent would go on unseen.
            if (const HeadlessSession* shown = m_app.chats->session(*checkout); shown && shown->isRunning())
                (void)m_app.chats->end(shown->id);
            m_app.chats->forgetShown(*checkout);
            return;
        }
        std::optional<QString> title;
        for (const ClaudeHistory::Conversation& saved : m_history)
            if (saved.id == *conversation) {
                title = saved.title;
                break;
            }
        if (auto shown = m_app.chats->show(*conversation, title, *checkout); !shown)
            m_workspace.tell(shown.error().message);
        return;
    }
    QString message = codingAgentName(now.currentAgent) +
                      u" stops here, mid-task if it's working. The conversation is saved and stays in History."_s;
    if (conversation)
        for (const ClaudeHistory::Conversation& saved : m_history)
            if (saved.id == *conversation) {
                const std::optional<QString> other = otherBranch(saved, *checkout);
                if (other)
                    message += u" The other one was on "_s + *other + u"; it carries on here, on "_s +
                               branchOf(*checkout) + u'.';
                break;
            }
    if (m_sessions.isRunning(*checkout) &&
        !ask({.title = u"End this conversation?"_s,
              .message = message,
              .confirm = conversation ? u"Open the Other One"_s : u"Start a New One"_s}))
        return;
    startAgent(*checkout, std::nullopt, conversation);
}

void ClaudePane::toggleChat()
{
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (!checkout || !m_app.chats)
        return;
    const bool chat = rules().showsChat;
    if (chat)
        resumeChatInTerminal(*checkout);
    else
        showLatestInChat(*checkout);
    setPrefersChat(!prefersChat());
    follow();
    // The user chose the chat to write in it.
    if (!chat && m_chat)
        m_chat->takeKeyboard();
}

void ClaudePane::showLatestInChat(const QString& checkout)
{
    const std::optional<QString> latest = m_app.chats->terminalConversation(checkout);
    if (!latest)
        return;
    std::optional<QString> title;
    for (const ClaudeHistory::Conversation& saved : m_history)
        if (saved.id == *latest) {
            title = saved.title;
            break;
        }
    if (auto shown = m_app.chats->show(*latest, title, checkout); !shown)
        m_workspace.tell(shown.error().message);
}

void ClaudePane::resumeChatInTerminal(const QString& checkout)
{
    const HeadlessSession* chat = m_app.chats->session(checkout);
    if (!chat || !chat->stream.claudeID)
        return;
    const QString conversation = *chat->stream.claudeID;
    if (chat->status == AgentSessionStatus::working || chat->status == AgentSessionStatus::waiting) {
        m_workspace.tell(u"Claude is still working in the chat. It carries on there; switch back to the chat to "
                         "follow it, and to the terminal again once it's done."_s);
        return;
    }
    if (m_sessions.isRunning(checkout)) {
        const std::optional<QString> terminal = m_app.chats->terminalConversation(checkout);
        if (terminal == conversation)
            return;
        if (terminal) {
            QStringList roots;
            for (const GitRepository::Worktree& worktree : m_workspace.checkouts())
                roots << worktree.path;
            const auto chatSaved = ClaudeHistory::modifiedDate(conversation, roots, QDir::homePath());
            const auto terminalSaved = ClaudeHistory::modifiedDate(*terminal, roots, QDir::homePath());
            // The terminal's own conversation is newer and stays.
            if (chatSaved && terminalSaved && terminalSaved->updated > chatSaved->updated)
                return;
        }
    }
    if (chat->isRunning())
        (void)m_app.chats->end(chat->id);
    startAgent(checkout, std::nullopt, conversation);
}

AddressOpener ClaudePane::linkOpener() const
{
    return m_app.state ? LinkRouting::opener(*m_app.state) : AddressOpener();
}

bool ClaudePane::ask(const Confirmation& confirmation)
{
    return confirm && confirm(confirmation);
}

void ClaudePane::openHandOff()
{
    const AgentPaneRules now = rules();
    if (!now.handOffBranch)
        return;
    // A popover hanging from the button; it goes when it loses the pointer's click.
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new HandOffChooser(m_workspace, m_app.state, m_project, *now.handOffBranch));
    popup->resize(380, 420);
    popup->move(m_handOff->mapToGlobal(QPoint(m_handOff->width() - 380, m_handOff->height())));
    popup->show();
}

void ClaudePane::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    if (const std::optional<QString> checkout = m_workspace.claudeCheckout())
        m_sessions.setWatching(ClaudeSessions::key(*checkout));
    follow();
}

void ClaudePane::hideEvent(QHideEvent* event)
{
    KitWidget::hideEvent(event);
    // Another pane may have taken the watch over meanwhile.
    const std::optional<QString> checkout = m_workspace.claudeCheckout();
    if (checkout && m_sessions.watching() == ClaudeSessions::key(*checkout))
        m_sessions.setWatching(std::nullopt);
    m_startedKey.reset();
}

void ClaudePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.panel);
}

#include "moc_claude_pane.cpp"
