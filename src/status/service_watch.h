#pragma once

#include "stack/service_snapshot.h"
#include "status/service_def.h"
#include "status/service_indicator.h"
#include "status/service_state.h"
#include "status/status_fetch.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class Defaults;
class HTTPTransport;

// The latest health of every outside platform the user watches. While
// anything is watched it checks at once and then every five minutes, one
// check at a time; a check reads every feed at once and tells the user when a
// platform gets into trouble, changes its level of trouble or recovers. The
// level last told is kept on the watched platform and handed to `record`, so
// an outage that goes on is told once, not at every launch. A feed that
// cannot be read neither alerts nor forgets that level. Lives on the
// interface thread.
class ServiceWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds between{300};

    using RecordDone = std::function<void(std::expected<void, QString> outcome)>;
    // Stores the level last alerted for the watched row `id` (none after a
    // recovery) in the user's account, answering once unless `context` goes.
    using Record =
        std::function<void(const QUuid& id, std::optional<ServiceIndicator> level, QObject* context, RecordDone done)>;
    using Announce = std::function<void(const QString& title, const QString& body)>;
    // Reads the entries' feeds; the app's own reads them over the network.
    using Fetch = std::function<void(const QList<ServiceDef>& entries, QObject* context, StatusFetch::Done done)>;
    using Clock = std::function<QDateTime()>;

    // What the watch reads with, tells with and dates with; each left empty is
    // the app's own: the feeds at the hosts the settings give, a desktop
    // notification that opens the services tab, and the system clock.
    struct Hooks {
        Fetch fetch;
        Announce announce;
        Clock clock;
    };

    // The feeds are read through `transport`, which must outlive the watch.
    ServiceWatch(Defaults& defaults, HTTPTransport& transport, QObject* parent = nullptr);
    ServiceWatch(Defaults& defaults, HTTPTransport& transport, Hooks hooks, QObject* parent = nullptr);
    ~ServiceWatch() override;

    const QHash<QString, ServiceState>& states() const { return m_states; }
    std::optional<QDateTime> checkedAt() const { return m_checkedAt; }
    bool isChecking() const { return m_isChecking; }
    const QList<ServiceSnapshot>& watched() const { return m_watched; }

    // Replaces the watched platforms, in the order the services screen shows
    // them. When the list of their ids changes, checking starts over: at once,
    // then every five minutes, and stops while nothing is watched.
    void setWatched(QList<ServiceSnapshot> watched);
    void setRecord(Record record) { m_record = std::move(record); }

    // One check of every watched platform; does nothing while nothing is
    // watched or another check runs.
    void check();

    // The alert for a platform now at `level`, last alerted at `alerted`
    // (none: no trouble told): the level to mark as told, or none to stay
    // quiet. A recovery marks the level none, so it is `std::optional` twice.
    using Alert = std::optional<std::optional<ServiceIndicator>>;
    static Alert alertFor(ServiceIndicator level, std::optional<ServiceIndicator> alerted);

Q_SIGNALS:
    void statesChanged();
    void checkedAtChanged();
    void isCheckingChanged();

private:
    void setChecking(bool checking);
    void announceChanges(QList<ServiceSnapshot> pending);
    void markAlerted(std::optional<ServiceIndicator> level, const ServiceSnapshot& snapshot,
                     std::function<void()> then);

    Defaults& m_defaults;
    Hooks m_hooks;
    QHash<QString, ServiceState> m_states;
    std::optional<QDateTime> m_checkedAt;
    bool m_isChecking = false;
    QList<ServiceSnapshot> m_watched;
    Record m_record;
    QTimer m_loop;
};
