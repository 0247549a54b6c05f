/*
 * Searches one buffer for line feeds, moving two offsets forward, and shifts the bytes only when
 * no whole line is left.
 */
#include "platform/line_cutter.h"

#include <utility>

LineCutter::Next LineCutter::next()
{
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
    // With a limit of 4, "abcdef" is cleared here; a following "gh\nij\n" then gives TooLong for
    // the first line's end and "ij" as the next line.
    if (m_dropping || m_pending.size() > m_maxLineBytes) {
        m_dropping = true;
        m_pending.clear();
    }
    m_scanned = m_pending.size();
    return Wanting{};
}

LineCutter::Next LineCutter::finish()
{
    if (std::exchange(m_dropping, false))
        return TooLong{};
    if (m_start >= m_pending.size())
        return Wanting{};
    // Moving the start to the end makes a second call give Wanting.
    const qsizetype start = std::exchange(m_start, m_pending.size());
    m_scanned = m_start;
    return Line{QByteArrayView(m_pending).sliced(start)};
}
