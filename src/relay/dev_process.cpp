#include "relay/dev_process.h"

#include "platform/process_groups.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace MacLink {

namespace {

std::vector<char*> pointers(QList<QByteArray>& strings)
{
    std::vector<char*> list;
    for (QByteArray& string : strings)
        list.push_back(string.data());
    list.push_back(nullptr);
    return list;
}

QList<QByteArray> bytes(const QStringList& texts)
{
    QList<QByteArray> list;
    for (const QString& text : texts)
        list.append(text.toUtf8());
    return list;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::expected<std::unique_ptr<DevProcess>, QString> DevProcess::start(const Launch& launch)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::unexpected(errorText(errno));
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, devNull, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    const QByteArray folder = launch.folder.toUtf8();
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    sigset_t all;
    sigfillset(&all);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    // A session of its own: the leader of a new group, and no controlling
    // terminal for the interactive shell to wait on.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    QList<QByteArray> arguments = bytes(QStringList{launch.program} + launch.arguments);
    QList<QByteArray> environment = bytes(launch.environment);
    const QByteArray program = launch.program.toUtf8();
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.constData(), &actions, &attributes,
                                     pointers(arguments).data(), pointers(environment).data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (devNull >= 0)
        ::close(devNull);
    if (result != 0) {
        ::close(pipe[0]);
        return std::unexpected(errorText(result));
    }
    // Readable once the leader has ended. Called through syscall(): this
    // C library's header declares the wrapper without C linkage.
    const int exitFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (exitFd < 0) {
        const int error = errno;
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(pipe[0]);
        return std::unexpected(errorText(error));
    }
    ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<DevProcess>(new DevProcess(pid, pipe[0], exitFd, launch.grace));
}

DevProcess::DevProcess(qint32 pid, int output, int exitFd, std::chrono::milliseconds grace)
    : m_pid(pid), m_output(output), m_exitFd(exitFd), m_grace(grace),
      m_outputNotifier(new QSocketNotifier(output, QSocketNotifier::Read, this)),
      m_exitNotifier(new QSocketNotifier(exitFd, QSocketNotifier::Read, this))
{
    connect(m_outputNotifier, &QSocketNotifier::activated, this, &DevProcess::readOutput);
    connect(m_exitNotifier, &QSocketNotifier::activated, this, &DevProcess::leaderExited);
}

DevProcess::~DevProcess()
{
    stopNow();
    ::close(m_output);
    ::close(m_exitFd);
}

void DevProcess::signalGroup(int signal) const
{
    // Fails harmlessly once every member is gone.
    ::kill(-m_pid, signal);
}

void DevProcess::readOutput()
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count > 0) {
            Q_EMIT output(QByteArray(buffer, count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // The end of output, or nothing more for now.
        if (count == 0)
            m_outputNotifier->setEnabled(false);
        return;
    }
}

void DevProcess::leaderExited()
{
    m_exitNotifier->setEnabled(false);
    // While stopping, the leader stays unreaped until the group is killed.
    if (m_stopping)
        return;
    siginfo_t info{};
    ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    readOutput();
    // What the server left running goes with it.
    killGroup();
    Q_EMIT ended(info.si_status);
}

void DevProcess::stop()
{
    if (m_stopping || m_reaped)
        return;
    m_stopping = true;
    signalGroup(SIGTERM);
    m_killTimer = new QTimer(this);
    m_killTimer->setSingleShot(true);
    connect(m_killTimer, &QTimer::timeout, this, &DevProcess::finish);
    m_killTimer->start(m_grace);
}

void DevProcess::stopNow()
{
    if (m_reaped)
        return;
    if (!m_stopping) {
        m_stopping = true;
        signalGroup(SIGTERM);
    }
    if (m_killTimer)
        m_killTimer->stop();
    // The grace is counted from now: the leader may end sooner.
    pollfd exit{.fd = m_exitFd, .events = POLLIN, .revents = 0};
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < m_grace.count()) {
        if (::poll(&exit, 1, int(m_grace.count() - waited.elapsed())) > 0)
            break;
    }
    killGroup();
}

void DevProcess::finish()
{
    if (m_reaped)
        return;
    killGroup();
    Q_EMIT gone();
}

void DevProcess::killGroup()
{
    signalGroup(SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_reaped = true;
    // The group's id stays the group's while any member lives, so it names
    // no other process until the stragglers, now killed, have died.
    const pid_t group = m_pid;
    ProcessGroups::kill({&group, 1});
    m_outputNotifier->setEnabled(false);
    m_exitNotifier->setEnabled(false);
}

} // namespace MacLink
