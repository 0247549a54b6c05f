/*
 * Runs a program with its streams on pipes and turns what happens to it into signals from the
 * event loop. `start` has the pipes, the process and its exit descriptor ready before it builds
 * the object, whose constructor ties the descriptors to socket notifiers. Written bytes gather in
 * `m_pending` until `flushInput` passes them on, and reading goes through `readPiece`. Whether the
 * leader ends by itself or through `stop`, `finish` drains the pipes and then emits `finished`;
 * `stopNow` bypasses it and emits no such signal.
 */
#include "platform/child_process.h"

#include "platform/process_ending.h"
#include "platform/process_groups.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// F_SETFL replaces the status flags, so the present ones are read and kept. A closed descriptor is
// skipped: there is no input pipe with /dev/null, and no error pipe when errors join the output.
void childNonBlocking(const FileDescriptor& fd)
{
    if (fd.isOpen())
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
}

// One bounded piece of what the pipe holds, so that a program that writes as
// fast as it is read never keeps the event loop in here and the reader sees
// each piece before the next is read.
enum class ChildRead { more, wanting, ended };
constexpr qsizetype childPieceBytes = 65536;

ChildRead childReadPiece(int fd, QByteArray& into)
{
    into.resize(childPieceBytes);
    for (;;) {
        const ssize_t count = ::read(fd, into.data(), childPieceBytes);
        if (count < 0 && errno == EINTR)
            continue;
        into.resize(std::max<ssize_t>(count, 0));
        if (count > 0)
            return ChildRead::more;
        // An empty pipe that still has a writer is `wanting`. A count of zero is the end, and an
        // error other than EAGAIN is treated as the end too.
        return count < 0 && errno == EAGAIN ? ChildRead::wanting : ChildRead::ended;
    }
}

// What the pipe holds at the call, in pieces; a writer that goes on meanwhile
// is read later, from the event loop.
qsizetype childPipeHolds(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

} // namespace

std::expected<std::unique_ptr<ChildProcess>, Tools::RunError> ChildProcess::start(const Tools::Launch& launch,
                                                                                  const Options& options)
{
    const auto failed = [&](int error) { return std::unexpected(Tools::RunError::failedToStart(launch.program, error)); };
    auto output = Tools::makePipe();
    if (!output)
        return failed(output.error());
    Tools::Pipe errors;
    if (options.errors == Errors::apart) {
        auto made = Tools::makePipe();
        if (!made)
            return failed(made.error());
        errors = std::move(*made);
    }
    Tools::Pipe input;
    if (options.input == Input::pipe) {
        auto made = Tools::makePipe();
        if (!made)
            return failed(made.error());
        input = std::move(*made);
    } else {
        input.read = FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!input.read.isOpen())
            return failed(errno);
    }
    // When errors are not apart they share the output's pipe, so both arrive in the order they
    // were written.
    const int errorEnd = options.errors == Errors::apart ? errors.write.get() : output->write.get();
    const auto pid = Tools::spawn(launch, {input.read.get(), output->write.get(), errorEnd});
    if (!pid)
        return std::unexpected(pid.error());
    FileDescriptor exit = Tools::exitDescriptor(*pid);
    if (!exit.isOpen()) {
        // Kept before the program is ended, as the calls that takes may overwrite errno. The
        // program already runs here and would otherwise go on without an owner.
        const int error = errno;
        ProcessLeader(*pid).end();
        return failed(error);
    }
    // Only this side's ends change: the two ends of a pipe have separate flags, so the program
    // still gets blocking streams.
    childNonBlocking(input.write);
    childNonBlocking(output->read);
    childNonBlocking(errors.read);
    return std::unique_ptr<ChildProcess>(new ChildProcess(*pid, std::move(input.write), std::move(output->read),
                                                          std::move(errors.read), std::move(exit), options.grace));
}

ChildProcess::ChildProcess(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor errors,
                           FileDescriptor exit, std::chrono::milliseconds grace)
    : m_grace(grace), m_input(std::move(input)), m_output(std::move(output)), m_errors(std::move(errors)),
      m_exit(std::move(exit)), m_leader(pid)
{
    if (m_input.isOpen()) {
        m_inputNotifier = std::make_unique<QSocketNotifier>(m_input.get(), QSocketNotifier::Write);
        // A pipe with room is always writable, so this notifier stays off until there are bytes to
        // send.
        m_inputNotifier->setEnabled(false);
        connect(m_inputNotifier.get(), &QSocketNotifier::activated, this, &ChildProcess::flushInput);
    }
    m_outputNotifier = std::make_unique<QSocketNotifier>(m_output.get(), QSocketNotifier::Read);
    connect(m_outputNotifier.get(), &QSocketNotifier::activated, this, &ChildProcess::readAll);
    if (m_errors.isOpen()) {
        m_errorsNotifier = std::make_unique<QSocketNotifier>(m_errors.get(), QSocketNotifier::Read);
        connect(m_errorsNotifier.get(), &QSocketNotifier::activated, this, &ChildProcess::readAll);
    }
    m_exitNotifier = std::make_unique<QSocketNotifier>(m_exit.get(), QSocketNotifier::Read);
    connect(m_exitNotifier.get(), &QSocketNotifier::activated, this, &ChildProcess::leaderEnded);
}

ChildProcess::~ChildProcess()
{
    // While the leader is unreaped, so the ending can only reach its group.
    m_ending.reset();
}

void ChildProcess::write(const QByteArray& bytes)
{
    // Bytes that come after `closeInput`, or when there is no input pipe, are dropped without a
    // signal.
    if (!m_input.isOpen() || m_closeInput || bytes.isEmpty())
        return;
    m_pending.append(bytes);
    // Written from the event loop, so a failure to write is told after the
    // call that wrote, like every other news of the program.
    m_inputNotifier->setEnabled(true);
}

void ChildProcess::closeInput()
{
    // With bytes still pending only the flag is set; `flushInput` closes the pipe once they are
    // out, so the program reads them all before the end of its input.
    m_closeInput = true;
    if (m_pending.isEmpty())
        dropInput();
}

void ChildProcess::flushInput()
{
    while (!m_pending.isEmpty() && m_input.isOpen()) {
        const ssize_t wrote = Tools::writeToPipe(m_input.get(), m_pending);
        if (wrote > 0) {
            // A pipe may take only part: if it takes 65536 of 100000 bytes, 34464 stay pending,
            // and the next try meets EAGAIN and waits for the notifier.
            m_pending.remove(0, wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0 && errno == EAGAIN) {
            m_inputNotifier->setEnabled(true);
            return;
        }
        // Read before `dropInput`, as closing the pipe may change errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        dropInput();
        Q_EMIT inputFailed(why);
        return;
    }
    if (m_inputNotifier)
        m_inputNotifier->setEnabled(false);
    if (m_closeInput)
        dropInput();
}

void ChildProcess::dropInput()
{
    m_pending.clear();
    // The notifier goes before the descriptor it watches is closed.
    m_inputNotifier.reset();
    m_input.reset();
}

qsizetype ChildProcess::readPiece(Stream stream)
{
    FileDescriptor& fd = stream == Stream::output ? m_output : m_errors;
    std::unique_ptr<QSocketNotifier>& notifier = stream == Stream::output ? m_outputNotifier : m_errorsNotifier;
    if (!notifier || !notifier->isEnabled())
        return 0;
    QByteArray bytes;
    const ChildRead read = childReadPiece(fd.get(), bytes);
    // A pipe at its end stays readable and would wake the loop without pause. The disabled
    // notifier also marks the stream as ended, which the check at the top relies on.
    if (read == ChildRead::ended)
        notifier->setEnabled(false);
    if (!bytes.isEmpty())
        Q_EMIT(stream == Stream::output ? output(bytes) : errorOutput(bytes));
    return read == ChildRead::more ? bytes.size() : 0;
}

void ChildProcess::readAll()
{
    // Both streams are tried whichever notifier fired; one with nothing to read answers at once,
    // being non-blocking.
    readPiece(Stream::output);
    readPiece(Stream::errors);
}

void ChildProcess::readHeld()
{
    for (const Stream stream : {Stream::output, Stream::errors}) {
        const FileDescriptor& fd = stream == Stream::output ? m_output : m_errors;
        if (!fd.isOpen())
            continue;
        // Bounded by what was held at the start, so a busy writer cannot keep it here. With 70000
        // held and 65536 read first, 4464 are left and the second piece is the last. An empty read
        // stops it too.
        for (qsizetype left = childPipeHolds(fd.get()), read = 1; left > 0 && read > 0; left -= read)
            read = readPiece(stream);
    }
}

void ChildProcess::leaderEnded()
{
    m_exitNotifier->setEnabled(false);
    // A stop under way finishes once the whole group is gone.
    if (!m_ending)
        finish();
}

void ChildProcess::stop()
{
    if (!isRunning() || m_ending)
        return;
    m_ending = std::make_unique<ProcessEnding>(std::vector<pid_t>{pid()}, m_grace, [this] {
        // The ending holds this callback, so deleting it here would destroy the lambda while it
        // runs. `release` also leaves `m_ending` null before `finish`.
        m_ending.release()->deleteLater();
        finish();
    });
}

void ChildProcess::stopNow()
{
    if (!isRunning())
        return;
    const pid_t group = pid();
    ProcessGroups::stop({&group, 1}, m_grace);
    // Dropped before the reap, as in the destructor: until then the leader's pid cannot pass to
    // another process.
    m_ending.reset();
    m_leader.reap();
    // Keeps `leaderEnded` from calling `finish` later.
    m_exitNotifier->setEnabled(false);
    dropInput();
}

void ChildProcess::finish()
{
    // What it wrote before it ended comes before its end.
    readHeld();
    const ProcessExit exit = m_leader.end();
    // A member of the group that held the pipes is gone now too.
    readHeld();
    dropInput();
    // Comes last, so nothing here touches the object after a slot has heard of the end.
    Q_EMIT finished(exit);
}

#include "moc_child_process.cpp"
