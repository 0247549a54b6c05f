#pragma once

#include "lsp/json.h"
#include "lsp/lsp_failure.h"
#include "lsp/lsp_request.h"
#include "lsp/lsp_transport.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FrameCutter;
struct UnreadableMessage;

// JSON-RPC 2.0 with one language server over a transport: numbered requests
// (ids 1, 2, 3, ...) each with its own optional time-out, notifications, the
// server's own notifications and requests handed to the owner, and every
// waiting request failed with `ended` when the server goes away.
//
// Lives on the interface thread: messages are cut and parsed on the transport's
// thread and posted here one by one, in arrival order, as is the server's end.
class LSPConnection : public QObject {
public:
    using Failure = LSPFailure;
    using Reply = LSPResult<JSON>;
    using ReplyHandler = std::function<void(Reply)>;

    explicit LSPConnection(std::unique_ptr<LSPTransport> transport);
    ~LSPConnection() override;

    // Set by the owner before `start`.
    std::function<void(const QString& method, const JSON& params)> onNotification;
    // The answer to a server's request; nothing answers null. The connection
    // never answers with an error.
    std::function<std::optional<JSON>(const QString& method, const JSON& params)> onRequest;
    // Told once that the connection has ended: the transport's explanation,
    // "It exited on its own." for a server that ended cleanly unasked, or
    // nothing for an end the owner asked for.
    std::function<void(const std::optional<QString>& reason)> onEnd;

    // What a server that ends with status 0 without being asked to is told
    // to have done: the client did not want it gone, so it has stopped
    // unexpectedly as surely as after a crash.
    static constexpr QStringView exitedOnItsOwn = u"It exited on its own.";

    // A message whose body has not all come `frameStallBound` after its header
    // breaks the server's framing: its declared length is more than the
    // server wrote, and every later message would be read into it. Nothing of
    // the protocol takes that long to go through a pipe.
    static constexpr std::chrono::milliseconds frameStallBound{5000};
    // Calls `fired` once after `bound` unless the returned object has gone by
    // then; a single-shot timer unless replaced before `start`.
    using Alarm = std::function<std::unique_ptr<QObject>(std::chrono::milliseconds bound, std::function<void()> fired)>;
    Alarm startAlarm = &LSPConnection::singleShot;
    static std::unique_ptr<QObject> singleShot(std::chrono::milliseconds bound, std::function<void()> fired);

    // Starts the transport; fails with the system's words when the server
    // cannot be launched.
    std::expected<void, QString> start();

    // Sends a request; `done` is called exactly once with the result (null when
    // the answer has none) or a failure. A null `params` sends no "params".
    // After the end, `done` is called at once with `ended` and no id is used.
    // A time-out fails the request without telling the server; cancelling
    // through the handle sends one "$/cancelRequest" while it waits.
    LSPRequest request(const QString& method, const JSON& params, std::optional<std::chrono::milliseconds> timeout,
                       ReplyHandler done);
    // Sends a notification; dropped after the end.
    void notify(const QString& method, const JSON& params);
    // The same for a notification too large to write out between two
    // keystrokes, such as a whole text: its params are made and written out
    // on the thread pool, so `params` must touch only what it holds. What is
    // sent after it waits behind it, so the server sees everything in order.
    void notifyFromPool(const QString& method, std::function<JSON()> params);
    // Ends the connection: fails what waits with `ended` and tells `onEnd`. A
    // second call does nothing. The owner stops the transport first.
    void end(const std::optional<QString>& reason);
    // The owner's own end: stops the transport, then ends with no reason.
    void close();
    // The owner has asked the server to end (the protocol's exit): a clean
    // end of its process from now on is the one asked for, not a failure.
    void expectEnd() { m_endExpected = true; }

    bool hasEnded() const { return m_hasEnded; }
    // Why it ended, as told to `onEnd`; known to the requests failed by the
    // end, which fail before `onEnd` hears it.
    const std::optional<QString>& endReason() const { return m_endReason; }
    LSPTransport& transport() { return *m_transport; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Pending {
        ReplyHandler done;
        int timer = 0;
    };

    void receive(const JSON& message);
    // A body that is not JSON: the request it answers, if one can be told,
    // fails with `unreadable` now rather than by its time-out.
    void unreadable(const UnreadableMessage& message);
    // The transport's end, with what the server wrote before it when that
    // was no message at all.
    void transportEnded(std::optional<QString> explanation, const std::optional<QString>& unframed);
    // Nothing more can be read from this server, so it is stopped and what
    // waits fails now rather than by its time-out.
    void broke(const QString& reason);
    void watchFrame(quint64 frame);
    void cancel(qint64 id);
    // Takes the request out of the table and calls its handler; nothing when
    // it is not waiting any more.
    void finish(qint64 id, Reply reply);
    void send(const JSON& message);
    void write(QByteArray frame);
    // Fills the place of a frame made on the pool and writes out what no
    // longer waits.
    void fill(quint64 place, QByteArray frame);

    std::unique_ptr<LSPTransport> m_transport;
    std::shared_ptr<FrameCutter> m_cutter;
    // Watches the frame that waits for the rest of its body.
    std::unique_ptr<QObject> m_frameAlarm;
    // Lets the transport's thread post to this object only while it exists.
    struct Mailbox;
    std::shared_ptr<Mailbox> m_mailbox;
    qint64 m_nextID = 1;
    QHash<qint64, Pending> m_pending;
    QHash<int, qint64> m_timers;
    bool m_hasEnded = false;
    bool m_endExpected = false;
    std::optional<QString> m_endReason;
    // Frames held back behind one still being made on the pool, in order;
    // the place of a frame being made is its number, a frame ready to go 0.
    struct Held {
        quint64 place = 0;
        QByteArray frame;
    };
    QList<Held> m_held;
    quint64 m_lastPlace = 0;
};
