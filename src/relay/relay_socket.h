#pragma once

#include "account/realtime_channel.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SupabaseAuth;

// This computer's channel to the paired phones: the private realtime channel
// "realtime:relay:" and the signed-in user's id, on which the phones send
// their requests and this computer its replies, all as broadcasts. After each
// join it announces itself in the channel's presence under its presence key;
// it keeps the list of who is present and hands every broadcast it receives
// to its owner. A "phx_error" or "phx_close" on the channel drops the
// connection so the next one joins afresh. Use on the interface thread.
class RelaySocket : public QObject {
    Q_OBJECT

public:
    static constexpr QStringView topicPrefix = u"realtime:relay:";

    struct Callbacks {
        // The presence state announced after each join; none announces none.
        std::function<QJsonObject()> track;
        // Every broadcast, by its own event name, with its data.
        std::function<void(const QString& event, const QJsonObject& payload)> received;
        // The presence list after every change.
        std::function<void(const QList<QJsonObject>& everyone)> presenceChanged = [](const QList<QJsonObject>&) {};
        std::function<void(bool connected)> connectionChanged = [](bool) {};
    };

    RelaySocket(SupabaseAuth& auth, QString presenceKey, Callbacks callbacks, RealtimeChannel::Timing timing,
                QObject* parent = nullptr);

    void start();
    void stop();
    bool isConnected() const { return m_channel.isJoined(); }
    const RealtimeChannel& channel() const { return m_channel; }

    // Sends one message on the channel's topic unless another is given.
    std::expected<void, SupabaseError> send(const QString& event, const QJsonObject& payload,
                                            const std::optional<QString>& topic = std::nullopt);
    // Sends one broadcast named `name` with `data`.
    std::expected<void, SupabaseError> broadcast(const QString& name, const QJsonObject& data);

    // Who is on the channel: each presence key's metas, as the service
    // reported them.
    const QMap<QString, QList<QJsonObject>>& present() const { return m_present; }
    // Every meta of `present`, key after key.
    QList<QJsonObject> everyone() const;

private:
    void arrived(const PhoenixFrame& frame);
    void joinedChanged(bool joined);
    void forgetPresence();

    RealtimeChannel m_channel;
    Callbacks m_callbacks;
    QMap<QString, QList<QJsonObject>> m_present;
};
