#include "text/tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Tools {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Between looks at a running program; also the longest the input writer sleeps
// before it looks whether it should give up.
constexpr auto pollStep = 10ms;
// How long output may still arrive once the program has ended, from a
// grandchild that holds the pipes.
constexpr auto drainWindow = 500ms;
// Between SIGTERM and SIGKILL for a program that ran out of time.
constexpr auto terminateGrace = 2s;

// One file descriptor, closed when it goes away.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// Both ends are close-on-exec, so no program started meanwhile by another
// thread inherits them, and above 2, so putting the program's ends in place as
// its descriptors 0, 1 and 2 never overwrites another end on the way.
std::expected<Pipe, int> makePipe()
{
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0)
        return std::unexpected(errno);
    Pipe pipe{Fd(fds[0]), Fd(fds[1])};
    for (Fd* end : {&pipe.read, &pipe.write}) {
        if (end->get() > STDERR_FILENO)
            continue;
        const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0)
            return std::unexpected(errno);
        *end = Fd(moved);
    }
    return pipe;
}

// A null-terminated list of C strings that stays valid as long as this does.
class CStrings {
public:
    explicit CStrings(QList<QByteArray> strings) : m_strings(std::move(strings))
    {
        for (QByteArray& string : m_strings)
            m_pointers.push_back(string.data());
        m_pointers.push_back(nullptr);
    }
    CStrings(const CStrings&) = delete;
    CStrings& operator=(const CStrings&) = delete;

    char* const* get() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_strings;
    std::vector<char*> m_pointers;
};

// How one program is started: its standard streams, its folder, its session
// and a clean signal state.
class Launch {
public:
    Launch(int input, int output, int error, const QByteArray& folder)
    {
        ::posix_spawn_file_actions_init(&m_actions);
        ::posix_spawnattr_init(&m_attributes);
        check(::posix_spawn_file_actions_adddup2(&m_actions, input, STDIN_FILENO));
        check(::posix_spawn_file_actions_adddup2(&m_actions, output, STDOUT_FILENO));
        check(::posix_spawn_file_actions_adddup2(&m_actions, error, STDERR_FILENO));
        check(::posix_spawn_file_actions_addchdir_np(&m_actions, folder.constData()));
        // Every signal at its default action and none blocked, whatever this
        // process or the calling thread has set up for itself.
        sigset_t all;
        sigfillset(&all);
        check(::posix_spawnattr_setsigdefault(&m_attributes, &all));
        sigset_t none;
        sigemptyset(&none);
        check(::posix_spawnattr_setsigmask(&m_attributes, &none));
        // A session of its own makes the program the leader of a new process
        // group, so a time-out reaches everything it started, and leaves it
        // without a controlling terminal, so an interactive shell among its
        // children never stops itself to wait for the terminal.
        check(::posix_spawnattr_setflags(&m_attributes,
                                         POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    }
    ~Launch()
    {
        ::posix_spawnattr_destroy(&m_attributes);
        ::posix_spawn_file_actions_destroy(&m_actions);
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // The program's process id, or the error number of the failure.
    std::expected<pid_t, int> start(const QByteArray& path, const CStrings& arguments, char* const* environment)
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

// The started program. Until it is reaped its zombie keeps its process id, and
// with it the id of its process group, taken, so signalling the group can never
// reach an unrelated process.
class Child {
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    // Whatever path leaves the run, nothing it started stays behind running or
    // unreaped.
    ~Child()
    {
        if (!m_reaped) {
            signalGroup(SIGKILL);
            reap();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether the program has ended, without reaping it.
    bool hasEnded() const
    {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return errno != EINTR;
        return info.si_pid != 0;
    }

    void signalGroup(int signal) const { ::kill(-m_pid, signal); }

    // Waits for the program's end and collects it: its wait status, or nothing
    // when the system no longer has it.
    std::optional<int> reap()
    {
        int status = 0;
        pid_t result = 0;
        do
            result = ::waitpid(m_pid, &status, 0);
        while (result < 0 && errno == EINTR);
        m_reaped = true;
        return result == m_pid ? std::optional(status) : std::nullopt;
    }

private:
    pid_t m_pid;
    bool m_reaped = false;
};

// Reads standard output and standard error together, as they fill, so a
// program that writes much to both never stalls on a full pipe.
class OutputReader {
public:
    OutputReader(Fd output, Fd error)
    {
        m_ends[0].fd = std::move(output);
        m_ends[1].fd = std::move(error);
    }

    // Waits up to `wait` for either pipe to have data or reach its end, and
    // takes what is there. With both pipes ended it simply sleeps.
    void pump(Clock::duration wait)
    {
        std::array<pollfd, 2> fds{};
        std::array<End*, 2> ends{};
        nfds_t count = 0;
        for (End& end : m_ends) {
            if (!end.fd.isOpen())
                continue;
            fds[count] = {end.fd.get(), POLLIN, 0};
            ends[count++] = &end;
        }
        const auto timeout = std::max(std::chrono::ceil<std::chrono::milliseconds>(wait), 0ms);
        if (::poll(fds.data(), count, static_cast<int>(timeout.count())) <= 0)
            return;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents != 0)
                readOnce(*ends[i]);
        }
    }

    bool ended() const
    {
        return std::ranges::none_of(m_ends, [](const End& end) { return end.fd.isOpen(); });
    }

    // Stops reading; a program that goes on writing gets a broken pipe.
    void drop()
    {
        for (End& end : m_ends)
            end.fd.reset();
    }

    QString text(int stream) const { return QString::fromUtf8(m_ends[stream].bytes); }

    // The name of an output that has passed the limit, if one has.
    std::optional<QString> overflow() const
    {
        if (m_ends[0].bytes.size() > outputLimit)
            return QStringLiteral("standard output");
        if (m_ends[1].bytes.size() > outputLimit)
            return QStringLiteral("standard error");
        return std::nullopt;
    }

private:
    struct End {
        Fd fd;
        QByteArray bytes;
    };

    static void readOnce(End& end)
    {
        constexpr qsizetype chunk = 64 * 1024;
        const qsizetype had = end.bytes.size();
        end.bytes.resize(had + chunk);
        const ssize_t got = ::read(end.fd.get(), end.bytes.data() + had, chunk);
        end.bytes.resize(had + std::max<qsizetype>(got, 0));
        if (got == 0 || (got < 0 && errno != EINTR))
            end.fd.reset();
    }

    std::array<End, 2> m_ends;
};

// Feeds the program's standard input from a thread of its own, so a program
// that reads its input slowly, or never, cannot hold up the reading of its
// output, and the caller keeps its eye on the clock meanwhile.
class InputWriter {
public:
    InputWriter(Fd pipe, QByteArray input)
    {
        if (input.isEmpty()) {
            // `pipe` closes on return: the program reads end-of-file at once.
            m_closed = true;
            return;
        }
        m_thread = std::jthread([this, pipe = std::move(pipe), input = std::move(input)](std::stop_token stop) mutable {
            feed(stop, pipe.get(), input);
            pipe.reset();
            m_closed = true;
        });
    }
    InputWriter(const InputWriter&) = delete;
    InputWriter& operator=(const InputWriter&) = delete;

    // Whether the input has been written (or refused) and closed.
    bool closed() const { return m_closed; }

    // Gives up on what the program has not taken yet.
    void stop() { m_thread.request_stop(); }

private:
    static void feed(const std::stop_token& stop, int fd, const QByteArray& input)
    {
        // Writing to a program that has closed its input raises SIGPIPE, which
        // would end this whole process. Blocked in this thread, the write fails
        // with EPIPE instead, and the signal left pending on the thread is
        // discarded when the thread ends.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        // Non-blocking, so a program that never reads cannot keep this thread
        // from noticing that it should stop.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        qsizetype written = 0;
        while (written < input.size() && !stop.stop_requested()) {
            pollfd writable{fd, POLLOUT, 0};
            if (::poll(&writable, 1, static_cast<int>(pollStep.count())) <= 0)
                continue;
            const ssize_t wrote = ::write(fd, input.constData() + written, static_cast<size_t>(input.size() - written));
            if (wrote > 0)
                written += wrote;
            else if (wrote < 0 && errno != EINTR && errno != EAGAIN)
                return;
        }
    }

    std::atomic<bool> m_closed = false;
    // Last, so the thread has been joined before anything it touches goes away.
    std::jthread m_thread;
};

QString startFailure(int error, const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("its working folder %1 doesn't exist").arg(folder);
    return QString::fromStdString(std::generic_category().message(error));
}

Output finished(const OutputReader& reader, std::optional<int> waitStatus)
{
    Output output{.stdout = reader.text(0), .stderr = reader.text(1), .status = -1};
    if (waitStatus && WIFEXITED(*waitStatus))
        output.status = WEXITSTATUS(*waitStatus);
    else if (waitStatus && WIFSIGNALED(*waitStatus))
        output.signal = WTERMSIG(*waitStatus);
    return output;
}

// Asks the program's whole process group to end, then kills what is left of
// it once the program has ended or the grace has run out, and reaps it.
void stop(Child& child)
{
    child.signalGroup(SIGTERM);
    const auto graceEnd = Clock::now() + terminateGrace;
    while (!child.hasEnded() && Clock::now() < graceEnd)
        std::this_thread::sleep_for(pollStep);
    // Also reaches grandchildren that ignore SIGTERM or outlived the program.
    child.signalGroup(SIGKILL);
    child.reap();
}

} // namespace

RunError::RunError(Kind kind, QString program, QString description)
    : m_kind(kind), m_program(std::move(program)), m_description(std::move(description))
{}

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

std::expected<Output, RunError> run(const QString& executable, const RunOptions& options)
{
    Q_ASSERT(options.limit > 0ms);
    const QString folder = options.folder.isEmpty() ? QDir::tempPath() : options.folder;
    const auto failedToStart = [&](int error) {
        return std::unexpected(RunError(RunError::Kind::failedToStart, executable, startFailure(error, folder)));
    };

    auto input = makePipe();
    if (!input)
        return failedToStart(input.error());
    auto output = makePipe();
    if (!output)
        return failedToStart(output.error());
    auto error = makePipe();
    if (!error)
        return failedToStart(error.error());

    // Absolute, since the program's own folder is entered before it starts.
    const QByteArray path = QFile::encodeName(QFileInfo(executable).absoluteFilePath());
    QList<QByteArray> arguments{path};
    for (const QString& argument : options.arguments)
        arguments.append(argument.toUtf8());
    QList<QByteArray> variables;
    if (options.environment) {
        for (const auto& [name, value] : options.environment->asKeyValueRange())
            variables.append((name + u'=' + value).toUtf8());
    }
    const CStrings argumentList(std::move(arguments));
    const CStrings environmentList(std::move(variables));

    Launch launch(input->read.get(), output->write.get(), error->write.get(), QFile::encodeName(folder));
    const auto pid = launch.start(path, argumentList, options.environment ? environmentList.get() : environ);
    if (!pid)
        return failedToStart(pid.error());
    Child child(*pid);

    // The program holds its own copies of these ends; with ours closed, its
    // output reaches its end when it (and whatever it started) lets go.
    input->read.reset();
    output->write.reset();
    error->write.reset();
    OutputReader reader(std::move(output->read), std::move(error->read));
    InputWriter writer(std::move(input->write), options.input);

    // Stops the program and whatever it started, and drops what it wrote.
    const auto abandon = [&](RunError::Kind kind, QString description) {
        reader.drop();
        writer.stop();
        stop(child);
        return std::unexpected(RunError(kind, executable, std::move(description)));
    };

    // Until the input is closed this bounds the writing; from then on it is the
    // program's own limit.
    auto deadline = Clock::now() + options.limit;
    bool inputClosed = writer.closed();
    while (!child.hasEnded()) {
        const auto now = Clock::now();
        if (!inputClosed && writer.closed()) {
            inputClosed = true;
            deadline = now + options.limit;
        }
        if (now >= deadline)
            return abandon(RunError::Kind::timedOut, {});
        if (options.stop.stop_requested())
            return abandon(RunError::Kind::stopped, {});
        reader.pump(std::min<Clock::duration>(pollStep, deadline - now));
        if (const auto stream = reader.overflow())
            return abandon(RunError::Kind::outputTooLarge, *stream);
    }

    writer.stop();
    const auto drainEnd = Clock::now() + drainWindow;
    for (auto now = Clock::now(); !reader.ended() && now < drainEnd; now = Clock::now()) {
        reader.pump(drainEnd - now);
        if (const auto stream = reader.overflow())
            return abandon(RunError::Kind::outputTooLarge, *stream);
    }
    return finished(reader, child.reap());
}

} // namespace Tools
