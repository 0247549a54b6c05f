#pragma once

#include "lsp/json.h"
#include "lsp/lsp_frame_reader.h"

#include <QByteArray>

#include <functional>
#include <mutex>

// Sits between a server's output and its connection: takes every chunk as it
// is read, cuts out the complete bodies, parses each and delivers the values in
// arrival order. Fed on the transport's reading thread.
//
// A body that is not JSON is dropped alone (its length was known). A stream
// that cannot be framed breaks the cutter for good: everything after it is
// ignored, and waiting requests end by their time-outs or the process's end.
class FrameCutter {
public:
    // Called with the lock held, on the feeding thread: it must only hand the
    // value on, never block or feed again.
    using Deliver = std::function<void(JSON)>;

    explicit FrameCutter(Deliver deliver) : m_deliver(std::move(deliver)) {}

    void feed(const QByteArray& chunk);

    bool isBroken() const;

private:
    mutable std::mutex m_lock;
    LSPFrameReader m_reader;
    Deliver m_deliver;
    bool m_broken = false;
};
