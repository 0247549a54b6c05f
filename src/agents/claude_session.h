#pragma once

#include "agents/commands_allowed.h"
#include "code/workspace/coding_agent.h"
#include "terminal/terminal.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One coding agent at work for one checkout, in a terminal of its own: the
// agent's command line run by the user's login shell in the checkout's folder.
// The session owns the terminal for its whole life, starts the agent in it
// (again after it ended), types prompts into it and follows the program until
// it ends. It never reads the agent's output: turns are told by the state
// file the agent's hooks write, which the registry reads.
class ClaudeSession : public QObject {
    Q_OBJECT

public:
    // `running` from a start until the program ends; `exited` with the exit
    // code, none when a signal ended it.
    struct State {
        enum class Kind { exited, running };
        Kind kind = Kind::running;
        std::optional<int> code;

        static State running() { return {}; }
        static State exited(std::optional<int> code) { return {Kind::exited, code}; }
        bool isRunning() const { return kind == Kind::running; }
        friend bool operator==(const State&, const State&) = default;
    };

    // A session that has started nothing yet. `resuming` stays for every
    // start; `prompt` goes with the first start only.
    ClaudeSession(QString checkout, CodingAgent agent, std::optional<QString> resuming = std::nullopt,
                  std::optional<QString> prompt = std::nullopt, QObject* parent = nullptr);

    const QString& checkout() const { return m_checkout; }
    CodingAgent agent() const { return m_agent; }
    Terminal& terminal() { return m_terminal; }
    const State& state() const { return m_state; }
    const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
    const std::optional<QString>& resuming() const { return m_resuming; }
    // The default branch while Claude Code only talks on it.
    const std::optional<QString>& chatOnlyOn() const { return m_chatOnlyOn; }

    // Told of every change of state; set by the registry.
    std::function<void(const State&)> onStateChange;

    // Starts the agent, or starts it again after it ended. A state file left
    // from an earlier run is removed first, so it never reads as a new turn.
    // `commands` says whether Claude Code runs its usual tools without asking.
    void start(CommandsAllowed::Commands commands);
    // Pastes `text` as the user would (line breaks kept, controls dropped)
    // and presses Return a moment later, while the session still exists.
    void typePrompt(const QString& text);
    // Makes a full-screen agent draw itself again: its terminal is told the
    // window changed.
    void redraw();
    // Ends the program: its terminal closes and it gets SIGTERM. `done` runs
    // once it is gone, or after `patience` when it ignores the signal.
    void stop(std::chrono::milliseconds patience, std::function<void()> done);

    // How long the paste is given before Return goes after it.
    static constexpr std::chrono::milliseconds submitDelay{500};

private:
    void ended(std::optional<int> code);
    void setState(const State& state);

    QString m_checkout;
    CodingAgent m_agent;
    Terminal m_terminal;
    State m_state;
    std::optional<QDateTime> m_startedAt;
    std::optional<QString> m_resuming;
    std::optional<QString> m_prompt;
    std::optional<QString> m_chatOnlyOn;
    // Counts the starts, so the end of an earlier run is known as such.
    int m_run = 0;
};
