/*
 * Hands out lines cut from a device, reading another chunk only when the bytes held yield none.
 */
#include "agentapi/mcp/line_reader.h"

#include <QIODevice>

LineReader::LineReader(QIODevice& input, qsizetype maxLineBytes) : m_input(input), m_lines(maxLineBytes) {}

LineReader::Next LineReader::next()
{
    while (true) {
        const LineCutter::Next cut = m_ended ? m_lines.finish() : m_lines.next();
        if (const auto* line = std::get_if<Line>(&cut))
            return *line;
        if (std::holds_alternative<TooLong>(cut))
            return TooLong{};
        if (m_ended)
            return End{};
        // An empty read, at the end or on error, makes the next round call finish().
        const QByteArray chunk = m_input.read(chunkBytes);
        if (chunk.isEmpty())
            m_ended = true;
        else
            m_lines.append(chunk);
    }
}
