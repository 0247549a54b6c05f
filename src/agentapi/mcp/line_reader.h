#pragma once

#include "platform/line_cutter.h"

#include <variant>

class QIODevice;

// The MCP bridge's input cut into lines as it arrives, a chunk at a time, so
// that a client's runaway line is dropped as it comes (see LineCutter).
class LineReader {
public:
    using Line = LineCutter::Line;
    using TooLong = LineCutter::TooLong;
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
    qsizetype bufferedBytes() const { return m_lines.bufferedBytes(); }

private:
    QIODevice& m_input;
    LineCutter m_lines;
    bool m_ended = false;
};
