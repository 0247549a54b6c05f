#include "platform/process_leader.h"

#include "platform/process_groups.h"

#include <cerrno>

#include <signal.h>
#include <sys/wait.h>

ProcessLeader::~ProcessLeader()
{
    if (!m_reaped)
        end();
}

bool ProcessLeader::hasEnded() const
{
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno != EINTR;
    return info.si_pid != 0;
}

void ProcessLeader::signalGroup(int signal) const
{
    ::kill(-m_pid, signal);
}

ProcessExit ProcessLeader::reap()
{
    int status = 0;
    pid_t result = 0;
    do
        result = ::waitpid(m_pid, &status, 0);
    while (result < 0 && errno == EINTR);
    m_reaped = true;
    return ProcessExit::fromWaitStatus(result == m_pid ? std::optional(status) : std::nullopt);
}

ProcessExit ProcessLeader::end()
{
    ProcessGroups::kill({&m_pid, 1});
    return reap();
}

ProcessExit ProcessLeader::stop(std::chrono::milliseconds grace)
{
    ProcessGroups::stop({&m_pid, 1}, grace);
    return reap();
}
