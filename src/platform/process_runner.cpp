#include "platform/process_runner.h"

#include "platform/file_name_bytes.h"
#include "platform/process_leader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Tools {

namespace {

using RunClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Between looks at a running program; also the longest the input writer sleeps
// before it looks whether it should give up.
constexpr auto runPollStep = 10ms;
// How long output may still arrive once the program has ended, from a
// grandchild that holds the pipes.
constexpr auto runDrainWindow = 500ms;
// Between SIGTERM and SIGKILL for a program that ran out of time.
constexpr auto runTerminateGrace = 2s;

// Reads standard output and standard error together, as they fill, so a
// program that writes much to both never stalls on a full pipe.
class OutputReader {
public:
    OutputReader(FileDescriptor output, FileDescriptor error)
    {
        m_ends[0].fd = std::move(output);
        m_ends[1].fd = std::move(error);
    }

    // Waits up to `wait` for either pipe to have data or reach its end, and
    // takes what is there. With both pipes ended it simply sleeps.
    void pump(RunClock::duration wait)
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

    QString text(int stream, RunOptions::Decoding decoding = RunOptions::Decoding::utf8) const
    {
        switch (decoding) {
        case RunOptions::Decoding::utf8:
            return QString::fromUtf8(m_ends[stream].bytes);
        case RunOptions::Decoding::fileNames:
            return FileNameBytes::text(m_ends[stream].bytes);
        }
        return {};
    }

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
        FileDescriptor fd;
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
    InputWriter(FileDescriptor pipe, QByteArray input)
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
        // Non-blocking, so a program that never reads cannot keep this thread
        // from noticing that it should stop.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        qsizetype written = 0;
        while (written < input.size() && !stop.stop_requested()) {
            pollfd writable{fd, POLLOUT, 0};
            if (::poll(&writable, 1, static_cast<int>(runPollStep.count())) <= 0)
                continue;
            const ssize_t wrote = writeToPipe(fd, QByteArrayView(input).sliced(written));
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

Output runOutput(const OutputReader& reader, ProcessExit exit, RunOptions::Decoding decoding)
{
    return {.stdout = reader.text(0, decoding), .stderr = reader.text(1), .status = exit.status, .signal = exit.signal};
}

} // namespace

std::expected<Output, RunError> run(const QString& executable, const RunOptions& options)
{
    Q_ASSERT(options.limit > 0ms);
    const auto failedToStart = [&](int error) { return std::unexpected(RunError::failedToStart(executable, error)); };

    auto input = makePipe();
    if (!input)
        return failedToStart(input.error());
    auto output = makePipe();
    if (!output)
        return failedToStart(output.error());
    auto error = makePipe();
    if (!error)
        return failedToStart(error.error());

    const auto pid = spawn({.program = executable,
                            .arguments = options.arguments,
                            .environment = options.environment,
                            .folder = options.folder},
                           {input->read.get(), output->write.get(), error->write.get()});
    if (!pid)
        return std::unexpected(pid.error());
    ProcessLeader child(*pid);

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
        child.stop(runTerminateGrace);
        return std::unexpected(RunError(kind, executable, std::move(description)));
    };

    // Until the input is closed this bounds the writing; from then on it is the
    // program's own limit.
    auto deadline = RunClock::now() + options.limit;
    bool inputClosed = writer.closed();
    while (!child.hasEnded()) {
        const auto now = RunClock::now();
        if (!inputClosed && writer.closed()) {
            inputClosed = true;
            deadline = now + options.limit;
        }
        if (now >= deadline)
            return abandon(RunError::Kind::timedOut, {});
        if (options.stop.stop_requested())
            return abandon(RunError::Kind::stopped, {});
        reader.pump(std::min<RunClock::duration>(runPollStep, deadline - now));
        if (const auto stream = reader.overflow())
            return abandon(RunError::Kind::outputTooLarge, *stream);
    }

    writer.stop();
    const auto drainEnd = RunClock::now() + runDrainWindow;
    for (auto now = RunClock::now(); !reader.ended() && now < drainEnd; now = RunClock::now()) {
        reader.pump(drainEnd - now);
        if (const auto stream = reader.overflow())
            return abandon(RunError::Kind::outputTooLarge, *stream);
    }
    return runOutput(reader, child.reap(), options.decoding);
}

} // namespace Tools
