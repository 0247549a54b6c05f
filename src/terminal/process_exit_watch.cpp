#include "terminal/process_exit_watch.h"

#include <QSocketNotifier>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessExitWatch::ProcessExitWatch(int processId, Handler handler, QObject* parent)
    : QObject(parent), m_processId(processId), m_handler(std::move(handler))
{
    if (processId < 1)
        return;
    m_descriptor = int(::syscall(SYS_pidfd_open, processId, 0));
    if (m_descriptor < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ProcessExitWatch::fired);
}

ProcessExitWatch::~ProcessExitWatch()
{
    m_notifier.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void ProcessExitWatch::fired()
{
    m_notifier->setEnabled(false);
    int status = 0;
    if (::waitpid(m_processId, &status, WNOHANG) != m_processId)
        return;
    const std::optional<int> code = WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
    // The handler may drop this watch.
    Handler handler = m_handler;
    handler(code);
}
