#include "terminal/pty_reader.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// One read asks for this much; the bytes wait in pieces of about this size.
constexpr qsizetype readerPiece = 64 * 1024;

// Makes an event descriptor readable, or keeps it so.
void readerRaise(int event)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event, &one, sizeof one);
}

// Empties an event descriptor.
void readerClear(int event)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(event, &count, sizeof count);
}

} // namespace

PtyReader::PtyReader(int master)
    : m_master(master), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_news(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_piece(std::size_t(readerPiece))
{
    start();
}

PtyReader::~PtyReader()
{
    stop();
}

void PtyReader::start()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread(&PtyReader::run, this);
    // Named, so that a look at the process's threads tells it apart.
    ::pthread_setname_np(m_thread.native_handle(), "pty reader");
}

void PtyReader::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_roomMade.notify_all();
    readerRaise(m_wake.get());
    if (m_thread.joinable())
        m_thread.join();
    readerClear(m_wake.get());
}

void PtyReader::run()
{
    for (;;) {
        qsizetype room = 0;
        {
            std::unique_lock lock(m_mutex);
            m_roomMade.wait(lock, [this] { return m_stopping || m_waitingSize < bound; });
            if (m_stopping)
                return;
            room = bound - m_waitingSize;
        }
        const Read read = readOnce(std::min(room, readerPiece));
        if (read == Read::ended)
            return;
        if (read == Read::some)
            continue;
        pollfd waits[] = {{.fd = m_master, .events = POLLIN, .revents = 0},
                          {.fd = m_wake.get(), .events = POLLIN, .revents = 0}};
        while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
        }
    }
}

PtyReader::Read PtyReader::readOnce(qsizetype most)
{
    ssize_t count = 0;
    do
        count = ::read(m_master, m_piece.data(), std::size_t(most));
    while (count < 0 && errno == EINTR);
    if (count < 0 && errno == EAGAIN)
        return Read::none;
    // EIO or the end: the last program holding the terminal let it go.
    if (count <= 0) {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        return Read::ended;
    }
    const std::lock_guard lock(m_mutex);
    if (m_waiting.empty())
        readerRaise(m_news.get());
    // Reads of a few kilobytes join the last piece, so a take hands on
    // large writes.
    if (m_waiting.empty() || m_waiting.back().size() + count > readerPiece)
        m_waiting.emplace_back().reserve(readerPiece);
    m_waiting.back().append(m_piece.data(), qsizetype(count));
    m_waitingSize += count;
    m_read += std::uint64_t(count);
    return Read::some;
}

QByteArray PtyReader::take(qsizetype most)
{
    QByteArray taken;
    {
        const std::lock_guard lock(m_mutex);
        while (!m_waiting.empty() && (taken.isEmpty() || taken.size() + m_waiting.front().size() <= most)) {
            m_waitingSize -= m_waiting.front().size();
            if (taken.isEmpty())
                taken = std::move(m_waiting.front());
            else
                taken.append(m_waiting.front());
            m_waiting.pop_front();
        }
        if (m_waiting.empty())
            readerClear(m_news.get());
    }
    m_roomMade.notify_one();
    return taken;
}

std::uint64_t PtyReader::catchUp()
{
    stop();
    // The thread is gone; what the kernel still holds is read here, past the
    // bound, as it is the last of it for now.
    while (readOnce(readerPiece) == Read::some) {
    }
    std::uint64_t read = 0;
    bool ended = false;
    {
        const std::lock_guard lock(m_mutex);
        read = m_read;
        ended = m_ended;
    }
    if (!ended)
        start();
    return read;
}
