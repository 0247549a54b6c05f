#pragma once

#include "terminal/pty_process.h"
#include "terminal/terminal_screen.h"

#include <QObject>

#include <optional>

// One terminal: the emulator and the program on its pseudo-terminal. It
// lives as long as its owner (a shell session, an agent session) wants, while
// views come and go; each view shows its screen and sends it input.
class Terminal : public QObject {
    Q_OBJECT

public:
    explicit Terminal(int rows = 24, int columns = 80, QObject* parent = nullptr);

    TerminalScreen& screen() { return m_screen; }
    const TerminalScreen& screen() const { return m_screen; }
    PtyProcess& process() { return m_process; }

    // Starts the program; what went wrong before it could run is also written
    // into the screen, so the terminal itself says why it stays empty.
    std::expected<void, TerminalError> start(const PtyProcess::Launch& launch);
    // Sets the grid's size and tells the program.
    void resize(int rows, int columns);
    // Text typed in from outside (a prompt, a command, a paste): its controls
    // are dropped first; line breaks become spaces, or go as a bracketed
    // paste, as line feeds (kept, as a prompt for an agent is sent) or as
    // carriage returns (as xterm pastes them, the Return a shell reads).
    enum class Lines { asSpaces, kept, asReturns };
    void type(const QString& text, Lines lines);
    // The exit code once the program ended; none while it runs or when a
    // signal ended it.
    std::optional<int> exitCode() const { return m_exitCode; }
    bool hasEnded() const { return m_ended; }

Q_SIGNALS:
    void finished(std::optional<int> exitCode);

private:
    TerminalScreen m_screen;
    PtyProcess m_process;
    std::optional<int> m_exitCode;
    bool m_ended = false;
};
