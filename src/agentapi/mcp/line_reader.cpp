#include "agentapi/mcp/line_reader.h"

#include <QIODevice>

#include <utility>

LineReader::LineReader(QIODevice& input, qsizetype maxLineBytes) : m_input(input), m_maxLineBytes(maxLineBytes) {}

LineReader::Next LineReader::next()
{
    while (true) {
        const qsizetype newline = m_pending.indexOf('\n', m_scanned);
        if (newline >= 0) {
            const qsizetype start = m_start;
            m_start = m_scanned = newline + 1;
            if (std::exchange(m_dropping, false) || newline - start > m_maxLineBytes)
                return TooLong{};
            return Line{QByteArrayView(m_pending).sliced(start, newline - start)};
        }
        // What was handed out goes only now, so that lines arriving together
        // are not moved once per line.
        m_pending.remove(0, m_start);
        m_start = 0;
        if (m_dropping || m_pending.size() > m_maxLineBytes) {
            m_dropping = true;
            m_pending.clear();
        }
        m_scanned = m_pending.size();
        if (m_ended)
            return End{};
        const QByteArray chunk = m_input.read(chunkBytes);
        if (!chunk.isEmpty()) {
            m_pending += chunk;
            continue;
        }
        m_ended = true;
        if (std::exchange(m_dropping, false))
            return TooLong{};
        if (!m_pending.isEmpty()) {
            m_start = m_pending.size();
            return Line{m_pending};
        }
        return End{};
    }
}
