#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>
#include <stop_token>

// Outside programs: running one under a time limit, and finding a command-line
// tool the way the user's login shell would.
//
// Both calls block their caller until the answer is in (a run for up to its
// limit, plus a short grace when it has to be stopped), so they belong on
// background threads, never on the interface thread. Any number of calls may
// proceed at once on different threads.
namespace Tools {

// A program's complete environment, name to value.
using Environment = QMap<QString, QString>;

// How to run a program. Built with designated initializers:
//   Tools::run(git, {.arguments = {u"status"_s}, .limit = 8s});
struct RunOptions {
    // Passed one by one as they are: no shell, no quoting, no expansion.
    QStringList arguments;
    // Written to the program's standard input, which is then closed. Empty: the
    // program finds its standard input empty and closed.
    QByteArray input;
    // When present, the program's whole environment (nothing else is inherited);
    // when absent, the program inherits this process's environment.
    std::optional<Environment> environment;
    // The program's working folder; empty means the user's temporary folder.
    QString folder;
    // How long the program may run, counted once its input has been written and
    // closed. Writing the input may itself take at most this long, so a program
    // that never reads a large input cannot hold the caller forever.
    std::chrono::milliseconds limit{};
    // Asked to stop, the run ends as a time-out does, with its own kind.
    std::stop_token stop;
};

// What a program that ran to its end wrote, and how it ended.
struct Output {
    // Standard output and standard error, decoded as UTF-8 with every invalid
    // sequence replaced by U+FFFD.
    QString stdout;
    QString stderr;
    // The exit status; -1 when a signal ended the program.
    int status = 0;
    // The number of the signal that ended the program; 0 when it exited.
    int signal = 0;
};

// The most a program may write to either of its outputs (64 MiB). No tool the
// app runs comes near it; one that goes on writing would otherwise fill this
// process's memory.
inline constexpr qsizetype outputLimit = qsizetype(64) << 20;

// Why a run has no output.
class RunError {
public:
    enum class Kind {
        // The program was still running when its limit ran out. It has been
        // stopped (with its process group) and reaped; what it wrote is dropped.
        timedOut,
        // The program could not be started: no such file, not executable, no
        // such working folder, or the system refused.
        failedToStart,
        // The program wrote more than `outputLimit` to one of its outputs. It
        // has been stopped and reaped like a program that timed out.
        outputTooLarge,
        // The caller asked it to stop. It has been stopped and reaped like a
        // program that timed out.
        stopped,
    };

    RunError(Kind kind, QString program, QString description);

    Kind kind() const { return m_kind; }
    // The program file that was run.
    const QString& program() const { return m_program; }
    // For a failed start, the system's description of the failure ("No such
    // file or directory"); for too much output, the output's name ("standard
    // output"); empty for a time-out.
    const QString& description() const { return m_description; }
    // One sentence for the log or the user.
    QString message() const;

private:
    Kind m_kind;
    QString m_program;
    QString m_description;
};

// Runs `executable` (a path to the program file itself, never searched for)
// and waits for it to end. The program starts in a session and process group
// of its own, with every signal at its default action; on a time-out the whole
// group gets SIGTERM, then SIGKILL after a grace of two seconds, as it does
// when an output passes `outputLimit`, and the program is always reaped
// before this returns. When the program has ended,
// output still arriving from a grandchild that holds the pipes is awaited for
// half a second at most.
std::expected<Output, RunError> run(const QString& executable, const RunOptions& options);

// The absolute path of the executable that the command name `name` ("git",
// "node") stands for: as the user's login shell resolves it, else from the
// usual folders. Answers are remembered for the life of the process; a miss is
// remembered for a minute from `now`, the time of the call. Names other than
// plain command names (letters, digits, ".", "_", "+", "-", not starting with
// "." or "-") are refused without running anything.
std::optional<QString> locate(const QString& name, const QDateTime& now);

// The shell recorded for this user when it is an executable file; otherwise
// bash, otherwise sh.
QString loginShell();
// The last path component of the user's login shell ("bash", "zsh", "fish").
QString loginShellName();

// The folders searched after the login shell, in order, with "~" expanded to
// the user's home folder.
QStringList usualFolders();

// The one sentence every caller shows when `locate` gives nothing: "<tool>
// wasn't found on your <shell> PATH or in the usual folders" followed by the
// caller's own `ending` (".", ", so this file isn't checked.").
QString missingToolMessage(const QString& tool, const QString& ending);

} // namespace Tools
