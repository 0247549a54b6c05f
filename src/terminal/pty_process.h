#pragma once

#include "terminal/terminal_error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

class ProcessExitWatch;
class PtyReader;
class QSocketNotifier;

// A program on a pseudo-terminal of its own. Its output is read on a thread
// of its own and handed on through the event loop a slice at a time, so a
// program that floods the terminal never holds up the interface and never
// piles up memory: past a bound the pseudo-terminal's buffer fills and the
// program waits until the taking catches up.
class PtyProcess : public QObject {
    Q_OBJECT

public:
    // What to run: the program's path, its arguments (without its name), its
    // whole environment as NAME=value texts, and the folder it starts in.
    struct Launch {
        QString program;
        QStringList arguments;
        QStringList environment;
        QString folder;
    };

    // The code a program that could not be started ends with, as shells do.
    static constexpr int notStarted = 127;

    explicit PtyProcess(QObject* parent = nullptr);
    // Ends the program the way `terminate` does.
    ~PtyProcess() override;

    // Starts the program on a pseudo-terminal of `rows` by `columns`, also
    // again once the one before ended. A program that cannot be run writes
    // why into the terminal and ends with 127.
    std::expected<void, TerminalError> start(const Launch& launch, int rows, int columns);
    // The child's process id, 0 before a start.
    int processId() const { return m_processId; }
    bool isRunning() const { return m_running; }
    // Sends `bytes` to the program; a carriage return in them (the Return
    // key) is also told as `submitted`.
    void write(QByteArrayView bytes);
    // Tells the program the terminal's new size (it gets SIGWINCH).
    void resize(int rows, int columns);
    // Tells the program in front on the terminal that its window changed,
    // as a resize would (SIGWINCH), so a full-screen program draws itself
    // again; the child itself when no group is in front.
    void sendWindowChange();
    // Whether a job other than the program itself is in front on the
    // terminal: a shell running a command, not one at its prompt nor one
    // whose jobs all run in the background.
    bool runsForegroundJob() const;
    // Closes the pseudo-terminal and sends SIGTERM to the program's group and
    // to the group in front on the terminal, then SIGKILL to what is left of
    // them after a grace of two seconds. Returns at once; the ending goes on
    // through the event loop (`ProcessEnding`).
    void terminate();

Q_SIGNALS:
    void output(const QByteArray& bytes);
    // Return was sent: a program reading lines has something to do.
    void submitted();
    // The program ended: its exit code, none when a signal ended it.
    void finished(std::optional<int> exitCode);

private:
    // Hands on one slice of what was read, and the program's end once all
    // it wrote before is handed on.
    void deliver();
    void flushPending();
    void closeTerminal();
    // The process group in front on the terminal; -1 once it is closed.
    int frontGroup() const;

    int m_master = -1;
    int m_processId = 0;
    bool m_running = false;
    QByteArray m_pending;
    std::unique_ptr<PtyReader> m_reader;
    std::unique_ptr<QSocketNotifier> m_news;
    std::uint64_t m_delivered = 0;
    // The program ended; its end is told once this much is handed on.
    struct Ending {
        std::uint64_t after = 0;
        std::optional<int> exitCode;
    };
    std::optional<Ending> m_ending;
    std::unique_ptr<QSocketNotifier> m_writer;
    std::unique_ptr<ProcessExitWatch> m_exitWatch;
};
