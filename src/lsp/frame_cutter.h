#pragma once

#include "lsp/json.h"
#include "lsp/lsp_frame_reader.h"

#include <QByteArray>

#include <functional>
#include <mutex>
#include <optional>

// Sits between a server's output and its connection: takes every chunk as it
// is read, cuts out the complete bodies, parses each and delivers the values in
// arrival order. Fed on the transport's reading thread.
//
// A body that is not JSON is dropped alone (its length was known). A stream
// that cannot be framed breaks the cutter for good: it says why once, and
// everything after it is ignored.
class FrameCutter {
public:
    // Both are called with the lock held, on the feeding thread: they must only
    // hand the value on, never block or feed again.
    using Deliver = std::function<void(JSON)>;
    using Break = std::function<void(const LSPFrameReader::Failure&)>;

    FrameCutter(Deliver deliver, Break broke) : m_deliver(std::move(deliver)), m_break(std::move(broke)) {}

    void feed(const QByteArray& chunk);

    bool isBroken() const;
    // The excerpt of what the server wrote while no message has come and
    // the stream has not broken: what a server that stops before its first
    // message wrote instead of one. Nothing once a message came.
    std::optional<QString> unframedStart() const;

private:
    mutable std::mutex m_lock;
    LSPFrameReader m_reader;
    Deliver m_deliver;
    Break m_break;
    bool m_broken = false;
    bool m_cutAny = false;
};
