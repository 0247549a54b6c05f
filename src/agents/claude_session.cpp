/*
 * Runs a coding agent in a terminal and turns the terminal's end into a state change for
 * onStateChange. start() and stop() each raise the run number, and queued ends carry the number
 * they were queued under, so one that has been overtaken is dropped. Ends are handled from the
 * event loop, never inside the call that caused them.
 */
#include "agents/claude_session.h"

#include "agents/agent_command_line.h"
#include "agents/agent_state_file.h"
#include "code/workspace/agent_signal.h"
#include "terminal/terminal_environment.h"

#include <QFile>
#include <QTimer>

#include <cerrno>
#include <signal.h>

ClaudeSession::ClaudeSession(QString checkout, CodingAgent agent, std::optional<QString> resuming,
                             std::optional<QString> prompt, QObject* parent)
    : QObject(parent), m_checkout(std::move(checkout)), m_agent(agent), m_resuming(std::move(resuming)),
      m_prompt(std::move(prompt))
{
    // The end is acted on later, on the session's own turn; an end that a
    // new start overtook belongs to the run before and changes nothing.
    connect(&m_terminal, &Terminal::finished, this, [this](std::optional<int> code) {
        QTimer::singleShot(0, this, [this, code, run = m_run] {
            if (run == m_run)
                ended(code);
        });
    });
}

void ClaudeSession::start(CommandsAllowed::Commands commands)
{
    ++m_run;
    m_startedAt = QDateTime::currentDateTimeUtc();
    setState(State::running());
    const QString stateFile = AgentSignal::stateFilePath(m_checkout);
    QFile::remove(stateFile);
    m_chatOnlyOn = m_agent == CodingAgent::claude ? AgentCommandLine::onDefaultBranch(m_checkout) : std::nullopt;
    const AgentCommandLine::Command command = AgentCommandLine::commandLine(
        m_agent, {.resuming = m_resuming,
                  .prompt = std::exchange(m_prompt, std::nullopt),
                  .chatOnlyOn = m_chatOnlyOn,
                  .preapprove = m_agent == CodingAgent::claude && commands == CommandsAllowed::Commands::runWithoutAsking});
    QStringList environment = TerminalEnvironment::build();
    environment << QStringLiteral("TAVRIN_ACTIVE_FILE=") + AgentSignal::activeFilePath(m_checkout)
                << QStringLiteral("TAVRIN_AGENT_STATE=") + stateFile;
    // A terminal that cannot open has written why into its screen; the
    // session ends as a program that could not be started does.
    if (!m_terminal.start(
            {.program = command.shell, .arguments = command.arguments, .environment = environment, .folder = m_checkout}))
        QTimer::singleShot(0, this, [this, run = m_run] {
            if (run == m_run)
                ended(PtyProcess::notStarted);
        });
}

void ClaudeSession::typePrompt(const QString& text)
{
    m_terminal.type(text, Terminal::Lines::kept);
    // Return is written apart from the paste, half a second later. With the session as the timer's
    // context, nothing is written if it is destroyed in between.
    QTimer::singleShot(submitDelay, this, [this] { m_terminal.process().write("\r"); });
}

void ClaudeSession::redraw()
{
    m_terminal.process().sendWindowChange();
}

void ClaudeSession::stop(std::chrono::milliseconds patience, std::function<void()> done)
{
    // Both are read before terminate(), while the process still describes the running program.
    const int processId = m_terminal.process().processId();
    const bool running = m_terminal.process().isRunning();
    // An end queued before this point now carries an old number and no longer changes the state.
    ++m_run;
    m_terminal.process().terminate();
    if (!running) {
        // With nothing to wait for, `done` runs before stop() returns, so callers must be ready
        // for that.
        done();
        return;
    }
    // The terminal collects the child once it ends; until then it still
    // answers to signal 0.
    auto* check = new QTimer(this);
    check->setInterval(100);
    // The steady clock keeps the wait unaffected by changes to the system time. The deadline is
    // looked at on each 100 ms tick, so a patience of 250 ms runs out at about 300.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    connect(check, &QTimer::timeout, this, [check, processId, deadline, done = std::move(done)] {
        // Signal 0 only asks whether the process exists. Any error other than ESRCH leaves it
        // counted as still there.
        const bool gone = ::kill(processId, 0) != 0 && errno == ESRCH;
        if (!gone && std::chrono::steady_clock::now() < deadline)
            return;
        check->deleteLater();
        // Stopped before `done` runs, so no further tick can call it a second time.
        check->stop();
        done();
    });
    check->start();
}

void ClaudeSession::ended(std::optional<int> code)
{
    // The first end decides the exit code; one that arrives after it changes nothing.
    if (m_state.isRunning())
        setState(State::exited(code));
}

void ClaudeSession::setState(const State& state)
{
    // Stored before the callback, so a listener that asks state() sees the new value.
    m_state = state;
    if (onStateChange)
        onStateChange(state);
}

#include "moc_claude_session.cpp"
