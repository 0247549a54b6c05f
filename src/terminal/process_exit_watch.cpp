#include "terminal/process_exit_watch.h"

#include "platform/process_launch.h"

#include <QSocketNotifier>

#include <sys/wait.h>

ProcessExitWatch::ProcessExitWatch(int processId, Handler handler, QObject* parent)
    : QObject(parent), m_processId(processId), m_handler(std::move(handler))
{
    if (processId < 1)
        return;
    m_descriptor = Tools::exitDescriptor(processId);
    if (!m_descriptor.isOpen())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ProcessExitWatch::fired);
}

ProcessExitWatch::~ProcessExitWatch() = default;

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

#include "moc_process_exit_watch.cpp"
