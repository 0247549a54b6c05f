#pragma once

#include "lsp/json.h"
#include "lsp/lsp_frame_reader.h"
#include "lsp/unreadable_message.h"

#include <QByteArray>

#include <functional>
#include <mutex>
#include <optional>

// Sits between a server's output and its connection: takes every chunk as it
// is read, cuts out the complete bodies, parses each and delivers the values in
// arrival order. Fed on the transport's reading thread.
//
// A body that is not JSON is dropped alone (its length was known), and told
// of with what can be read of it: an answer that came broken is not waited
// for as if it had never come. A stream
// that cannot be framed breaks the cutter for good: it says why once, and
// everything after it is ignored. A frame whose header has come and whose
// body has not all come is told of once, by its number, so that its owner can
// give up on a body that stalls (a declared length larger than what follows).
class FrameCutter {
public:
    // Both are called with the lock held, on the feeding thread: they must only
    // hand the value on, never block or feed again.
    using Deliver = std::function<void(JSON)>;
    using Break = std::function<void(const LSPFrameReader::Failure&)>;
    // Frames are numbered from 0 in arrival order.
    using Waiting = std::function<void(quint64 frame)>;
    using Unreadable = std::function<void(const UnreadableMessage&)>;

    FrameCutter(Deliver deliver, Break broke, Waiting waiting = {}, Unreadable unreadable = {})
        : m_deliver(std::move(deliver)), m_break(std::move(broke)), m_waiting(std::move(waiting)),
          m_unreadable(std::move(unreadable))
    {}

    void feed(const QByteArray& chunk);

    // Breaks the cutter when frame `frame` still waits for the rest of its
    // body, and says why; nothing when that frame has been cut since. Any
    // thread; `Break` is not called for it.
    std::optional<LSPFrameReader::Failure> breakStalled(quint64 frame);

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
    Waiting m_waiting;
    Unreadable m_unreadable;
    bool m_broken = false;
    quint64 m_cut = 0;
    // The frame last told of as waiting.
    std::optional<quint64> m_toldWaiting;
};
