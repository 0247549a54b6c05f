#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// The byte channel to one language server. The connection speaks through it
// without knowing what is at the other end; ProcessTransport runs a program.
//
// Calling order: start once, send any number of times, stop once.
class LSPTransport {
public:
    // A chunk of the server's output (never empty), on a background thread,
    // one call after another in order.
    using DataHandler = std::function<void(const QByteArray& chunk)>;
    // The server has ended, on a background thread, once: no text for a clean
    // end, else one line that explains it.
    using EndHandler = std::function<void(std::optional<QString> explanation)>;

    virtual ~LSPTransport() = default;

    // Fails with the system's description when the server cannot be started;
    // then neither handler is ever called.
    virtual std::expected<void, QString> start(DataHandler onData, EndHandler onEnd) = 0;
    // Returns at once; the bytes are written after everything sent before
    // them, from any thread. A write to a server that has gone is lost quietly:
    // its end comes through the end handler.
    virtual void send(const QByteArray& bytes) = 0;
    // Returns at once: closes the server's input after the writes queued so far
    // and asks the server to end. The end handler follows.
    virtual void stop() = 0;
};
