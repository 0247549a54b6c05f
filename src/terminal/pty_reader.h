#pragma once

#include "platform/file_descriptor.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Reads a pseudo-terminal's output on a thread of its own, ahead of the one
// that takes it. The kernel hands a pseudo-terminal's output over a few
// kilobytes at a time, each read waiting for its own worker; read beside the
// taking, that waiting overlaps the work on what came before rather than
// adding to it. What is read waits here up to a bound: past it the reading
// stops, the pseudo-terminal's buffer fills and the program waits, so a flood
// never piles up memory.
//
// The thread touches only the descriptor and the bytes here; everything else
// happens on the thread that made the reader.
class PtyReader {
public:
    // Bytes read and not yet taken, past which the reading waits: enough for
    // the taker to be busy with one slice while the next ones come in.
    static constexpr qsizetype bound = 1024 * 1024;

    // Reads `master` (non-blocking), which outlives the reader.
    explicit PtyReader(int master);
    // Stops the thread before it returns.
    ~PtyReader();
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    // A descriptor that is readable while bytes wait, for the taker's event
    // loop to watch: the thread tells of them by a system call, not through
    // any object of the taker's.
    int news() const { return m_news.get(); }
    // Takes about `most` bytes at most, in the order they came.
    QByteArray take(qsizetype most);
    // Waits until everything the program wrote so far is among the bytes
    // read, and returns how many bytes were ever read.
    std::uint64_t catchUp();

private:
    enum class Read : std::uint8_t { some, none, ended };
    void start();
    void stop();
    void run();
    // One non-blocking read, up to `most` bytes, added to those waiting.
    Read readOnce(qsizetype most);

    int m_master;
    // Written to wake the thread from its wait on the terminal.
    FileDescriptor m_wake;
    // Counts while bytes wait; emptied by the take that leaves none.
    FileDescriptor m_news;
    // What one read fills, on whichever thread reads.
    std::vector<char> m_piece;
    std::mutex m_mutex;
    std::condition_variable m_roomMade;
    std::deque<QByteArray> m_waiting;
    qsizetype m_waitingSize = 0;
    std::uint64_t m_read = 0;
    bool m_ended = false;
    bool m_stopping = false;
    std::thread m_thread;
};
