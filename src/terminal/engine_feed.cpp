#include "terminal/engine_feed.h"

#include <vterm.h>

#include <algorithm>

qsizetype EngineFeed::feedGuarded(QByteArrayView bytes, int repeatLimit)
{
    m_guarded.resize(0);
    const qsizetype taken = m_guard.filter(bytes, m_guarded, repeatLimit, m_plainRuns);
    feed(m_guarded);
    return taken;
}

void EngineFeed::feed(QByteArrayView bytes)
{
    // Every byte reaches the engine here, in pieces it can take without
    // running out of stack (EscapeGuard::pieceBytes says why). A piece does
    // not end inside a UTF-8 character, so none is cut between two calls.
    while (!bytes.isEmpty()) {
        const auto continues = [bytes](qsizetype at) {
            return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xc0) == 0x80;
        };
        qsizetype piece = std::min(bytes.size(), EscapeGuard::pieceBytes);
        qsizetype start = piece;
        while (start > piece - 3 && start > 1 && continues(start))
            --start;
        if (!continues(start))
            piece = start;
        vterm_input_write(m_vterm, bytes.data(), std::size_t(piece));
        bytes = bytes.sliced(piece);
    }
}
