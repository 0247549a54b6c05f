#pragma once

#include "agents/agent_state_file.h"
#include "agents/claude_session.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// The app's one registry of agent sessions in terminals, shared by every
// window and keyed by the checkout's path (cleaned, compared as text). It
// makes, starts, replaces and stops the sessions, keeps the last state each
// reported, and reads the agents' state files: each new turn signal counts
// once, says "turn ended" once for a finished turn, marks the agent as
// needing the user and asks once for a notification until the user looks.
// Sessions outlive windows: only `stop` forgets a checkout.
class ClaudeSessions : public QObject {
    Q_OBJECT

public:
    struct Timing {
        // How often the state files are read; the first pass runs at once.
        std::chrono::milliseconds poll{2000};
        // How long `stop` waits for an agent that ignores SIGTERM.
        std::chrono::milliseconds stopPatience{5000};
        // How long an agent started for a draft is given to come up.
        std::chrono::milliseconds draftDelay{3000};
    };
    // Whether the app is the one the user is in; notifications for the agent
    // on screen are not needed then.
    enum class Activity { background, active };

    explicit ClaudeSessions(Timing timing, QObject* parent = nullptr);
    explicit ClaudeSessions(QObject* parent = nullptr) : ClaudeSessions(Timing{}, parent) {}
    ~ClaudeSessions() override;

    // The app's one registry, made on first use and owned by the application.
    static ClaudeSessions& shared();

    ClaudeSession* session(const QString& checkout) const;
    // The checkouts that have a session, by key.
    QList<QString> checkouts() const { return m_sessions.keys(); }
    // The checkout's session; made and started with `agent` and `prompt`
    // only when there is none (otherwise both are ignored).
    ClaudeSession* ensureSession(const QString& checkout, CodingAgent agent, const std::optional<QString>& prompt);
    // A fresh session in place of the checkout's, whose program is ended; its
    // end reaches nobody. Without an agent, the one before's, else Claude Code.
    ClaudeSession* start(const QString& checkout, std::optional<CodingAgent> agent,
                         const std::optional<QString>& resuming, const std::optional<QString>& prompt);
    // Types `draft` onto the agent's input line without submitting it (line
    // breaks become spaces), starting the checkout's agent first when it has
    // none and giving it a moment to come up.
    void giveDraft(const QString& checkout, CodingAgent agent, const QString& draft);
    // Starts the checkout's session again after its agent ended.
    void restart(const QString& checkout);
    // Ends the checkout's agent, waits for it (at most `stopPatience`), then
    // forgets the checkout; `done` runs after that, also with no session.
    void stop(const QString& checkout, std::function<void()> done = {});

    std::optional<ClaudeSession::State> state(const QString& checkout) const;
    bool isRunning(const QString& checkout) const;
    // The agents still at work, for the quit question: running, and not
    // sitting idle after a finished turn (or at a start without a prompt)
    // with nothing given them since.
    int runningSessions() const;
    // Those agents as the quit question names them: "Claude Code in glaze is
    // working", or "… is waiting for you" while it asks.
    QStringList busyAgents() const;
    // The signal of a turn the user has not looked at yet.
    std::optional<AgentSignal::Kind> needsYou(const QString& checkout) const;
    // Those signals of every checkout, by key.
    const QHash<QString, AgentSignal::Kind>& needsYou() const { return m_needsYou; }
    // How many turn signals the checkout's agent gave.
    int signalCount(const QString& checkout) const;
    // How many turn signals every agent gave, together.
    int signalTotal() const;

    // The checkout whose agent is on screen; its mark goes whenever it is set.
    const std::optional<QString>& watching() const { return m_watching; }
    void setWatching(const std::optional<QString>& checkout);

    // Reads every session's state file once.
    void poll(Activity activity);
    // One turn signal of the agent in `checkout`, whether read from its state
    // file or told by a chat session.
    void handleSignal(AgentSignal::Kind signal, const QString& checkout, CodingAgent agent, Activity activity);

    // Whether Claude Code in a checkout runs its usual tools without asking;
    // set by the app from the user's grants. Always asks when unset.
    std::function<CommandsAllowed::Commands(const QString& checkout)> commandsIn;
    // Whether the app is the active one; read by the poll. Active when unset.
    std::function<Activity()> activity;

    // The path the registry keys a checkout by.
    static QString key(const QString& checkout);

Q_SIGNALS:
    // A turn ended in the checkout, or its agent did.
    void turnEnded(const QString& checkout);
    // The user should be told (a notification leading to the checkout).
    void announce(const QString& title, const QString& body, const QString& checkout);
    // The user's phones should be told: the agent, by the name the user
    // knows, asks something in the checkout.
    void tellPhone(const QString& agent, const QString& checkout);
    // A checkout's state, mark or signal count changed, or it was forgotten.
    void changed(const QString& checkout);

private:
    ClaudeSession* adopt(const QString& key, ClaudeSession* session, const std::optional<QString>& prompt);
    bool isBusy(const QString& key) const;
    void startSignalWatch();
    // Marks the agent as needing the user and asks to tell them, unless they
    // look at it or were told already.
    void markAndTell(AgentSignal::Kind signal, const QString& path, CodingAgent agent, Activity activity);

    Timing m_timing;
    QHash<QString, ClaudeSession*> m_sessions;
    QHash<QString, ClaudeSession::State> m_states;
    QHash<QString, AgentSignal::Kind> m_needsYou;
    QHash<QString, int> m_signals;
    std::optional<QString> m_watching;
    // The checkouts whose agent sits at its prompt with nothing to do.
    QSet<QString> m_idle;
    // The last turn signal of each checkout's agent.
    QHash<QString, AgentSignal::Kind> m_lastKind;
    QHash<QString, QDateTime> m_lastSignal;
    QTimer m_signalWatch;
};
