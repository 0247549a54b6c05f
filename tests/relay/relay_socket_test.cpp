#include "account/account_fixture.h"

#include "relay/relay_socket.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One end of the relay channel as a test sees it: what reached it and what
// it reported.
struct RelayEnd {
    std::unique_ptr<RelaySocket> socket;
    QList<std::pair<QString, QJsonObject>> broadcasts;
    QList<bool> connections;
    QList<QList<QJsonObject>> presence;

    QStringList devicesPresent() const
    {
        QStringList devices;
        for (const QJsonObject& meta : presence.isEmpty() ? QList<QJsonObject>() : presence.last())
            devices.append(meta.value(u"device"_s).toString());
        devices.sort();
        return devices;
    }
};

// The relay socket against the stand-in's realtime service on loopback.
class RelayChannel : public SignedInAccount {
protected:
    std::unique_ptr<RelayEnd> makeEnd(const QString& device, RealtimeChannel::Timing timing = {.firstPause = 5ms,
                                                                                              .longestPause = 40ms,
                                                                                              .heartbeat = 10s})
    {
        auto end = std::make_unique<RelayEnd>();
        RelayEnd* seen = end.get();
        end->socket = std::make_unique<RelaySocket>(
            *auth, device,
            RelaySocket::Callbacks{
                .track = [device] { return QJsonObject{{u"device"_s, device}}; },
                .received = [seen](const QString& event,
                                   const QJsonObject& payload) { seen->broadcasts.append({event, payload}); },
                .presenceChanged = [seen](const QList<QJsonObject>& everyone) { seen->presence.append(everyone); },
                .connectionChanged = [seen](bool connected) { seen->connections.append(connected); },
            },
            timing);
        return end;
    }

    QString topic() const { return u"realtime:relay:"_s + QString::fromLatin1(userID).toLower(); }
};

// A heartbeat's "ok" comes back on "phoenix" before the service has answered
// the join: the socket must not count itself joined until the answer to its
// own join arrives.
TEST_F(RelayChannel, CountsAsJoinedOnlyOnTheAnswerToItsOwnJoin)
{
    standIn->realtime().holdJoins(true);
    auto computer = makeEnd(u"computer"_s, {.firstPause = 5ms, .longestPause = 40ms, .heartbeat = 200ms});
    computer->socket->start();
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().heartbeatsAnswered() >= 2; }));
    EXPECT_FALSE(computer->socket->isConnected());
    EXPECT_TRUE(computer->connections.isEmpty());

    standIn->realtime().holdJoins(false);
    ASSERT_TRUE(waitUntil([&] { return computer->socket->isConnected(); }));
    EXPECT_EQ(computer->connections, QList<bool>{true});
}

// A connection whose heartbeat goes unanswered for a whole beat is dead,
// though it never closed: the channel opens a new one and joins again.
TEST_F(RelayChannel, OpensAgainWhenAHeartbeatGoesUnanswered)
{
    auto computer = makeEnd(u"computer"_s, {.firstPause = 5ms, .longestPause = 40ms, .heartbeat = 200ms});
    computer->socket->start();
    ASSERT_TRUE(waitUntil([&] { return computer->socket->isConnected(); }));
    standIn->realtime().answerHeartbeats(false);
    ASSERT_TRUE(waitUntil([&] { return !computer->socket->isConnected(); }));
    standIn->realtime().answerHeartbeats(true);
    ASSERT_TRUE(waitUntil([&] { return computer->socket->isConnected(); }));
    EXPECT_GE(standIn->realtime().connectionsOpened(), 2);
    EXPECT_EQ(computer->connections.first(3), (QList<bool>{true, false, true}));
}

// The computer and a phone on the user's private channel: each is listed in
// presence under its key after its join, a broadcast from one reaches the
// other by its own name, and a phone that leaves drops out of the list.
TEST_F(RelayChannel, CarriesBroadcastsAndPresenceBetweenTheUsersDevices)
{
    auto computer = makeEnd(u"computer"_s);
    auto phone = makeEnd(u"phone"_s);
    computer->socket->start();
    ASSERT_TRUE(waitUntil([&] { return computer->devicesPresent() == QStringList{u"computer"_s}; }));
    phone->socket->start();
    ASSERT_TRUE(waitUntil([&] { return computer->devicesPresent() == QStringList({u"computer"_s, u"phone"_s}); }));
    EXPECT_EQ(phone->devicesPresent(), QStringList({u"computer"_s, u"phone"_s}));

    ASSERT_TRUE(phone->socket->broadcast(u"request"_s, {{u"data"_s, u"abc"_s}}));
    ASSERT_TRUE(waitUntil([&] { return !computer->broadcasts.isEmpty(); }));
    EXPECT_EQ(computer->broadcasts.first().first, u"request"_s);
    EXPECT_EQ(computer->broadcasts.first().second.value(u"data"_s).toString(), u"abc"_s);
    EXPECT_TRUE(phone->broadcasts.isEmpty());

    phone->socket->stop();
    EXPECT_EQ(phone->connections, (QList<bool>{true, false}));
    EXPECT_TRUE(phone->presence.last().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return computer->devicesPresent() == QStringList{u"computer"_s}; }));
}

// An error on the channel ends the connection; the socket joins again and
// announces itself anew. Broadcasts of another channel or without a text
// name never reach the owner; one without data reaches it with an empty
// object.
TEST_F(RelayChannel, JoinsAgainAfterAChannelErrorAndReadsBroadcastsStrictly)
{
    auto computer = makeEnd(u"computer"_s);
    computer->socket->start();
    ASSERT_TRUE(waitUntil([&] { return computer->socket->isConnected() && !computer->devicesPresent().isEmpty(); }));

    standIn->realtime().sendRaw(topic(), "{\"topic\":\"" + topic().toUtf8() + "\",\"event\":\"phx_error\",\"payload\":{}}");
    ASSERT_TRUE(waitUntil([&] { return standIn->realtime().connectionsOpened() == 2 && computer->socket->isConnected(); }));
    EXPECT_EQ(computer->connections, (QList<bool>{true, false, true}));
    ASSERT_TRUE(waitUntil([&] { return computer->devicesPresent() == QStringList{u"computer"_s}; }));

    const auto broadcastOn = [](const QString& on, const QByteArray& payload) {
        return "{\"topic\":\"" + on.toUtf8() + "\",\"event\":\"broadcast\",\"payload\":" + payload + "}";
    };
    for (const QByteArray& frame :
         {broadcastOn(u"realtime:relay:someone-else"_s, "{\"type\":\"broadcast\",\"event\":\"foreign\"}"),
          broadcastOn(topic(), "{\"type\":\"broadcast\",\"event\":5}"),
          broadcastOn(topic(), "{\"type\":\"broadcast\",\"event\":\"bare\"}")})
        standIn->realtime().sendRaw(topic(), frame);
    ASSERT_TRUE(waitUntil([&] { return !computer->broadcasts.isEmpty(); }));
    EXPECT_EQ(computer->broadcasts.size(), 1);
    EXPECT_EQ(computer->broadcasts.first().first, u"bare"_s);
    EXPECT_TRUE(computer->broadcasts.first().second.isEmpty());
}

} // namespace
