#include "app/termination_signal.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Both end the app the same way, as the session asks.
constexpr std::array endingSignals{SIGTERM, SIGHUP};

// The pipe's write end, for the handler; -1 while no watch exists.
volatile std::sig_atomic_t terminationWakeUp = -1;

void onTerminationSignal(int)
{
    // Only what is safe inside a signal handler: one write, errno kept.
    const int saved = errno;
    const char byte = 1;
    if (terminationWakeUp >= 0)
        (void)::write(terminationWakeUp, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent)
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    terminationWakeUp = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
        }
        m_requested = true;
        if (m_quit)
            return quit();
        // The start still waits in a loop of its own: that loop ends, and
        // the main loop quits as soon as it runs.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
}

int TerminationSignal::exec()
{
    if (m_requested)
        QTimer::singleShot(0, this, &TerminationSignal::quit);
    return QCoreApplication::exec();
}

void TerminationSignal::quit()
{
    if (m_quit)
        m_quit();
    else
        QCoreApplication::exit(0);
}

TerminationSignal::~TerminationSignal()
{
    if (m_pipe[0] < 0)
        return;
    for (const int signal : endingSignals)
        std::signal(signal, SIG_DFL);
    terminationWakeUp = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

#include "moc_termination_signal.cpp"
