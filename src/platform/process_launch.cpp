#include "platform/process_launch.h"

#include "platform/file_name_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <ctime>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Tools {

namespace {

// A null-terminated list of C strings that stays valid as long as this does.
class LaunchStrings {
public:
    explicit LaunchStrings(QList<QByteArray> strings) : m_strings(std::move(strings))
    {
        for (QByteArray& string : m_strings)
            m_pointers.push_back(string.data());
        m_pointers.push_back(nullptr);
    }
    LaunchStrings(const LaunchStrings&) = delete;
    LaunchStrings& operator=(const LaunchStrings&) = delete;

    char* const* get() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_strings;
    std::vector<char*> m_pointers;
};

// The spawn's file actions and attributes: the standard streams, the folder,
// the session and the clean signal state.
class LaunchActions {
public:
    LaunchActions(Streams streams, const QByteArray& folder)
    {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawnattr_init(&m_attributes);
        check(::posix_spawn_file_actions_adddup2(&m_actions, streams.input, STDIN_FILENO));
        check(::posix_spawn_file_actions_adddup2(&m_actions, streams.output, STDOUT_FILENO));
        check(::posix_spawn_file_actions_adddup2(&m_actions, streams.error, STDERR_FILENO));
        check(::posix_spawn_file_actions_addchdir_np(&m_actions, folder.constData()));
        // A child inherits ignored signals and the mask: an app started with
        // SIGINT or SIGPIPE ignored would hand them on.
        sigset_t all;
        sigfillset(&all);
        check(::posix_spawnattr_setsigdefault(&m_attributes, &all));
        sigset_t none;
        sigemptyset(&none);
        check(::posix_spawnattr_setsigmask(&m_attributes, &none));
        check(::posix_spawnattr_setflags(&m_attributes,
                                         POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    }
    ~LaunchActions()
    {
        ::posix_spawnattr_destroy(&m_attributes);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
    LaunchActions(const LaunchActions&) = delete;
    LaunchActions& operator=(const LaunchActions&) = delete;

    // The program's process id, or the error number of the failure.
    std::expected<pid_t, int> start(const QByteArray& path, const LaunchStrings& arguments, char* const* environment)
    {
        if (m_error != 0)
            return std::unexpected(m_error);
        pid_t pid = 0;
        const int result =
            ::posix_spawn(&pid, path.constData(), &m_actions, &m_attributes, arguments.get(), environment);
        if (result != 0)
            return std::unexpected(result);
        return pid;
    }

private:
    void check(int result)
    {
        if (m_error == 0)
            m_error = result;
    }

    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    int m_error = 0;
};

RunError launchFailure(const QString& program, int error, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return RunError(RunError::Kind::failedToStart, program,
                        QStringLiteral("its working folder %1 doesn't exist").arg(folder));
    return RunError::failedToStart(program, error);
}

} // namespace

std::expected<Pipe, int> makePipe()
{
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        return std::unexpected(errno);
    Pipe pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
    for (FileDescriptor* end : {&pipe.read, &pipe.write}) {
        if (end->get() > STDERR_FILENO)
            continue;
        const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0)
            return std::unexpected(errno);
        *end = FileDescriptor(moved);
    }
    return pipe;
}

ssize_t writeToPipe(int fd, QByteArrayView bytes)
{
    // Blocked in this thread for the write, SIGPIPE stays pending instead of
    // ending the process, and is taken back before it is unblocked.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    const ssize_t wrote = ::write(fd, bytes.data(), std::size_t(bytes.size()));
    const int error = errno;
    if (wrote < 0 && error == EPIPE) {
        const timespec now{};
        ::sigtimedwait(&brokenPipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return wrote;
}

std::expected<pid_t, RunError> spawn(const Launch& launch, Streams streams)
{
    const QString folder = launch.folder.isEmpty() ? QDir::tempPath() : launch.folder;
    // Absolute, since the program's own folder is entered before it starts.
    const QByteArray path = QFile::encodeName(QFileInfo(launch.program).absoluteFilePath());
    QList<QByteArray> arguments{path};
    // A name read with the bytes UTF-8 lacks goes back as those bytes.
    for (const QString& argument : launch.arguments)
        arguments.append(FileNameBytes::bytes(argument));
    QList<QByteArray> variables;
    if (launch.environment) {
        for (const auto& [name, value] : launch.environment->asKeyValueRange())
            variables.append((name + u'=' + value).toUtf8());
    }
    const LaunchStrings argumentList(std::move(arguments));
    const LaunchStrings environmentList(std::move(variables));
    LaunchActions actions(streams, QFile::encodeName(folder));
    const auto pid = actions.start(path, argumentList, launch.environment ? environmentList.get() : environ);
    if (!pid)
        return std::unexpected(launchFailure(launch.program, pid.error(), folder));
    return *pid;
}

FileDescriptor exitDescriptor(pid_t pid)
{
    // Through syscall(): this C library's header declares the wrapper without
    // C linkage.
    return FileDescriptor(int(::syscall(SYS_pidfd_open, pid, 0)));
}

std::expected<void, RunError> startDetached(const Launch& launch)
{
    const FileDescriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!nothing.isOpen())
        return std::unexpected(RunError::failedToStart(launch.program, errno));
    const auto pid = spawn(launch, {nothing.get(), nothing.get(), nothing.get()});
    if (!pid)
        return std::unexpected(pid.error());
    reapInBackground(*pid);
    return {};
}

void reapInBackground(pid_t pid)
{
    // Nobody else waits for it; the thread collects it when it ends, or goes
    // with this process and leaves it to the system.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace Tools
