#pragma once

#include "agents/claude_history.h"
#include "chat/claude_chat_view.h"
#include "chat/claude_session_view.h"
#include "codeview/agent_pane_rules.h"
#include "codeview/hand_off_chooser.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AgentPaneHeader;
class AgentShareStrip;
class AppState;
class ChatDesk;
class ClaudeSessions;
class CodeWorkspace;
class Defaults;
class HeadlessSessions;
class OpenFile;
class Project;
class QMenu;
class QuietButton;
class SignedGrants;
class StyledLabel;
class QVBoxLayout;

// The code view's agent pane: the agent of the checkout it follows, in its
// terminal or, for Claude Code, as a chat of a headless session, with the
// bar that picks the agent (or another checkout's to show instead), switches
// between chat and terminal, brings back earlier conversations and hides the
// pane, and the strip that shares the open file with the agent. On the
// default branch Claude Code only chats and offers to hand a task over;
// Codex is not started there and the chooser of a task stands in its place.
// The chat follows the terminal agent's turns on the conversation it shows.
class ClaudePane : public KitWidget {
    Q_OBJECT

public:
    // What the app lends the pane; without it the pane shows terminals only.
    struct App {
        AppState* state = nullptr;
        HeadlessSessions* chats = nullptr;
        SignedGrants* grants = nullptr;
        Defaults* defaults = nullptr;
    };
    // A question before a running agent is stopped.
    struct Confirmation {
        QString title;
        QString message;
        QString confirm;
    };

    ClaudePane(CodeWorkspace& workspace, ClaudeSessions& sessions, QWidget* parent = nullptr);
    ~ClaudePane() override;

    void setApp(const App& app);
    void setProject(Project* project);

    // Asks the user; the app's shows an alert. True goes ahead.
    std::function<bool(const Confirmation&)> confirm;

    AgentPaneRules rules() const;
    AgentPaneHeader& header() const { return *m_header; }
    AgentShareStrip& shareStrip() const { return *m_share; }
    // The session shown in the terminal; none in the other modes or while no
    // agent works in the checkout.
    ClaudeSessionView* sessionView() const { return m_view; }
    ClaudeChatView* chatView() const { return m_chat; }
    ChatDesk* desk() const { return m_desk.get(); }
    HandOffChooser* chooser() const { return m_chooser; }
    // The line shown in the session's place while there is none.
    QString emptyText() const;
    const QList<ClaudeHistory::Conversation>& history() const { return m_history; }
    // The strip's button that opens the hand-off chooser.
    QuietButton& handOffButton() const { return *m_handOff; }

    // The menus as they are offered now.
    std::unique_ptr<QMenu> agentMenu();
    std::unique_ptr<QMenu> historyMenu();

    void chooseAgent(CodingAgent agent);
    void toggleChat();
    // Opens a saved conversation, or a new one with none.
    void openConversation(const std::optional<QString>& conversation);
    // A row of the history: the conversation going on live in a checkout's
    // running agent shows that checkout instead of starting it twice.
    void bringBack(const ClaudeHistory::Conversation& conversation);
    // Types the mention of the open file into the agent's terminal prompt.
    void typeMention();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void showShareStrip();
    void followSelectedTab();
    void followTurns(const QString& checkout, const AgentPaneRules& rules);
    void ensureChat(const QString& checkout);
    // A checkout's agent: its session's, else the one chosen for it.
    CodingAgent agentOf(const QString& checkout) const;
    // A checkout's branch, else its folder's name.
    QString branchOf(const QString& checkout) const;
    // The branch of a conversation of another branch than the checkout's.
    std::optional<QString> otherBranch(const ClaudeHistory::Conversation& conversation, const QString& checkout) const;
    // The code section shows another checkout than the pane.
    bool showsOtherCheckout(const QString& checkout) const;
    void showMain(const std::optional<QString>& checkout, const AgentPaneRules& rules);
    void startSession(const QString& checkout, const AgentPaneRules& rules);
    void startAgent(const QString& checkout, std::optional<CodingAgent> agent,
                    const std::optional<QString>& conversation);
    void loadHistory(const QString& checkout, CodingAgent agent);
    void showLatestInChat(const QString& checkout);
    void resumeChatInTerminal(const QString& checkout);
    void setPrefersChat(bool prefersChat);
    bool prefersChat() const;
    bool ask(const Confirmation& confirmation);
    void openHandOff();
    // How the pane opens a link: through its window's routing once the app
    // lent the window, else outside.
    AddressOpener linkOpener() const;

    CodeWorkspace& m_workspace;
    ClaudeSessions& m_sessions;
    App m_app;
    Project* m_project = nullptr;
    AgentPaneHeader* m_header;
    AgentShareStrip* m_share;
    QWidget* m_strip;
    QWidget* m_stripRule;
    StyledLabel* m_stripText;
    QuietButton* m_handOff;
    StyledLabel* m_empty;
    QVBoxLayout* m_mainLayout;
    QPointer<ClaudeSessionView> m_view;
    QPointer<ClaudeChatView> m_chat;
    QPointer<HandOffChooser> m_chooser;
    std::unique_ptr<ChatDesk> m_desk;
    // What the main region was made for: the checkout and its mode.
    std::optional<QString> m_shownKey;
    // What the start task ran for, and the history was read for.
    std::optional<QString> m_startedKey;
    std::optional<QString> m_historyKey;
    QList<ClaudeHistory::Conversation> m_history;
    quint64 m_historyRun = 0;
    // The tab whose selection the strip shows.
    QPointer<OpenFile> m_selectedTab;
    QMetaObject::Connection m_selectedTabChanges;
    // The turn signals counted for a checkout when last looked.
    std::optional<std::pair<QString, int>> m_turnsSeen;
};
