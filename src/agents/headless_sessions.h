#pragma once

#include "agents/agent_event.h"
#include "agents/agent_state_file.h"
#include "agents/chat_drafts.h"
#include "agents/claude_stream.h"
#include "agents/commands_allowed.h"
#include "agents/headless_session.h"
#include "code/workspace/coding_agent.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

// Why a session operation was refused: a whole sentence for the user.
struct HeadlessError {
    QString message;
    friend bool operator==(const HeadlessError&, const HeadlessError&) = default;
};

// The one registry of the app's headless Claude Code sessions, which the chat
// view and the phone share: each agent runs behind the user's login shell and
// is spoken to in stream-json over its standard streams. Output and exits
// arrive as Qt events on the interface thread, where every field lives; a
// session's output is cut into lines there and handed to its stream, and
// whatever the agent does (floods, bad lines, dying mid-turn, never answering)
// ends in events on the session, never in a wait.
class HeadlessSessions : public QObject {
    Q_OBJECT

public:
    // The agent in a checkout's terminal, as the terminal sessions know it.
    struct TerminalAgent {
        CodingAgent agent = CodingAgent::claude;
        bool running = false;
        std::optional<QDateTime> startedAt;
        // The conversation it was started to resume.
        std::optional<QString> resuming;
    };

    // Where the agent and its surroundings come from; the app's are standard().
    struct Host {
        // The agent program's path; nothing lets the login shell find claude.
        std::function<std::optional<QString>()> program;
        // The shell the agent runs behind, with "-l" and "-c".
        std::function<QString()> shell;
        // Whether the checkout's repository lets the agent run commands
        // without asking; read afresh for every request.
        std::function<CommandsAllowed::Commands(const QString& checkout)> commands;
        // The environment the agent's is made from.
        std::function<QProcessEnvironment()> environment;
        // The home folder that holds the agent's saved conversations.
        std::function<QString()> home;
        // A turn sent from this computer asks or finished: the user is told
        // as for a terminal agent.
        std::function<void(AgentSignal::Kind signal, const QString& checkout)> signal;
        // A turn or its agent ended in the checkout.
        std::function<void(const QString& checkout)> turnEnded;
        // The agent in the terminal of a checkout, when there is one.
        std::function<std::optional<TerminalAgent>(const QString& checkout)> terminal;
        // How long an agent has to answer a stop, and then to end once
        // asked, before it is ended with everything it started.
        std::chrono::milliseconds stopGrace = std::chrono::seconds(3);

        static Host standard(std::function<CommandsAllowed::Commands(const QString&)> commands);
    };

    enum class Turn { phone, desk };

    explicit HeadlessSessions(Host host, QObject* parent = nullptr);
    ~HeadlessSessions() override;

    // A new session in `checkout` whose agent is launched with `prompt` (or
    // resumes `resuming`); its id.
    std::expected<QString, HeadlessError> start(const QString& prompt, const std::optional<QString>& resuming,
                                                const QList<AgentAttachment>& attachments, Turn turn,
                                                const QString& checkout);
    // Sends a turn, launching the agent again when it is not running.
    std::expected<void, HeadlessError> sendMessage(const QString& id, const QString& text,
                                                   const QList<AgentAttachment>& attachments, Turn turn);
    // Answers the pending request `request`; `answers` for questions.
    std::expected<void, HeadlessError> answer(const QString& id, const QString& request, Approval approval,
                                              const std::optional<QMap<QString, QString>>& answers);
    // Asks the running agent to stop its turn; one that has not stopped
    // after the grace is ended.
    std::expected<void, HeadlessError> interrupt(const QString& id);
    // Ends the agent and what it started (SIGTERM to its group, SIGKILL after
    // the grace); the session stays, with its conversation.
    std::expected<void, HeadlessError> end(const QString& id);
    // A session holding the saved conversation `conversation` of the
    // checkout's repository, its last events replayed; no agent runs until
    // the first message resumes it.
    std::expected<QString, HeadlessError>
    openConversation(const QString& conversation, const std::optional<QString>& title, const QString& checkout);
    // Shows the conversation for the checkout: the session running it, else
    // a fresh one read from its transcript (ended sessions of it are dropped).
    std::expected<void, HeadlessError> show(const QString& conversation, const std::optional<QString>& title,
                                            const QString& checkout);
    // The checkout shows no session; the next message starts a new one.
    void forgetShown(const QString& checkout);
    // The checkout shows the session `id`.
    void setShown(const QString& checkout, const QString& id);
    // Whether a session was ever chosen for the checkout, or none asked for.
    bool hasShown(const QString& checkout) const;
    // Hands `text` to the checkout's shown agent when it runs, else to a new
    // session that is then shown.
    std::expected<void, HeadlessError> handOff(const QString& text, const QString& checkout);
    // Ends every agent of the checkout.
    void stopSessions(const QString& checkout);

    const HeadlessSession* sessionWithID(const QString& id) const;
    // Every session, in no order.
    QList<const HeadlessSession*> all() const;
    // The session shown for the checkout, else its newest one.
    const HeadlessSession* session(const QString& checkout) const;
    // The events numbered after `after`.
    std::expected<QList<AgentEvent>, HeadlessError> eventsAfter(const QString& id, qint64 after) const;
    // A running agent of the checkout is in a turn.
    bool hasLiveSession(const QString& checkout) const;
    // The checkouts with an agent in a turn.
    int runningCount() const;
    // Those checkouts' chats as the quit question names them: "Claude Code in
    // glaze is working", or "… is waiting for you".
    QStringList busyAgents() const;

    // The agent's environment, made from `inherited`: a terminal's for a
    // program that is no terminal, the file the prompt hook reads, and the
    // agent's own folder first on the search path when it was found.
    static QProcessEnvironment agentEnvironment(const QProcessEnvironment& inherited,
                                                const std::optional<QString>& program, const QString& checkout);

    // The agent in the checkout's terminal, when there is one.
    std::optional<TerminalAgent> terminal(const QString& checkout) const { return m_host.terminal(checkout); }
    // The checkout's terminal agent is on the conversation.
    bool isInTerminal(const QString& conversation, const QString& checkout) const;
    // The Claude Code conversation the checkout's terminal agent is on.
    std::optional<QString> terminalConversation(const QString& checkout) const;
    // Another worktree of the checkout's repository whose terminal agent is
    // on the conversation.
    std::optional<QString> conversationElsewhere(const QString& conversation, const QString& checkout) const;

    // The text of an unknown session's refusal.
    static QString unknownSession();

    // What each checkout's chat composer holds, and texts handed to it.
    ChatDrafts& drafts() { return m_drafts; }

Q_SIGNALS:
    // Every event recorded on a live session, in order (the phone's feed).
    void recorded(const AgentEvent& event);
    // The session a checkout shows may be another one: a session was opened,
    // dropped or shown. Events recorded on a session come as `recorded`.
    void changed(const QString& checkout);

private:
    HeadlessSession* find(const QString& id) const;
    // Starts the session's agent for a turn from `turn`'s side, which the log
    // names.
    std::expected<void, HeadlessError> launch(HeadlessSession& session, Turn turn);
    void send(const QString& text, const QList<AgentAttachment>& attachments, Turn turn, HeadlessSession& session);
    void write(const QByteArray& line, HeadlessSession& session);
    void endAgent(HeadlessSession& session);
    void couldNotReach(const QString& why, HeadlessSession& session);
    void setStatus(AgentSessionStatus status, HeadlessSession& session);
    void pushed(AgentEvent event, HeadlessSession& session);

    // The output loop.
    void noteTooLong(HeadlessSession& session);
    void handleOutput(const QByteArray& bytes, const QString& id);
    void handleErrors(const QByteArray& bytes, const QString& id);
    void handleExit(const QString& id, ProcessExit exit);
    void act(const AgentEvent& event, HeadlessSession& session);

    Host m_host;
    std::expected<void, HeadlessError> showConversation(const QString& conversation,
                                                        const std::optional<QString>& title, const QString& checkout);
    // Refuses a conversation a terminal agent or another running session
    // (than `leaveOut`) is on.
    std::expected<void, HeadlessError> checkConversationFree(const QString& conversation, const QString& checkout,
                                                             const HeadlessSession* leaveOut) const;
    HeadlessSession& made(const QString& checkout, const QString& title, const std::optional<QString>& conversation);

    std::unordered_map<QString, std::unique_ptr<HeadlessSession>> m_sessions;
    // Checkout path to the id of the session shown for it.
    QHash<QString, QString> m_shown;
    ChatDrafts m_drafts;
};
