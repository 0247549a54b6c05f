#pragma once

#include "platform/process_launch.h"
#include "platform/run_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>
#include <stop_token>

// Running an outside program to its end under a time limit.
//
// A run blocks its caller until the answer is in (for up to its limit, plus
// a short grace when it has to be stopped), so it belongs on background
// threads, never on the interface thread. Any number of runs may proceed at
// once on different threads.
namespace Tools {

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
    // How standard output is decoded: as UTF-8, or, for output that lists
    // file names, keeping bytes that are not UTF-8 as `FileNameBytes` does.
    enum class Decoding { utf8, fileNames };
    Decoding decoding = Decoding::utf8;
};

// What a program that ran to its end wrote, and how it ended.
struct Output {
    // Standard output and standard error, decoded as UTF-8 with every invalid
    // sequence replaced by U+FFFD (standard output as the run's `decoding`
    // asks).
    QString stdout;
    QString stderr;
    // The exit status; -1 when a signal ended the program.
    int status = 0;
    // The number of the signal that ended the program; 0 when it exited.
    int signal = 0;
};

// Runs `executable` (a path to the program file itself, never searched for)
// and waits for it to end. The program starts as `spawn` starts it; on a
// time-out the whole group gets SIGTERM, then SIGKILL after a grace of two
// seconds, as it does when an output passes `outputLimit`, and the program is
// always reaped before this returns. When the program has ended, output still
// arriving from a grandchild that holds the pipes is awaited for half a second
// at most.
std::expected<Output, RunError> run(const QString& executable, const RunOptions& options);

} // namespace Tools
