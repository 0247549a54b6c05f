#include "app/termination_signal.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// All end the app the same way, as the session asks: the session's request,
// the terminal's hang-up, and Ctrl+C and Ctrl+\ in the terminal it was
// started from.
constexpr std::array endingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};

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
    for (const int signal : endingSignals) {
        // A signal ignored at the start (`nohup`, a shell's background job)
        // was meant not to end the app: it stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal, &action, nullptr) == 0)
            m_caught.append(signal);
    }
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
    for (const int signal : std::as_const(m_caught))
        std::signal(signal, SIG_DFL);
    terminationWakeUp = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

#include "moc_termination_signal.cpp"
