#pragma once

#include "account/realtime_channel.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class SupabaseAuth;

// Tells the bench within about a second that rows of the hosted account
// changed elsewhere. While it runs it keeps one channel of the backend's
// realtime service joined, subscribed to the changes of the account's stack
// tables and of the bench's synced tables, and rings its owner with the half
// that changed once per burst: a ring waits until that half has been quiet
// for 0.75 seconds, each half on its own. It never reads the changed rows; a
// ring only makes the owner act. Use on the interface thread.
class ChangeStream : public QObject {
    Q_OBJECT

public:
    // The half of the account's data that changed.
    enum class Half { tavrin, bench };
    using Ring = std::function<void(Half)>;
    struct Timing {
        RealtimeChannel::Timing channel;
        std::chrono::milliseconds ringWait = std::chrono::milliseconds(750);
    };

    static constexpr QStringView topic = u"realtime:tavrin";

    ChangeStream(SupabaseAuth& auth, Ring ring, Timing timing, QObject* parent = nullptr);

    // The join's row-change subscriptions: the stack tables first, then the
    // synced tables, every event of each.
    static QJsonArray subscriptions();

    // Starts the connection; does nothing while running.
    void start();
    // Ends the connection and forgets the rings that were waiting.
    void stop();
    // Whether the service has acknowledged the channel.
    bool isConnected() const { return m_channel.isJoined(); }
    const RealtimeChannel& channel() const { return m_channel; }

Q_SIGNALS:
    void isConnectedChanged(bool connected);

private:
    void changed(const PhoenixFrame& frame);

    RealtimeChannel m_channel;
    Ring m_ring;
    std::chrono::milliseconds m_ringWait;
    // The ring wait of each half that has changed since the last stop.
    QHash<Half, std::shared_ptr<QTimer>> m_waits;
};
