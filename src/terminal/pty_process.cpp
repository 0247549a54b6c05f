#include "terminal/pty_process.h"

#include "platform/child_signals.h"
#include "platform/process_ending.h"
#include "terminal/process_exit_watch.h"
#include "terminal/pty_reader.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

// One slice hands on at most about this much before the event loop runs
// again, so a flood of output leaves room for keys, painting and other
// terminals.
constexpr qsizetype ptyReadSlice = 64 * 1024;
// Between SIGTERM and SIGKILL for what runs on a terminal being closed.
constexpr std::chrono::milliseconds ptyTerminateGrace = std::chrono::seconds(2);

std::vector<QByteArray> ptyBytes(const QStringList& texts)
{
    std::vector<QByteArray> bytes;
    bytes.reserve(std::size_t(texts.size()));
    for (const QString& text : texts)
        bytes.push_back(text.toUtf8());
    return bytes;
}

std::vector<char*> ptyPointers(std::vector<QByteArray>& bytes)
{
    std::vector<char*> pointers;
    for (QByteArray& item : bytes)
        pointers.push_back(item.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

PtyProcess::PtyProcess(QObject* parent) : QObject(parent) {}

PtyProcess::~PtyProcess()
{
    terminate();
}

std::expected<void, TerminalError> PtyProcess::start(const Launch& launch, int rows, int columns)
{
    if (m_running || m_ending)
        return std::unexpected(TerminalError(QStringLiteral("This terminal's program is still running.")));
    // A program that ended may be followed by another on a fresh terminal.
    closeTerminal();
    m_exitWatch.reset();
    std::vector<QByteArray> argumentBytes = ptyBytes(QStringList{launch.program} + launch.arguments);
    std::vector<QByteArray> environmentBytes = ptyBytes(launch.environment);
    std::vector<char*> argv = ptyPointers(argumentBytes);
    std::vector<char*> envp = ptyPointers(environmentBytes);
    const QByteArray program = launch.program.toUtf8();
    const QByteArray folder = launch.folder.toUtf8();
    const QByteArray noProgram = QStringLiteral("The program “%1” could not be started: ").arg(launch.program).toUtf8();
    const QByteArray noFolder = QStringLiteral("The folder “%1” could not be opened: ").arg(launch.folder).toUtf8();

    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::max(rows, 1));
    size.ws_col = static_cast<unsigned short>(std::max(columns, 1));
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0)
        return std::unexpected(TerminalError(
            QStringLiteral("No terminal could be opened: %1.").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    if (child == 0) {
        // Only calls that are safe after fork: the texts were made before it.
        const auto fail = [](const QByteArray& what) {
            const char* reason = std::strerror(errno);
            [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, what.constData(), std::size_t(what.size()));
            written = ::write(STDOUT_FILENO, reason, std::strlen(reason));
            written = ::write(STDOUT_FILENO, ".\r\n", 3);
            ::_exit(notStarted);
        };
        ChildSignals::reset();
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0)
            fail(noFolder);
        ::execve(program.constData(), argv.data(), envp.data());
        fail(noProgram);
    }
    m_master = master;
    m_processId = child;
    m_running = true;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_writer = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    m_writer->setEnabled(false);
    connect(m_writer.get(), &QSocketNotifier::activated, this, &PtyProcess::flushPending);
    // While bytes wait, the reader's news stays readable: a slice a turn of
    // the event loop.
    m_reader = std::make_unique<PtyReader>(m_master);
    m_news = std::make_unique<QSocketNotifier>(m_reader->news(), QSocketNotifier::Read);
    connect(m_news.get(), &QSocketNotifier::activated, this, &PtyProcess::deliver);
    m_exitWatch = std::make_unique<ProcessExitWatch>(child, [this](std::optional<int> code) {
        m_running = false;
        // What the program wrote before it ended is still shown before its
        // end is told.
        m_ending = Ending{.after = m_reader->catchUp(), .exitCode = code};
        deliver();
    });
    return {};
}

void PtyProcess::deliver()
{
    if (!m_reader)
        return;
    const QByteArray bytes = m_reader->take(ptyReadSlice);
    m_delivered += std::uint64_t(bytes.size());
    if (!bytes.isEmpty())
        Q_EMIT output(bytes);
    if (m_ending && m_delivered >= m_ending->after)
        Q_EMIT finished(std::exchange(m_ending, std::nullopt)->exitCode);
}

void PtyProcess::write(QByteArrayView bytes)
{
    if (m_master < 0 || bytes.isEmpty())
        return;
    m_pending.append(bytes);
    flushPending();
    if (bytes.contains('\r'))
        Q_EMIT submitted();
}

void PtyProcess::flushPending()
{
    while (!m_pending.isEmpty()) {
        const ssize_t count = ::write(m_master, m_pending.constData(), std::size_t(m_pending.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN) {
            m_pending.clear();
            break;
        }
        if (count <= 0)
            break;
        m_pending.remove(0, count);
    }
    if (m_writer)
        m_writer->setEnabled(!m_pending.isEmpty());
}

void PtyProcess::resize(int rows, int columns)
{
    if (m_master < 0)
        return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::max(rows, 1));
    size.ws_col = static_cast<unsigned short>(std::max(columns, 1));
    ::ioctl(m_master, TIOCSWINSZ, &size);
}

void PtyProcess::sendWindowChange()
{
    // The agent runs behind the user's login shell: the group in front is
    // the program drawing the screen, as the kernel would signal on a resize.
    const pid_t front = frontGroup();
    if (front > 0)
        ::kill(-front, SIGWINCH);
    else if (m_running && m_processId > 0)
        ::kill(m_processId, SIGWINCH);
}

bool PtyProcess::runsForegroundJob() const
{
    // The program leads the terminal's session and a group of its own; a
    // shell gives the terminal to each job it runs in front.
    const pid_t front = frontGroup();
    return m_running && front > 0 && front != m_processId;
}

int PtyProcess::frontGroup() const
{
    return m_master >= 0 ? ::tcgetpgrp(m_master) : -1;
}

void PtyProcess::closeTerminal()
{
    // A closed terminal shows nothing more, nor tells an end not yet told.
    m_news.reset();
    m_reader.reset();
    m_ending.reset();
    m_delivered = 0;
    m_writer.reset();
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyProcess::terminate()
{
    // The shell leads a session and group of its own; a job it runs in front
    // has a group of its own too, and may ignore the hangup and SIGTERM.
    std::vector<pid_t> groups;
    if (m_running) {
        groups.push_back(m_processId);
        if (runsForegroundJob())
            groups.push_back(frontGroup());
    }
    // Closing the terminal hangs it up: the kernel sends SIGHUP.
    closeTerminal();
    if (!m_running)
        return;
    m_running = false;
    m_exitWatch.reset();
    ProcessEnding::begin(m_processId, std::move(groups), ptyTerminateGrace);
}

#include "moc_pty_process.cpp"
