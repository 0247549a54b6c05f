/*
 * Turns the ways a run can fail into sentences for the user. A failed start is sorted by its error
 * number into one of a few phrases when the error is made, while the system's own wording goes
 * only to the log; `message` later sets that phrase, or the name of the output that grew too
 * large, into a full sentence.
 */
#include "platform/run_error.h"

#include "platform/log.h"

#include <cerrno>

#include <system_error>

namespace Tools {

RunError::RunError(Kind kind, QString program, QString description)
    : m_kind(kind), m_program(std::move(program)), m_description(std::move(description))
{}

namespace {

// Why the system would not start a program, in words that say what to do;
// the system's own go to the log.
QString startRefusal(int error)
{
    // Each phrase ends up after a colon and before a full stop in `message`, so it starts in lower
    // case and has no stop of its own.
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return QStringLiteral("there is no program at that path; install it, or set where it is");
    case EACCES:
    case EPERM:
    case EISDIR:
        return QStringLiteral("it may not be run; check that it is a program file marked executable");
    case ENOEXEC:
    case ELIBBAD:
        return QStringLiteral("it is not a program this computer can run");
    case ETXTBSY:
        return QStringLiteral("it is being written to; try again once that is done");
    case E2BIG:
        return QStringLiteral("what it was given to run with is too long");
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
        return QStringLiteral("this computer is short of memory or open files; close something and try again");
    }
    return QStringLiteral("the system would not start it");
}

} // namespace

RunError RunError::failedToStart(const QString& program, int error)
{
    // Logged here because the number is not kept: the error object holds only the phrase chosen
    // from it.
    qCWarning(lcTools).noquote() << program << "could not be started:"
                                 << QString::fromStdString(std::generic_category().message(error));
    return RunError(Kind::failedToStart, program, startRefusal(error));
}

QString RunError::message() const
{
    switch (m_kind) {
    case Kind::timedOut:
        return QStringLiteral("%1 didn't finish in time and was stopped.").arg(m_program);
    case Kind::failedToStart:
        return QStringLiteral("%1 couldn't be started: %2.").arg(m_program, m_description);
    case Kind::stopped:
        return QStringLiteral("%1 was stopped.").arg(m_program);
    case Kind::outputTooLarge:
        // `outputLimit` is in bytes; shifting it right by 20 gives MiB, so 67108864 is shown as
        // 64.
        return QStringLiteral("%1 wrote more than %2 MiB to its %3 and was stopped.")
            .arg(m_program)
            .arg(outputLimit >> 20)
            .arg(m_description);
    }
    return {};
}

} // namespace Tools
