#include "platform/run_error.h"

#include <system_error>

namespace Tools {

RunError::RunError(Kind kind, QString program, QString description)
    : m_kind(kind), m_program(std::move(program)), m_description(std::move(description))
{}

RunError RunError::failedToStart(const QString& program, int error)
{
    return RunError(Kind::failedToStart, program, QString::fromStdString(std::generic_category().message(error)));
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
        return QStringLiteral("%1 wrote more than %2 MiB to its %3 and was stopped.")
            .arg(m_program)
            .arg(outputLimit >> 20)
            .arg(m_description);
    }
    return {};
}

} // namespace Tools
