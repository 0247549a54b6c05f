/*
 * Turns the frames of a realtime channel into calls on the owner's callbacks and keeps m_present,
 * the merged record of who is there. Broadcasts pass straight through, a full presence state
 * replaces the map, and a presence diff edits it. A join is reported to the owner before the
 * computer announces itself. The map is emptied when the connection ends or the socket is stopped,
 * so the next join starts from nothing.
 */
#include "relay/relay_socket.h"

#include "account/supabase_auth.h"
#include "platform/log.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Each key of `object` whose value holds a "metas" list of objects, with
// that list; other entries are skipped.
QMap<QString, QList<QJsonObject>> metasOf(const QJsonObject& object)
{
    QMap<QString, QList<QJsonObject>> found;
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        const QJsonValue metas = entry.value().toObject().value(u"metas"_s);
        if (!metas.isArray())
            continue;
        QList<QJsonObject> list;
        // One entry that isn't an object drops the whole key: metas of [{}, 3] yield nothing for
        // it. An empty list is kept.
        bool objects = true;
        for (const QJsonValue& meta : metas.toArray()) {
            objects = objects && meta.isObject();
            list.append(meta.toObject());
        }
        if (objects)
            found.insert(entry.key(), list);
    }
    return found;
}

// The reference Phoenix gives each presence meta, by which leaves are matched to the metas kept.
// It is empty when missing, so metas without one match each other.
QString refOf(const QJsonObject& meta)
{
    return meta.value(u"phx_ref"_s).toString();
}

} // namespace

RelaySocket::RelaySocket(SupabaseAuth& auth, QString presenceKey, Callbacks callbacks,
                         RealtimeChannel::Timing timing, QObject* parent)
    : QObject(parent),
      m_channel(auth,
                RealtimeChannel::Setup{
                    .topic = [&auth]() -> std::expected<QString, SupabaseError> {
                        // Read when the topic is asked for, not at construction, so the socket can
                        // be made before anyone signs in. The lambda holds auth by reference, so
                        // auth must outlive the channel.
                        if (!auth.userID())
                            return std::unexpected(SupabaseError::of(SupabaseError::Kind::notSignedIn));
                        return topicPrefix.toString() + auth.userID()->toLower();
                    },
                    .config = {{u"broadcast"_s, QJsonObject{{u"self"_s, false}, {u"ack"_s, false}}},
                               {u"presence"_s, QJsonObject{{u"key"_s, presenceKey}, {u"enabled"_s, true}}},
                               {u"private"_s, true}},
                    .onChannelError = RealtimeChannel::OnChannelError::reconnect,
                    .name = u"Relay"_s,
                    .log = &lcRelay,
                },
                timing),
      m_callbacks(std::move(callbacks))
{
    connect(&m_channel, &RealtimeChannel::arrived, this, &RelaySocket::arrived);
    connect(&m_channel, &RealtimeChannel::joinedChanged, this, &RelaySocket::joinedChanged);
    connect(&m_channel, &RealtimeChannel::connectionEnded, this, &RelaySocket::forgetPresence);
}

void RelaySocket::start()
{
    m_channel.start();
}

void RelaySocket::stop()
{
    m_channel.stop();
    // Clears the list directly; if connectionEnded has already done so, the early return in
    // forgetPresence prevents a second report.
    forgetPresence();
}

std::expected<void, SupabaseError> RelaySocket::send(const QString& event, const QJsonObject& payload,
                                                     const std::optional<QString>& topic)
{
    return m_channel.send(event, payload, topic);
}

// The name travels inside the payload, under an outer event that is itself "broadcast"; arrived
// unwraps the same shape.
std::expected<void, SupabaseError> RelaySocket::broadcast(const QString& name, const QJsonObject& data)
{
    return send(u"broadcast"_s, {{u"type"_s, u"broadcast"_s}, {u"event"_s, name}, {u"payload"_s, data}});
}

QList<QJsonObject> RelaySocket::everyone() const
{
    QList<QJsonObject> all;
    for (const QList<QJsonObject>& metas : m_present)
        all.append(metas);
    return all;
}

void RelaySocket::joinedChanged(bool joined)
{
    m_callbacks.connectionChanged(joined);
    // Announced once per join: a later change of the state waits for the
    // next connection.
    if (joined && m_callbacks.track)
        (void)send(u"presence"_s,
                   {{u"type"_s, u"presence"_s}, {u"event"_s, u"track"_s}, {u"payload"_s, m_callbacks.track()}});
}

void RelaySocket::arrived(const PhoenixFrame& frame)
{
    const QString& event = frame.event;
    if (event == u"broadcast"_s) {
        const QJsonValue name = frame.payload.value(u"event"_s);
        // Data that isn't an object reaches the owner as an empty object, while a broadcast
        // without a text name is dropped.
        if (name.isString())
            m_callbacks.received(name.toString(), frame.payload.value(u"payload"_s).toObject());
    } else if (event == u"presence_state"_s) {
        m_present = metasOf(frame.payload);
        // Counts presence keys, not metas, so one key with two connections counts once.
        qCInfo(lcRelay, "Relay: %lld here", static_cast<long long>(m_present.size()));
        m_callbacks.presenceChanged(everyone());
    } else if (event == u"presence_diff"_s) {
        // Joins go in before leaves come out. If a key holds ref 1 and the diff joins ref 2 and
        // leaves ref 1, its list goes from [1] to [1, 2] to [2], and the key stays in the map
        // throughout.
        const QMap<QString, QList<QJsonObject>> joins = metasOf(frame.payload.value(u"joins"_s).toObject());
        for (auto join = joins.begin(); join != joins.end(); ++join)
            m_present[join.key()].append(join.value());
        const QMap<QString, QList<QJsonObject>> leaves = metasOf(frame.payload.value(u"leaves"_s).toObject());
        for (auto leave = leaves.begin(); leave != leaves.end(); ++leave) {
            const auto there = m_present.find(leave.key());
            if (there == m_present.end())
                continue;
            QSet<QString> gone;
            for (const QJsonObject& meta : leave.value())
                gone.insert(refOf(meta));
            there->removeIf([&](const QJsonObject& meta) { return gone.contains(refOf(meta)); });
            // A key whose last meta left is erased, so present() doesn't list it with nobody
            // behind it.
            if (there->isEmpty())
                m_present.erase(there);
        }
        m_callbacks.presenceChanged(everyone());
    }
}

void RelaySocket::forgetPresence()
{
    if (m_present.isEmpty())
        return;
    m_present.clear();
    m_callbacks.presenceChanged({});
}

#include "moc_relay_socket.cpp"
