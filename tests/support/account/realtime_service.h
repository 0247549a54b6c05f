#pragma once

#include "account/phoenix_frame.h"
#include "support/account/realtime_wire.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The stand-in backend's realtime service: the socket "realtime/v1/websocket"
// speaking the channel protocol with the serializer "1.0.0" or "2.0.0" the
// client's "vsn" names (see RealtimeWire). Clients
// join channels with their configuration, get row changes of the tables they
// subscribed to (inserts and updates of their own rows only, as row security
// decides, and only those that match a subscription's row filter
// "column=op.value"; every user's deletions, by key, to every subscriber,
// whatever the filter), broadcast to
// the other clients of a channel and see its presence. A private channel
// needs a valid access token whose user the account's policies let read
// it. Tests push raw frames and drop connections to play a service
// that misbehaves. Use on the test's thread.
class RealtimeService : public QObject {
    Q_OBJECT

public:
    // The claims of a valid access token, or why it is not one.
    using TokenCheck = std::function<std::expected<QJsonObject, QString>(const QByteArray& token)>;
    // Whether a user may hear a private channel, by its topic without
    // "realtime:".
    using ChannelCheck = std::function<bool(const QString& userID, const QString& topic)>;

    RealtimeService(QByteArray anonKey, TokenCheck check, ChannelCheck mayRead, QObject* parent = nullptr);
    ~RealtimeService() override;

    // Serves a connection whose first request is the socket's upgrade.
    void take(QTcpSocket* socket);
    // One row change as the database announced it: "schema", "table",
    // "type", "record", "old_record", "columns", "commit_timestamp" and the
    // owner's "user_id".
    void announce(const QJsonObject& change);

    // While held, joins are taken but not answered; releasing answers them.
    void holdJoins(bool held);
    // While off, heartbeats are taken but never answered, as by a route
    // that died without closing.
    void answerHeartbeats(bool answered) { m_answerHeartbeats = answered; }
    // Sends `text` as it is to every client joined to `topic`.
    void sendRaw(const QString& topic, const QByteArray& text);
    // Closes every connection, as a restart of the service does.
    void dropAll();

    bool hasClients() const { return !m_clients.isEmpty(); }
    // Clients joined to `topic` now.
    int joined(const QString& topic) const;
    // Connections opened since the start, and heartbeats answered.
    int connectionsOpened() const { return m_opened; }
    int heartbeatsAnswered() const { return m_heartbeats; }
    // The messages every client sent, in order of arrival.
    const QList<PhoenixFrame>& received() const { return m_received; }

private:
    // A subscription's row filter: the column, the operator ("eq", "neq",
    // "lt", "lte", "gt", "gte", "in") and its values.
    struct RowFilter {
        QString text;
        QString column;
        QString op;
        QStringList values;

        static std::optional<RowFilter> parse(const QString& text);
        bool matches(const QJsonObject& record) const;
    };
    struct Subscription {
        qint64 id = 0;
        QString event;
        QString schema;
        QString table;
        std::optional<RowFilter> filter;
    };
    struct Join {
        QString joinRef;
        QString userID;
        // Joined as private: whoever holds it must be let read it.
        bool isPrivate = false;
        bool self = false;
        bool ack = false;
        bool presence = false;
        QString presenceKey;
        QList<Subscription> changes;
        // This client's presence on the channel, as last tracked.
        std::optional<QJsonObject> meta;
    };
    struct Client {
        QWebSocket* socket = nullptr;
        RealtimeWire wire{RealtimeWire::Version::v1};
        QHash<QString, Join> joins;
    };

    void arrived(Client& client, const std::optional<PhoenixFrame>& frame);
    void join(Client& client, const PhoenixFrame& frame);
    void answerJoin(Client& client, const PhoenixFrame& frame);
    void broadcast(Client& client, Join& channel, const PhoenixFrame& frame);
    void presence(Client& client, Join& channel, const PhoenixFrame& frame);
    void leave(Client& client, const QString& topic);
    void renewToken(Client& client, const PhoenixFrame& frame);
    // Sends the diff of one client's presence on a topic to its channel.
    void presenceDiff(const QString& topic, const QString& key, const std::optional<QJsonObject>& joined,
                      const std::optional<QJsonObject>& left);
    void send(Client& client, const PhoenixFrame& frame);
    void reply(Client& client, const PhoenixFrame& to, const QString& status, const QJsonObject& response);
    void closed(QWebSocket* socket);
    Client* clientOf(QWebSocket* socket);

    QByteArray m_anonKey;
    TokenCheck m_check;
    ChannelCheck m_mayRead;
    std::unique_ptr<QWebSocketServer> m_server;
    QList<std::shared_ptr<Client>> m_clients;
    bool m_holdJoins = false;
    bool m_answerHeartbeats = true;
    QList<std::pair<QWebSocket*, PhoenixFrame>> m_heldJoins;
    qint64 m_nextID = 1000;
    int m_opened = 0;
    int m_heartbeats = 0;
    QList<PhoenixFrame> m_received;
};
