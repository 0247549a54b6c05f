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

class ModelContext;
class SupabaseAuth;

// Tells the bench within about a second that rows of the hosted account
// changed elsewhere. While it runs it keeps one channel of the backend's
// realtime service joined, subscribed to the changes of the account's stack
// tables and of the bench's synced tables, and rings its owner with the half
// that changed once per burst: a ring waits until that half has been quiet
// for 0.75 seconds, each half on its own. A ring only makes the owner act.
// The service tells every subscriber of a table of every user's deletions,
// by the row's key alone, while inserts and updates reach only the row's
// owner: a deletion of a row this computer does not hold rings nothing, so
// another user's deletions start no rounds here; one whose key it cannot
// look up rings, as it may be ours. Use on the interface thread.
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

    // `held` is the store whose rows decide which deletions concern us.
    ChangeStream(SupabaseAuth& auth, const ModelContext& held, Ring ring, Timing timing, QObject* parent = nullptr);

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
    // Whether a row change may concern this computer's rows.
    bool concernsUs(const QJsonObject& data) const;

    RealtimeChannel m_channel;
    const ModelContext& m_held;
    Ring m_ring;
    std::chrono::milliseconds m_ringWait;
    // The ring wait of each half that has changed since the last stop.
    QHash<Half, std::shared_ptr<QTimer>> m_waits;
};
