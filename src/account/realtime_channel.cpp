/*
 * Keeps a web socket connected and joined by running one connection after another. connectOnce
 * gets a token and opens the socket, and opened sends the join; incoming text passes through the
 * decoder into m_unread, from which readSome feeds read in slices. Failures meet in
 * connectionFailed, which clears the connection's state and arms the next attempt. Token answers
 * arrive late, so their callbacks compare m_generation with the number they started under and drop
 * out when it has moved on. start must come first, since connectOnce does nothing while m_running
 * is false.
 */
#include "account/realtime_channel.h"

#include "account/supabase_auth.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace {

SupabaseError connectionLost(const QString& detail)
{
    return SupabaseError{.kind = SupabaseError::Kind::transport,
                         .transport = TransportError{TransportError::Kind::offline, detail}};
}

QString printable(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isString())
        return value.toString();
    if (value.isUndefined())
        return u"(no message)"_s;
    // A bare number, boolean or null is wrapped in an array to be written as a JSON document, and
    // the brackets are cut off again: 5 becomes [5], then 5.
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

// m_decoder takes its paths from m_setup because the setup argument has been moved from by then;
// this relies on m_setup being declared before m_decoder.
RealtimeChannel::RealtimeChannel(SupabaseAuth& auth, Setup setup, Timing timing, QObject* parent)
    : QObject(parent), m_auth(auth), m_setup(std::move(setup)), m_timing(timing), m_decoder(m_setup.unread)
{
    m_heartbeat.setSingleShot(true);
    // Qt's default coarse timers may be off by about 5 percent, more than a second on a 25 second
    // beat.
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeChannel::pulse);
    m_reconnect.setSingleShot(true);
    m_reconnect.setTimerType(Qt::PreciseTimer);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeChannel::connectOnce);
    m_reading.setSingleShot(true);
    // A zero interval fires on a later turn of the event loop, so frames are queued first and read
    // outside the decoder's signal.
    m_reading.setInterval(0);
    connect(&m_reading, &QTimer::timeout, this, &RealtimeChannel::readSome);
    connect(&m_decoder, &FrameDecoder::decoded, this, [this](const QList<PhoenixFrame>& frames) {
        m_unread.append(frames);
        m_reading.start();
    });
}

RealtimeChannel::~RealtimeChannel()
{
    m_running = false;
    dropSocket();
}

QUrl RealtimeChannel::socketAddress(const QUrl& base, const QByteArray& anonKey)
{
    QUrl address;
    // The hosted backend is https and its socket wss; the tests' stand-in on
    // this machine speaks plain http and so plain ws.
    address.setScheme(base.scheme() == u"http"_s ? u"ws"_s : u"wss"_s);
    address.setHost(base.host());
    // port() is -1 when the base names none, and setPort(-1) leaves the port out, so the scheme's
    // default applies.
    address.setPort(base.port());
    address.setPath(u"/realtime/v1/websocket"_s);
    QUrlQuery query;
    query.addQueryItem(u"apikey"_s, QString::fromLatin1(anonKey));
    query.addQueryItem(u"vsn"_s, u"1.0.0"_s);
    address.setQuery(query);
    return address;
}

void RealtimeChannel::start()
{
    if (m_running)
        return;
    m_running = true;
    m_pause = m_timing.firstPause;
    connectOnce();
}

void RealtimeChannel::stop()
{
    m_running = false;
    // A token answer still on its way now belongs to an older number and is dropped, so it cannot
    // open a socket after the stop.
    ++m_generation;
    m_reconnect.stop();
    // Noted before dropSocket empties m_socket; a stop during a pause or a token wait emits no
    // connectionEnded.
    const bool hadSocket = m_socket != nullptr;
    dropSocket();
    setJoined(false);
    if (hadSocket)
        Q_EMIT connectionEnded();
}

void RealtimeChannel::connectOnce()
{
    if (!m_running)
        return;
    const quint64 generation = ++m_generation;
    m_auth.bearerToken(this, [this, generation](std::expected<QString, SupabaseError> token) {
        if (generation != m_generation)
            return;
        if (!token) {
            connectionFailed(token.error().errorDescription());
            return;
        }
        m_lastToken = *token;
        // The topic is asked for anew at each connection, so it may differ from the last; having
        // none counts as a failed connection and is tried again after the pause.
        const auto topic = m_setup.topic();
        if (!topic) {
            connectionFailed(topic.error().errorDescription());
            return;
        }
        m_topic = *topic;
        const BackendConfig& config = m_auth.config();
        if (!config.baseURL) {
            connectionFailed(SupabaseError::of(SupabaseError::Kind::notConfigured).errorDescription());
            return;
        }
        m_socket = std::make_unique<QWebSocket>();
        m_socket->setMaxAllowedIncomingFrameSize(largestMessage);
        m_socket->setMaxAllowedIncomingMessageSize(largestMessage);
        // The socket hands over every whole message it holds in one go: a
        // flood of them (every row a push just wrote, each told back) must
        // reach this thread a bounded piece at a time.
        m_socket->setReadBufferSize(readInOneGo);
        QWebSocket* socket = m_socket.get();
        connect(socket, &QWebSocket::connected, this, &RealtimeChannel::opened);
        connect(socket, &QWebSocket::textMessageReceived, &m_decoder, &FrameDecoder::decode);
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            connectionFailed(socket->closeReason().isEmpty() ? socket->errorString() : socket->closeReason());
        });
        socket->open(socketAddress(*config.baseURL, config.anonKey));
    });
}

void RealtimeChannel::opened()
{
    // send raises m_ref before using it, so the join goes out as m_ref + 1: with m_ref at 7 it is
    // "8". The count runs on across connections, so a reply to an earlier join cannot match.
    m_joinRef = QString::number(m_ref + 1);
    const QJsonObject join{{u"config"_s, m_setup.config}, {u"access_token"_s, m_lastToken.value_or(QString())}};
    if (const auto sent = send(u"phx_join"_s, join); !sent) {
        connectionFailed(sent.error().errorDescription());
        return;
    }
    m_heartbeat.start(m_timing.heartbeat);
}

std::expected<void, SupabaseError> RealtimeChannel::send(const QString& event, const QJsonObject& payload,
                                                         const std::optional<QString>& topic)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return std::unexpected(connectionLost(u"The realtime connection is not open."_s));
    ++m_ref;
    const PhoenixFrame frame{.topic = topic.value_or(m_topic), .event = event, .payload = payload,
                             .ref = QString::number(m_ref), .joinRef = std::nullopt};
    const QByteArray text = frame.encode();
    // text is UTF-8, so its size is in bytes like the count sendTextMessage returns; the length of
    // the QString would be too small for text beyond ASCII.
    if (m_socket->sendTextMessage(QString::fromUtf8(text)) < text.size())
        return std::unexpected(connectionLost(m_socket->errorString()));
    return {};
}

void RealtimeChannel::readSome()
{
    // A flood of messages (every row a push just wrote, each told back) is
    // handed over a slice of time at a time, so the thread turns between
    // slices.
    QElapsedTimer spent;
    spent.start();
    // read may drop the connection, which empties m_unread, so the queue is checked again before
    // each frame. dequeue hands the frame out by value, so it outlives that clearing.
    while (!m_unread.isEmpty() && spent.elapsed() < readingSlice.count())
        read(m_unread.dequeue());
    if (!m_unread.isEmpty())
        m_reading.start();
}

void RealtimeChannel::read(const PhoenixFrame& frame)
{
    // A frame without a topic passes and counts as the channel's own; one for another topic is
    // dropped, except the heartbeat's, whose replies are needed below.
    if (frame.topic && *frame.topic != m_topic && *frame.topic != PhoenixFrame::heartbeatTopic)
        return;
    const bool onChannel = !frame.topic || *frame.topic == m_topic;
    const QString& event = frame.event;
    if (event == u"phx_reply") {
        handleReply(frame);
    } else if (event == u"system") {
        const QJsonValue status = frame.payload.value(u"status"_s);
        if (status.isString() && status.toString() != u"ok"_s)
            qCCritical(m_setup.log, "%s: %s", qPrintable(m_setup.name),
                       qPrintable(printable(frame.payload.value(u"message"_s))));
    } else if (event == u"phx_error" || event == u"phx_close") {
        if (!onChannel)
            return;
        setJoined(false);
        if (m_setup.onChannelError == OnChannelError::reconnect)
            abortSocket();
    } else if (onChannel) {
        Q_EMIT arrived(frame);
    }
}

void RealtimeChannel::handleReply(const PhoenixFrame& frame)
{
    if (frame.topic == PhoenixFrame::heartbeatTopic && m_awaitedHeartbeat && frame.ref == m_awaitedHeartbeat) {
        m_awaitedHeartbeat.reset();
        return;
    }
    // Only the answer to this connection's own join says whether the channel
    // is joined; a heartbeat's "ok" on "phoenix" must never count as one.
    if (frame.topic != m_topic || !m_joinRef || frame.ref != m_joinRef)
        return;
    const QJsonValue status = frame.payload.value(u"status"_s);
    if (status.isString() && status.toString() == u"ok"_s) {
        if (!m_joined)
            qCInfo(m_setup.log, "%s joined", qPrintable(m_setup.name));
        setJoined(true);
        return;
    }
    qCCritical(m_setup.log, "%s join refused: %s", qPrintable(m_setup.name), qPrintable(printable(frame.payload)));
}

void RealtimeChannel::pulse()
{
    // A connection that let a whole beat pass without answering the last
    // heartbeat is dead, though no error has reached this end (a sleep, a
    // dropped route): it is opened afresh.
    if (m_awaitedHeartbeat) {
        if (m_socket)
            connectionFailed(u"The server did not answer the heartbeat."_s);
        return;
    }
    if (const auto sent = send(u"heartbeat"_s, {}, PhoenixFrame::heartbeatTopic.toString()); !sent) {
        abortSocket();
        return;
    }
    // Kept straight after the send, because a renewed token sent below takes the next number. With
    // a 25 second beat, a heartbeat sent at 25 seconds and still unanswered at about 50 ends the
    // connection.
    m_awaitedHeartbeat = QString::number(m_ref);
    const quint64 generation = m_generation;
    m_auth.bearerToken(this, [this, generation](std::expected<QString, SupabaseError> token) {
        if (generation != m_generation || !m_socket)
            return;
        if (!token) {
            abortSocket();
            return;
        }
        if (m_lastToken != *token) {
            m_lastToken = *token;
            if (const auto sent = send(u"access_token"_s, {{u"access_token"_s, *token}}); !sent) {
                abortSocket();
                return;
            }
        }
        m_heartbeat.start(m_timing.heartbeat);
    });
}

void RealtimeChannel::abortSocket()
{
    if (m_socket)
        connectionFailed(u"The connection was closed abnormally."_s);
}

void RealtimeChannel::connectionFailed(const QString& why)
{
    qCInfo(m_setup.log, "%s dropped: %s", qPrintable(m_setup.name), qPrintable(why));
    ++m_generation;
    dropSocket();
    setJoined(false);
    Q_EMIT connectionEnded();
    // A listener may have called stop from one of the signals above, so m_running is read after
    // them.
    if (!m_running)
        return;
    const std::chrono::milliseconds pause = m_pause;
    // With the default timing the pauses run 1, 2, 4, 8, 16 and then 30 seconds, as 32 is capped;
    // a successful join does not set them back.
    m_pause = std::min(m_pause * 2, m_timing.longestPause);
    Q_EMIT pausing(pause);
    m_reconnect.start(pause);
}

void RealtimeChannel::setJoined(bool joined)
{
    if (m_joined == joined)
        return;
    m_joined = joined;
    Q_EMIT joinedChanged(joined);
}

void RealtimeChannel::dropSocket()
{
    m_heartbeat.stop();
    m_reading.stop();
    m_decoder.drop();
    m_unread.clear();
    m_joinRef.reset();
    m_awaitedHeartbeat.reset();
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket.release();
    // Cut off before closing, so that the disconnected signal does not run connectionFailed a
    // second time. The deletion is deferred because this can run inside one of the socket's own
    // signals.
    socket->disconnect(this);
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    socket->deleteLater();
}

#include "moc_realtime_channel.cpp"
