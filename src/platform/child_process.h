#pragma once

#include "platform/file_descriptor.h"
#include "platform/process_exit.h"
#include "platform/process_launch.h"
#include "platform/process_leader.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <expected>
#include <memory>

class ProcessEnding;
class QSocketNotifier;

// A program the app talks to while it runs, started as `Tools::spawn` starts
// one. Its output arrives through the event loop of the thread this lives on,
// never in a wait, and its input is written as the pipe takes it. When the
// program ends, what is left of its group is killed and the program reaped
// before `finished`; until then its group's id stays its own. Nothing it
// started outlives this object.
class ChildProcess : public QObject {
    Q_OBJECT

public:
    enum class Input {
        // Written with `write`.
        pipe,
        // The program reads /dev/null.
        none,
    };
    enum class Errors {
        // Standard error arrives apart, as `errorOutput`.
        apart,
        // Standard error goes where standard output goes.
        withOutput,
    };
    struct Options {
        Input input = Input::pipe;
        Errors errors = Errors::apart;
        // Between SIGTERM and SIGKILL when the program is stopped.
        std::chrono::milliseconds grace = std::chrono::seconds(2);
    };

    static std::expected<std::unique_ptr<ChildProcess>, Tools::RunError> start(const Tools::Launch& launch,
                                                                                const Options& options);
    // A program still running is killed with its group, and reaped.
    ~ChildProcess() override;

    pid_t pid() const { return m_leader.pid(); }
    // Until `finished`, or until `stopNow` returns.
    bool isRunning() const { return !m_leader.isReaped(); }

    // Queues the bytes; they go as the program takes them.
    void write(const QByteArray& bytes);
    // Closes the program's input once what was written has gone.
    void closeInput();
    // Sends the group SIGTERM, and SIGKILL to what is left of it once the
    // grace has passed; `finished` follows once the group is gone.
    void stop();
    // Stops the group as `stop` does but returns only once the program is
    // reaped and no member of the group is left; nothing is emitted.
    void stopNow();

Q_SIGNALS:
    void output(const QByteArray& bytes);
    void errorOutput(const QByteArray& bytes);
    // What was written could not reach the program: its input is closed.
    void inputFailed(const QString& why);
    void finished(ProcessExit exit);

private:
    ChildProcess(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor errors, FileDescriptor exit,
                 std::chrono::milliseconds grace);
    void flushInput();
    void dropInput();
    enum class Stream { output, errors };
    // One piece of the stream, handed on; its size, 0 once the pipe is
    // empty for now or at its end.
    qsizetype readPiece(Stream stream);
    // One piece of each stream: the notifiers call again while more waits.
    void readAll();
    // What the pipes hold now, piece by piece.
    void readHeld();
    void leaderEnded();
    void finish();

    std::chrono::milliseconds m_grace;
    QByteArray m_pending;
    bool m_closeInput = false;
    FileDescriptor m_input;
    FileDescriptor m_output;
    FileDescriptor m_errors;
    FileDescriptor m_exit;
    // After the descriptors, so they go first.
    std::unique_ptr<QSocketNotifier> m_inputNotifier;
    std::unique_ptr<QSocketNotifier> m_outputNotifier;
    std::unique_ptr<QSocketNotifier> m_errorsNotifier;
    std::unique_ptr<QSocketNotifier> m_exitNotifier;
    std::unique_ptr<ProcessEnding> m_ending;
    // Last, so the group is gone before anything else here.
    ProcessLeader m_leader;
};
