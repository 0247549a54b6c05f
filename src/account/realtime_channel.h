#pragma once

#include "account/frame_decoder.h"
#include "account/phoenix_frame.h"
#include "account/supabase_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;
class SupabaseAuth;

// One channel on the hosted backend's realtime service, kept joined while it
// runs: each connection takes a bearer token, opens the socket, joins the
// channel with the owner's configuration, beats every 25 seconds and hands a
// renewed token to the service; a connection that ends is followed by
// another after a pause that grows from 1 second to 30 and never shrinks
// while the channel runs. The channel counts as joined only on the service's
// "ok" to its own join, matched by topic and reference: any other reply, a
// heartbeat's included, joins nothing. Messages on its topic other than the
// join's bookkeeping go to the owner, in the order they came, decoded on the
// pool and handed over a few milliseconds a turn. Use on the interface
// thread.
class RealtimeChannel : public QObject {
    Q_OBJECT

public:
    // The waits of the protocol; tests shorten them.
    struct Timing {
        std::chrono::milliseconds firstPause = std::chrono::seconds(1);
        std::chrono::milliseconds longestPause = std::chrono::seconds(30);
        std::chrono::milliseconds heartbeat = std::chrono::seconds(25);
    };
    // What a "phx_error" or "phx_close" on the channel does besides ending
    // the join: leave the socket open, or drop it and connect anew.
    enum class OnChannelError { stayOpen, reconnect };
    struct Setup {
        // The topic of the next connection, or why there can be none.
        std::function<std::expected<QString, SupabaseError>()> topic;
        // The join's "config" object.
        QJsonObject config;
        OnChannelError onChannelError = OnChannelError::stayOpen;
        // Log lines start with this word ("Realtime", "Relay").
        QString name;
        const QLoggingCategory& (*log)() = nullptr;
        // Members of incoming messages the owner never reads, as paths from
        // the message's top: checked but not built, so a flood of large
        // messages costs their reading only (the change feed's copies of the
        // changed rows, one message a row).
        QList<QList<QByteArray>> unread;
    };

    // The largest message taken in; a larger one ends the connection.
    static constexpr qint64 largestMessage = 4 * 1024 * 1024;
    // The bytes read from the socket in one turn of the event loop at most:
    // room for the largest message and its frame's head, which the socket
    // must hold whole to hand the message over.
    static constexpr qint64 readInOneGo = largestMessage + 14;
    // How long one turn of the event loop hands decoded messages over at
    // most; the rest wait, in order, for the next turns.
    static constexpr std::chrono::milliseconds readingSlice{4};

    RealtimeChannel(SupabaseAuth& auth, Setup setup, Timing timing, QObject* parent = nullptr);
    ~RealtimeChannel() override;

    // The socket address for a backend: its host and port, "ws" or "wss"
    // after its scheme, the service's path, "apikey" and "vsn".
    static QUrl socketAddress(const QUrl& base, const QByteArray& anonKey);

    // Starts connecting; does nothing while running.
    void start();
    // Drops the connection and the pending waits; a later start begins with
    // the first pause again.
    void stop();
    bool isRunning() const { return m_running; }
    bool isJoined() const { return m_joined; }
    // The topic of the current or last connection.
    const QString& topic() const { return m_topic; }
    const std::optional<QString>& lastToken() const { return m_lastToken; }
    // The reference of the last message sent; never reset.
    qint64 lastRef() const { return m_ref; }

    // Sends one message on the open socket, on the channel's topic unless
    // another is given; fails when no socket is open.
    std::expected<void, SupabaseError> send(const QString& event, const QJsonObject& payload,
                                            const std::optional<QString>& topic = std::nullopt);

Q_SIGNALS:
    void joinedChanged(bool joined);
    // A message on the channel's topic that the channel does not handle
    // itself: changes, broadcasts, presence.
    void arrived(const PhoenixFrame& frame);
    // A connection ended, or the channel stopped while one was open.
    void connectionEnded();
    // The channel waits `pause` before its next connection.
    void pausing(std::chrono::milliseconds pause);

private:
    void connectOnce();
    void opened();
    void readSome();
    void read(const PhoenixFrame& frame);
    void handleReply(const PhoenixFrame& frame);
    void pulse();
    // Closes the socket as abnormally ended; its end then reconnects.
    void abortSocket();
    void connectionFailed(const QString& why);
    void setJoined(bool joined);
    void dropSocket();

    SupabaseAuth& m_auth;
    Setup m_setup;
    Timing m_timing;
    bool m_running = false;
    // Bumped at every start, stop and connection, so answers that belong to
    // an older one are dropped.
    quint64 m_generation = 0;
    std::chrono::milliseconds m_pause{0};
    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_heartbeat;
    // The ref of the heartbeat sent last, until its reply comes.
    std::optional<QString> m_awaitedHeartbeat;
    QTimer m_reconnect;
    FrameDecoder m_decoder;
    // Decoded messages of the open connection not read yet, oldest first,
    // and the turn that reads on.
    QQueue<PhoenixFrame> m_unread;
    QTimer m_reading;
    QString m_topic;
    std::optional<QString> m_lastToken;
    std::optional<QString> m_joinRef;
    qint64 m_ref = 0;
    bool m_joined = false;
};
