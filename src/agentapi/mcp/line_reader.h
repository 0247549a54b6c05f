#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <variant>

class QIODevice;

// The MCP bridge's input cut into lines as it arrives. It holds the line being
// read and at most one chunk more: a line longer than the limit is dropped as
// it comes, and reported only once its end has arrived, so a client's runaway
// line costs no more memory than a line that fits.
class LineReader {
public:
    // A line without its line feed, valid until the next call.
    struct Line {
        QByteArrayView bytes;
    };
    // A line over the limit, already dropped.
    struct TooLong {};
    // The input has ended; every line has been handed out.
    struct End {};
    using Next = std::variant<Line, TooLong, End>;

    // The most taken from the input at once.
    static constexpr qsizetype chunkBytes = 65536;

    LineReader(QIODevice& input, qsizetype maxLineBytes);

    // Reads until a line is whole or the input ends; a last line without its
    // line feed counts too, a blank one does not.
    Next next();

    // What is held of the input: the line being read and what follows it.
    qsizetype bufferedBytes() const { return m_pending.size(); }

private:
    QIODevice& m_input;
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    qsizetype m_start = 0;   // where the current line begins
    qsizetype m_scanned = 0; // bytes known to hold no line feed
    bool m_dropping = false; // the current line is over the limit
    bool m_ended = false;
};
