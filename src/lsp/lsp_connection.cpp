#include "lsp/lsp_connection.h"

#include "lsp/frame_cutter.h"
#include "lsp/lsp_frame_reader.h"
#include "platform/background_work.h"
#include "platform/log.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

JSON notification(const QString& method, const JSON& params)
{
    return params.isNull() ? JSON::object({{u"jsonrpc"_s, u"2.0"_s}, {u"method"_s, method}})
                           : JSON::object({{u"jsonrpc"_s, u"2.0"_s}, {u"method"_s, method}, {u"params"_s, params}});
}

} // namespace

struct LSPConnection::Mailbox {
    std::mutex lock;
    QObject* target = nullptr;

    // Runs `job` on the target's thread, unless the target has gone by then
    // (posted jobs die with their object).
    template <typename Job> void post(Job job)
    {
        const std::lock_guard guard(lock);
        if (target)
            QMetaObject::invokeMethod(target, std::move(job), Qt::QueuedConnection);
    }
};

LSPConnection::LSPConnection(std::unique_ptr<LSPTransport> transport)
    : m_transport(std::move(transport)), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->target = this;
}

LSPConnection::~LSPConnection()
{
    {
        const std::lock_guard guard(m_mailbox->lock);
        m_mailbox->target = nullptr;
    }
    // The transport goes first, while the cutter it feeds still exists.
    m_transport.reset();
}

std::expected<void, QString> LSPConnection::start()
{
    m_cutter = std::make_shared<FrameCutter>(
        [mailbox = m_mailbox, this](JSON message) {
            mailbox->post([this, message = std::move(message)] { receive(message); });
        },
        [mailbox = m_mailbox, this](const LSPFrameReader::Failure& failure) {
            mailbox->post([this, reason = failure.message()] { broke(reason); });
        },
        [mailbox = m_mailbox, this](quint64 frame) { mailbox->post([this, frame] { watchFrame(frame); }); },
        [mailbox = m_mailbox, this](const UnreadableMessage& message) {
            mailbox->post([this, message] { unreadable(message); });
        });
    return m_transport->start([cutter = m_cutter](const QByteArray& chunk) { cutter->feed(chunk); },
                              [mailbox = m_mailbox, cutter = m_cutter, this](std::optional<QString> explanation) {
                                  mailbox->post([this, explanation, unframed = cutter->unframedStart()] {
                                      transportEnded(explanation, unframed);
                                  });
                              });
}

void LSPConnection::transportEnded(std::optional<QString> explanation, const std::optional<QString>& unframed)
{
    if (!explanation && !m_endExpected)
        explanation = exitedOnItsOwn.toString();
    // A server that wrote something else than a message and stopped says
    // most about itself in what it wrote.
    if (unframed)
        explanation = explanation.value_or(u"It stopped."_s) +
                      u" Its output began with \u201c%1\u201d, which isn't a message."_s.arg(*unframed);
    end(explanation);
}

LSPRequest LSPConnection::request(const QString& method, const JSON& params,
                                  std::optional<std::chrono::milliseconds> timeout, ReplyHandler done)
{
    if (m_hasEnded) {
        done(std::unexpected(Failure::ended()));
        return {};
    }
    const qint64 id = m_nextID++;
    const JSON message =
        params.isNull()
            ? JSON::object({{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"method"_s, method}})
            : JSON::object({{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"method"_s, method}, {u"params"_s, params}});
    // Recorded before it is sent, so no answer can come before its entry.
    Pending& pending = m_pending[id];
    pending.done = std::move(done);
    if (timeout) {
        pending.timer = startTimer(*timeout, Qt::PreciseTimer);
        m_timers.insert(pending.timer, id);
    }
    send(message);
    return LSPRequest([connection = QPointer(this), id] {
        if (connection)
            connection->cancel(id);
    });
}

void LSPConnection::notify(const QString& method, const JSON& params)
{
    if (m_hasEnded)
        return;
    send(notification(method, params));
}

void LSPConnection::notifyFromPool(const QString& method, std::function<JSON()> params)
{
    if (m_hasEnded)
        return;
    const quint64 place = ++m_lastPlace;
    m_held.append(Held{place, {}});
    runInBackground(
        this,
        [method, params = std::move(params)] {
            return LSPFrameReader::frame(notification(method, params()).encoded());
        },
        [this, place](QByteArray frame) { fill(place, std::move(frame)); });
}

void LSPConnection::end(const std::optional<QString>& reason)
{
    if (m_hasEnded)
        return;
    m_hasEnded = true;
    m_endReason = reason;
    const auto pending = std::exchange(m_pending, {});
    for (const auto& [timer, id] : m_timers.asKeyValueRange())
        killTimer(timer);
    m_timers.clear();
    for (const Pending& entry : pending)
        entry.done(std::unexpected(Failure::ended()));
    if (onEnd)
        onEnd(reason);
}

void LSPConnection::close()
{
    m_transport->stop();
    end(std::nullopt);
}

void LSPConnection::broke(const QString& reason)
{
    if (m_hasEnded)
        return;
    m_transport->stop();
    end(reason);
}

void LSPConnection::watchFrame(quint64 frame)
{
    if (m_hasEnded)
        return;
    // One frame waits at a time: the one watched before has been cut.
    m_frameAlarm = startAlarm(frameStallBound, [this, frame, cutter = m_cutter] {
        if (const std::optional<LSPFrameReader::Failure> stalled = cutter->breakStalled(frame))
            broke(stalled->message());
    });
}

std::unique_ptr<QObject> LSPConnection::singleShot(std::chrono::milliseconds bound, std::function<void()> fired)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    connect(timer.get(), &QTimer::timeout, timer.get(), std::move(fired));
    timer->start(bound);
    return timer;
}

void LSPConnection::timerEvent(QTimerEvent* event)
{
    const auto id = m_timers.find(event->timerId());
    if (id == m_timers.end())
        return;
    finish(*id, std::unexpected(Failure::timedOut()));
}

void LSPConnection::cancel(qint64 id)
{
    if (!m_pending.contains(id))
        return;
    notify(u"$/cancelRequest"_s, JSON::object({{u"id"_s, id}}));
    finish(id, std::unexpected(Failure::cancelled()));
}

void LSPConnection::finish(qint64 id, Reply reply)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    Pending pending = std::move(*found);
    m_pending.erase(found);
    if (pending.timer != 0) {
        killTimer(pending.timer);
        m_timers.remove(pending.timer);
    }
    pending.done(std::move(reply));
}

void LSPConnection::receive(const JSON& message)
{
    const JSON params = message.find(u"params"_s) ? *message.find(u"params"_s) : JSON();
    if (const QString* method = message.stringAt(u"method"_s)) {
        const JSON* id = message.find(u"id"_s);
        if (!id || id->isNull()) {
            if (onNotification)
                onNotification(*method, params);
            return;
        }
        std::optional<JSON> answer = onRequest ? onRequest(*method, params) : std::nullopt;
        // Answers go out even after the end; they are then lost quietly.
        send(JSON::object({{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, *id}, {u"result"_s, answer.value_or(JSON())}}));
        return;
    }
    const JSON* id = message.find(u"id"_s);
    if (!id) {
        qCDebug(lcLsp, "A message with neither method nor id");
        return;
    }
    const auto number = id->integer();
    if (!number)
        return;
    const JSON* error = message.find(u"error"_s);
    if (error && !error->isNull()) {
        const QString* words = error->stringAt(u"message"_s);
        finish(*number, std::unexpected(Failure::response(error->integerAt(u"code"_s).value_or(0),
                                                          words ? *words : u"The server refused."_s)));
        return;
    }
    const JSON* result = message.find(u"result"_s);
    finish(*number, result ? *result : JSON());
}

void LSPConnection::unreadable(const UnreadableMessage& message)
{
    if (!message.answers) {
        qCDebug(lcLsp, "A message that isn't JSON and answers no request: %s", qUtf8Printable(message.fault()));
        return;
    }
    finish(*message.answers, std::unexpected(Failure::unreadable(message.fault())));
}

void LSPConnection::send(const JSON& message)
{
    write(LSPFrameReader::frame(message.encoded()));
}

void LSPConnection::write(QByteArray frame)
{
    if (m_held.isEmpty())
        m_transport->send(frame);
    else
        m_held.append(Held{0, std::move(frame)});
}

void LSPConnection::fill(quint64 place, QByteArray frame)
{
    for (Held& held : m_held) {
        if (held.place == place)
            held = {0, std::move(frame)};
    }
    while (!m_held.isEmpty() && m_held.first().place == 0)
        m_transport->send(m_held.takeFirst().frame);
}
