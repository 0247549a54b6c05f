#include "support/account/realtime_service.h"

#include <QJsonArray>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 largestIncoming = 4 * 1024 * 1024;

QJsonObject metasOf(const QString& key, const std::optional<QJsonObject>& meta)
{
    if (!meta)
        return {};
    return {{key, QJsonObject{{u"metas"_s, QJsonArray{*meta}}}}};
}

} // namespace

RealtimeService::RealtimeService(QByteArray anonKey, TokenCheck check, ChannelCheck mayRead, QObject* parent)
    : QObject(parent), m_anonKey(std::move(anonKey)), m_check(std::move(check)), m_mayRead(std::move(mayRead)),
      m_server(std::make_unique<QWebSocketServer>(u"realtime"_s, QWebSocketServer::NonSecureMode))
{
    connect(m_server.get(), &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            socket->setMaxAllowedIncomingFrameSize(largestIncoming);
            socket->setMaxAllowedIncomingMessageSize(largestIncoming);
            const QUrlQuery query(socket->requestUrl());
            const std::optional<RealtimeWire::Version> version = RealtimeWire::fromName(query.queryItemValue(u"vsn"_s));
            if (query.queryItemValue(u"apikey"_s).toLatin1() != m_anonKey || !version) {
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                              version ? u"Invalid API key"_s : u"Unsupported serializer"_s);
                socket->deleteLater();
                continue;
            }
            ++m_opened;
            auto client = std::make_shared<Client>();
            client->socket = socket;
            client->wire = RealtimeWire(*version);
            m_clients.append(client);
            connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
                if (Client* sender = clientOf(socket))
                    arrived(*sender, sender->wire.decodeText(text));
            });
            connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& bytes) {
                if (Client* sender = clientOf(socket))
                    arrived(*sender, sender->wire.decodeBinary(bytes));
            });
            connect(socket, &QWebSocket::disconnected, this, [this, socket] { closed(socket); });
        }
    });
}

RealtimeService::~RealtimeService()
{
    for (const auto& client : std::as_const(m_clients))
        client->socket->disconnect(this);
}

void RealtimeService::take(QTcpSocket* socket)
{
    m_server->handleConnection(socket);
}

RealtimeService::Client* RealtimeService::clientOf(QWebSocket* socket)
{
    for (const auto& client : std::as_const(m_clients))
        if (client->socket == socket)
            return client.get();
    return nullptr;
}

void RealtimeService::arrived(Client& client, const std::optional<PhoenixFrame>& frame)
{
    if (!frame)
        return;
    m_received.append(*frame);
    const QString topic = frame->topic.value_or(QString());
    if (topic == PhoenixFrame::heartbeatTopic && frame->event == u"heartbeat"_s) {
        if (!m_answerHeartbeats)
            return;
        ++m_heartbeats;
        reply(client, *frame, u"ok"_s, {});
        return;
    }
    if (frame->event == u"phx_join"_s) {
        join(client, *frame);
        return;
    }
    const auto channel = client.joins.find(topic);
    if (channel == client.joins.end()) {
        reply(client, *frame, u"error"_s, {{u"reason"_s, u"unmatched topic"_s}});
        return;
    }
    if (frame->event == u"broadcast"_s)
        broadcast(client, *channel, *frame);
    else if (frame->event == u"presence"_s)
        presence(client, *channel, *frame);
    else if (frame->event == u"access_token"_s)
        renewToken(client, *frame);
    else if (frame->event == u"phx_leave"_s) {
        reply(client, *frame, u"ok"_s, {});
        leave(client, topic);
    }
}

void RealtimeService::join(Client& client, const PhoenixFrame& frame)
{
    if (m_holdJoins) {
        m_heldJoins.append({client.socket, frame});
        return;
    }
    answerJoin(client, frame);
}

void RealtimeService::holdJoins(bool held)
{
    m_holdJoins = held;
    if (held)
        return;
    const auto waiting = std::exchange(m_heldJoins, {});
    for (const auto& [socket, frame] : waiting)
        if (Client* client = clientOf(socket))
            answerJoin(*client, frame);
}

void RealtimeService::answerJoin(Client& client, const PhoenixFrame& frame)
{
    const QString topic = frame.topic.value_or(QString());
    const auto refuse = [&](const QString& reason) { reply(client, frame, u"error"_s, {{u"reason"_s, reason}}); };
    if (!topic.startsWith(u"realtime:"_s))
        return refuse(u"unmatched topic"_s);
    const QJsonObject config = frame.payload.value(u"config"_s).toObject();
    std::optional<QJsonObject> claims;
    if (const QJsonValue token = frame.payload.value(u"access_token"_s); token.isString()) {
        const auto checked = m_check(token.toString().toUtf8());
        if (!checked)
            return refuse(checked.error());
        claims = *checked;
    }
    const QString userID = claims ? claims->value(u"sub"_s).toString().toLower() : QString();
    const bool isPrivate = config.value(u"private"_s).toBool();
    if (isPrivate && (!claims || !m_mayRead(userID, topic.mid(9))))
        return refuse(u"Unauthorized: You do not have permissions to read from this Channel topic: "_s + topic);
    if (client.joins.contains(topic))
        leave(client, topic);

    Join channel;
    channel.joinRef = frame.joinRef.value_or(QString());
    channel.userID = userID;
    channel.isPrivate = isPrivate;
    const QJsonObject broadcastConfig = config.value(u"broadcast"_s).toObject();
    channel.self = broadcastConfig.value(u"self"_s).toBool();
    channel.ack = broadcastConfig.value(u"ack"_s).toBool();
    const QJsonValue presenceConfig = config.value(u"presence"_s);
    channel.presence = presenceConfig.isObject() && presenceConfig[u"enabled"_s].toBool(true);
    channel.presenceKey = presenceConfig[u"key"_s].toString();
    if (channel.presenceKey.isEmpty())
        channel.presenceKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonArray accepted;
    for (const QJsonValue& wanted : config.value(u"postgres_changes"_s).toArray()) {
        std::optional<RowFilter> filter;
        if (const QJsonValue text = wanted[u"filter"_s]; text.isString() && !text.toString().isEmpty()) {
            filter = RowFilter::parse(text.toString());
            if (!filter)
                return refuse(u"Unable to subscribe to changes with given parameters. An exception happened so please "
                              "check your connect parameters: [event: %1, schema: %2, table: %3, filters: %4]"_s
                                  .arg(wanted[u"event"_s].toString(), wanted[u"schema"_s].toString(),
                                       wanted[u"table"_s].toString(), text.toString()));
        }
        const Subscription subscription{m_nextID++, wanted[u"event"_s].toString(), wanted[u"schema"_s].toString(),
                                        wanted[u"table"_s].toString(u"*"_s), filter};
        channel.changes.append(subscription);
        QJsonObject entry{{u"id"_s, subscription.id},
                          {u"event"_s, subscription.event},
                          {u"schema"_s, subscription.schema},
                          {u"table"_s, subscription.table}};
        if (filter)
            entry.insert(u"filter"_s, filter->text);
        accepted.append(entry);
    }
    const bool wantsPresence = channel.presence;
    const bool wantsChanges = !channel.changes.isEmpty();
    client.joins.insert(topic, channel);
    reply(client, frame, u"ok"_s, {{u"postgres_changes"_s, accepted}});
    const std::optional<QString> joinRef = frame.joinRef;
    if (wantsChanges)
        send(client, {.topic = topic, .event = u"system"_s,
                      .payload = {{u"channel"_s, topic.mid(9)}, {u"extension"_s, u"postgres_changes"_s},
                                  {u"message"_s, u"Subscribed to PostgreSQL"_s}, {u"status"_s, u"ok"_s}},
                      .ref = std::nullopt, .joinRef = joinRef});
    if (wantsPresence) {
        QJsonObject state;
        for (const auto& other : std::as_const(m_clients)) {
            const auto there = other->joins.constFind(topic);
            if (there == other->joins.cend() || !there->meta)
                continue;
            QJsonArray metas = state.value(there->presenceKey)[u"metas"_s].toArray();
            metas.append(*there->meta);
            state.insert(there->presenceKey, QJsonObject{{u"metas"_s, metas}});
        }
        send(client, {.topic = topic, .event = u"presence_state"_s, .payload = state, .ref = std::nullopt,
                      .joinRef = joinRef});
    }
}

void RealtimeService::broadcast(Client& client, Join& channel, const PhoenixFrame& frame)
{
    const QString topic = *frame.topic;
    if (channel.ack)
        reply(client, frame, u"ok"_s, {});
    for (const auto& other : std::as_const(m_clients)) {
        if (other.get() == &client && !channel.self)
            continue;
        const auto there = other->joins.constFind(topic);
        if (there == other->joins.cend())
            continue;
        send(*other, {.topic = topic, .event = u"broadcast"_s, .payload = frame.payload, .ref = std::nullopt,
                      .joinRef = there->joinRef.isEmpty() ? std::nullopt : std::optional(there->joinRef)});
    }
}

void RealtimeService::presence(Client& client, Join& channel, const PhoenixFrame& frame)
{
    const QString what = frame.payload.value(u"event"_s).toString();
    const std::optional<QJsonObject> left = channel.meta;
    if (what == u"track"_s) {
        QJsonObject meta = frame.payload.value(u"payload"_s).toObject();
        meta.insert(u"phx_ref"_s, QString::number(m_nextID++));
        channel.meta = meta;
    } else if (what == u"untrack"_s) {
        channel.meta.reset();
    } else {
        reply(client, frame, u"error"_s, {{u"reason"_s, u"unknown presence event"_s}});
        return;
    }
    reply(client, frame, u"ok"_s, {});
    presenceDiff(*frame.topic, channel.presenceKey, channel.meta, left);
}

void RealtimeService::presenceDiff(const QString& topic, const QString& key, const std::optional<QJsonObject>& joined,
                                   const std::optional<QJsonObject>& left)
{
    const QJsonObject diff{{u"joins"_s, metasOf(key, joined)}, {u"leaves"_s, metasOf(key, left)}};
    for (const auto& other : std::as_const(m_clients)) {
        const auto there = other->joins.constFind(topic);
        if (there == other->joins.cend() || !there->presence)
            continue;
        send(*other, {.topic = topic, .event = u"presence_diff"_s, .payload = diff, .ref = std::nullopt,
                      .joinRef = there->joinRef.isEmpty() ? std::nullopt : std::optional(there->joinRef)});
    }
}

void RealtimeService::renewToken(Client& client, const PhoenixFrame& frame)
{
    const QString topic = *frame.topic;
    const auto checked = m_check(frame.payload.value(u"access_token"_s).toString().toUtf8());
    const QString userID = checked ? checked->value(u"sub"_s).toString().toLower() : QString();
    // A token given after the join decides whose rows the channel hears from
    // then on, as one given with the join does.
    if (checked && (!client.joins[topic].isPrivate || m_mayRead(userID, topic.mid(9)))) {
        client.joins[topic].userID = userID;
        return;
    }
    send(client, {.topic = topic, .event = u"system"_s,
                  .payload = {{u"channel"_s, topic.mid(9)}, {u"extension"_s, u"system"_s},
                              {u"message"_s, checked ? u"Unauthorized"_s : checked.error()},
                              {u"status"_s, u"error"_s}},
                  .ref = std::nullopt, .joinRef = std::nullopt});
    send(client, {.topic = topic, .event = u"phx_close"_s, .payload = {}, .ref = std::nullopt,
                  .joinRef = std::nullopt});
    leave(client, topic);
}

void RealtimeService::leave(Client& client, const QString& topic)
{
    const auto channel = client.joins.find(topic);
    if (channel == client.joins.end())
        return;
    const QString key = channel->presenceKey;
    const std::optional<QJsonObject> left = channel->meta;
    client.joins.erase(channel);
    if (left)
        presenceDiff(topic, key, std::nullopt, left);
}

void RealtimeService::announce(const QJsonObject& change)
{

    const QString schema = change.value(u"schema"_s).toString();
    const QString table = change.value(u"table"_s).toString();
    const QString type = change.value(u"type"_s).toString();
    const QString owner = change.value(u"user_id"_s).toString().toLower();
    QJsonObject data{{u"schema"_s, schema},
                     {u"table"_s, table},
                     {u"type"_s, type},
                     {u"commit_timestamp"_s, change.value(u"commit_timestamp"_s)},
                     {u"columns"_s, change.value(u"columns"_s)},
                     {u"errors"_s, change.value(u"errors"_s)}};
    if (type != u"DELETE"_s)
        data.insert(u"record"_s, change.value(u"record"_s));
    if (type != u"INSERT"_s)
        data.insert(u"old_record"_s, change.value(u"old_record"_s));
    for (const auto& client : std::as_const(m_clients)) {
        for (auto channel = client->joins.cbegin(); channel != client->joins.cend(); ++channel) {
            // Row security decides who hears of an insert or an update; a
            // deleted row can no longer be checked, so every subscriber of
            // its table hears of it, by its key alone.
            if (type != u"DELETE"_s && (channel->userID.isEmpty() || channel->userID != owner))
                continue;
            QJsonArray ids;
            for (const Subscription& subscription : channel->changes) {
                // A deletion is told whatever the filter: its old row holds only the key.
                const bool passes = !subscription.filter || type == u"DELETE"_s ||
                                    subscription.filter->matches(change.value(u"record"_s).toObject());
                if ((subscription.event == u"*"_s || subscription.event == type) && subscription.schema == schema &&
                    (subscription.table == u"*"_s || subscription.table == table) && passes)
                    ids.append(subscription.id);
            }
            if (ids.isEmpty())
                continue;
            send(*client, {.topic = channel.key(), .event = u"postgres_changes"_s,
                           .payload = {{u"ids"_s, ids}, {u"data"_s, data}}, .ref = std::nullopt,
                           .joinRef = channel->joinRef.isEmpty() ? std::nullopt : std::optional(channel->joinRef)});
        }
    }
}

void RealtimeService::sendRaw(const QString& topic, const QByteArray& text)
{
    for (const auto& client : std::as_const(m_clients))
        if (client->joins.contains(topic))
            client->socket->sendTextMessage(QString::fromUtf8(text));
}

void RealtimeService::dropAll()
{
    for (const auto& client : std::as_const(m_clients))
        client->socket->abort();
}

int RealtimeService::joined(const QString& topic) const
{
    int count = 0;
    for (const auto& client : std::as_const(m_clients))
        count += client->joins.contains(topic) ? 1 : 0;
    return count;
}

void RealtimeService::send(Client& client, const PhoenixFrame& frame)
{
    const RealtimeWire::Frame written = client.wire.encode(frame);
    if (const QString* text = std::get_if<QString>(&written))
        client.socket->sendTextMessage(*text);
    else
        client.socket->sendBinaryMessage(std::get<QByteArray>(written));
}

std::optional<RealtimeService::RowFilter> RealtimeService::RowFilter::parse(const QString& text)
{
    static const QStringList operators{u"eq"_s, u"neq"_s, u"lt"_s, u"lte"_s, u"gt"_s, u"gte"_s, u"in"_s};
    const qsizetype equals = text.indexOf(u'=');
    const qsizetype dot = text.indexOf(u'.', equals + 1);
    if (equals <= 0 || dot < 0)
        return std::nullopt;
    RowFilter filter{text, text.first(equals), text.mid(equals + 1, dot - equals - 1), {}};
    const QString operand = text.sliced(dot + 1);
    if (!operators.contains(filter.op))
        return std::nullopt;
    if (filter.op == u"in"_s) {
        if (!operand.startsWith(u'(') || !operand.endsWith(u')'))
            return std::nullopt;
        for (const QString& item : operand.sliced(1, operand.size() - 2).split(u','))
            filter.values.append(item.trimmed().remove(u'"'));
    } else {
        filter.values.append(operand);
    }
    return filter;
}

bool RealtimeService::RowFilter::matches(const QJsonObject& record) const
{
    const QJsonValue value = record.value(column);
    const QString text = value.isString() ? value.toString() : value.isBool() ? (value.toBool() ? u"true"_s : u"false"_s)
                                                             : value.isDouble() ? QString::number(value.toDouble())
                                                                                : QString();
    if (value.isNull() || value.isUndefined())
        return false;
    if (op == u"in"_s)
        return values.contains(text);
    // Numbers compare as numbers, anything else as text.
    bool numbers = false;
    const double wanted = values.front().toDouble(&numbers);
    const int order = value.isDouble() && numbers ? (value.toDouble() < wanted ? -1 : value.toDouble() > wanted ? 1 : 0)
                                                  : QString::compare(text, values.front());
    if (op == u"eq"_s)
        return order == 0;
    if (op == u"neq"_s)
        return order != 0;
    if (op == u"lt"_s)
        return order < 0;
    if (op == u"lte"_s)
        return order <= 0;
    if (op == u"gt"_s)
        return order > 0;
    return order >= 0;
}

void RealtimeService::reply(Client& client, const PhoenixFrame& to, const QString& status, const QJsonObject& response)
{
    send(client, {.topic = to.topic, .event = u"phx_reply"_s,
                  .payload = {{u"status"_s, status}, {u"response"_s, response}}, .ref = to.ref,
                  .joinRef = to.joinRef});
}

void RealtimeService::closed(QWebSocket* socket)
{
    for (qsizetype index = 0; index < m_clients.size(); ++index) {
        if (m_clients[index]->socket != socket)
            continue;
        const std::shared_ptr<Client> client = m_clients.takeAt(index);
        for (const QString& topic : client->joins.keys())
            leave(*client, topic);
        break;
    }
    socket->deleteLater();
}

#include "moc_realtime_service.cpp"
