#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <variant>

// Input cut into lines as it arrives, whoever reads it: the bytes are handed
// in, whole lines handed out. It holds the line being read and at most the
// last piece handed in: a line longer than the limit is dropped as it comes,
// and reported only once its end has arrived, so a peer's runaway line costs
// no more memory than a line that fits.
class LineCutter {
public:
    // A line without its line feed, valid until the next call.
    struct Line {
        QByteArrayView bytes;
    };
    // A line over the limit, already dropped.
    struct TooLong {};
    // No whole line in what has arrived so far.
    struct Wanting {};
    using Next = std::variant<Line, TooLong, Wanting>;

    explicit LineCutter(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    // Takes the next piece; call `next` until it gives Wanting before the
    // piece after, so that a long line is dropped before more of it comes.
    void append(QByteArrayView bytes) { m_pending.append(bytes); }
    Next next();
    // Once the input has ended, after `next` gave Wanting: the last line
    // without its line feed (a blank one does not count), once.
    Next finish();

    // What is held: the line being read and what follows it.
    qsizetype bufferedBytes() const { return m_pending.size(); }

private:
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    qsizetype m_start = 0;   // where the current line begins
    qsizetype m_scanned = 0; // bytes known to hold no line feed
    bool m_dropping = false; // the current line is over the limit
};
