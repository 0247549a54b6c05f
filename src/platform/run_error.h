#pragma once

#include <QString>

namespace Tools {

// The most a program run to its end may write to either of its outputs
// (64 MiB). No tool the app runs comes near it; one that goes on writing would
// otherwise fill this process's memory.
inline constexpr qsizetype outputLimit = qsizetype(64) << 20;

// Why a program gave no output, or could not be started.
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
    // A failed start, described by the system's error number.
    static RunError failedToStart(const QString& program, int error);

    Kind kind() const { return m_kind; }
    // The program file that was run.
    const QString& program() const { return m_program; }
    // For a failed start, why in the app's words and what to do ("there is
    // no program at that path; …"), the system's own being logged; for too
    // much output, the output's name ("standard
    // output"); empty for a time-out.
    const QString& description() const { return m_description; }
    // One sentence for the log or the user, naming the program.
    QString message() const;

private:
    Kind m_kind;
    QString m_program;
    QString m_description;
};

} // namespace Tools
