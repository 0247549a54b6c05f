/*
 * Runs the checks of the watched platforms and turns their results into alerts. A check is started
 * by the timer or by a change in the watched ids; the fetch answers with all states together, and
 * the alerts then go through a chain of callbacks, each told and recorded before the next is
 * looked at. The checking flag is raised before the fetch and lowered only at the end of that
 * chain, which keeps two checks from overlapping.
 */
#include "status/service_watch.h"

#include "platform/log.h"
#include "platform/notifier.h"
#include "status/service_hosts.h"

#include "platform/http_transport.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the list, so moving a platform counts as a change of ids in setWatched too.
QList<QString> idsOf(const QList<ServiceSnapshot>& watched)
{
    QList<QString> ids;
    for (const ServiceSnapshot& snapshot : watched)
        ids.append(snapshot.id.toString());
    return ids;
}

} // namespace

ServiceWatch::ServiceWatch(Defaults& defaults, HTTPTransport& transport, QObject* parent)
    : ServiceWatch(defaults, transport, Hooks{}, parent)
{}

ServiceWatch::ServiceWatch(Defaults& defaults, HTTPTransport& transport, Hooks hooks, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_hooks(std::move(hooks))
{
    // The settings are read again at each fetch, so a changed host counts from the next check
    // without a restart.
    if (!m_hooks.fetch) {
        m_hooks.fetch = [this, &transport](const QList<ServiceDef>& entries, QObject* context, StatusFetch::Done done) {
            const ServiceHosts hosts = ServiceHosts::fromSettings(m_defaults);
            QList<ServiceDef> located;
            for (const ServiceDef& entry : entries)
                located.append(hosts.apply(entry));
            StatusFetch::fetchAll(transport, located, context, std::move(done));
        };
    }
    if (!m_hooks.announce)
        m_hooks.announce = [](const QString& title, const QString& body) {
            Notifier::shared().post(title, body, NotificationDestination::toServices());
        };
    if (!m_hooks.clock)
        m_hooks.clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The very coarse timer keeps time to whole seconds only, which is ample for an interval of
    // 300.
    m_loop.setInterval(between);
    m_loop.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_loop, &QTimer::timeout, this, &ServiceWatch::check);
}

ServiceWatch::~ServiceWatch() = default;

void ServiceWatch::setWatched(QList<ServiceSnapshot> watched)
{
    if (watched == m_watched)
        return;
    // A list with the same ids but other contents, such as a new last alerted level, is taken over
    // without disturbing the timer.
    const bool restart = idsOf(watched) != idsOf(m_watched);
    m_watched = std::move(watched);
    if (!restart)
        return;
    m_loop.stop();
    if (m_watched.isEmpty())
        return;
    m_loop.start();
    // The timer first fires after a full interval, so the first check is made by hand.
    check();
}

void ServiceWatch::check()
{
    if (m_watched.isEmpty() || m_isChecking)
        return;
    // Raised before the fetch, so that a hook that answers before it returns still ends with the
    // flag down.
    setChecking(true);
    QList<ServiceDef> entries;
    for (const ServiceSnapshot& snapshot : m_watched)
        entries.append(ServiceDef::forID(snapshot.serviceID));
    m_hooks.fetch(entries, this, [this](QHash<QString, ServiceState> states) {
        m_states = std::move(states);
        Q_EMIT statesChanged();
        const QDateTime now = m_hooks.clock();
        if (m_checkedAt != now) {
            m_checkedAt = now;
            Q_EMIT checkedAtChanged();
        }
        // Passes a copy, which a call to setWatched during the chain cannot alter.
        announceChanges(m_watched);
    });
}

// A drop counts as a change too: minor after a told major gives an alert for minor.
ServiceWatch::Alert ServiceWatch::alertFor(ServiceIndicator level, std::optional<ServiceIndicator> alerted)
{
    switch (level) {
    case ServiceIndicator::minor:
    case ServiceIndicator::major:
    case ServiceIndicator::critical:
        return alerted == level ? Alert() : Alert(level);
    case ServiceIndicator::ok:
        // The outer value is set and the inner one empty: tell the recovery and clear the level. A
        // plain Alert() has no outer value and means silence.
        if (alerted == ServiceIndicator::minor || alerted == ServiceIndicator::major ||
            alerted == ServiceIndicator::critical)
            return Alert(std::optional<ServiceIndicator>());
        return Alert();
    // Silence leaves the told level in place, so major, unknown, major is announced once.
    case ServiceIndicator::unknown:
        break;
    }
    return Alert();
}

void ServiceWatch::announceChanges(QList<ServiceSnapshot> pending)
{
    // One platform at a time, each finished (its level recorded) before the
    // next, in the order of the list as it stood when the check began.
    while (!pending.isEmpty()) {
        const ServiceSnapshot snapshot = pending.takeFirst();
        const auto state = m_states.constFind(snapshot.serviceID);
        // A platform without a state in this result is passed over, and its told level stays.
        if (state == m_states.cend())
            continue;
        const auto alerted = snapshot.lastAlertedIndicator
                                 ? fromRawText<ServiceIndicator>(*snapshot.lastAlertedIndicator)
                                 : std::nullopt;
        const Alert alert = alertFor(state->indicator, alerted);
        if (!alert)
            continue;
        const QString name = ServiceDef::forID(snapshot.serviceID).name;
        if (*alert)
            m_hooks.announce(name + u" — "_s + label(**alert).toLower(), state->detail);
        else
            m_hooks.announce(name + u" is operational again"_s, QString());
        // The rest of the list travels by value in the callback, which may run at once or much
        // later. This call ends here; the one that finds the list empty lowers the flag.
        markAlerted(*alert, snapshot, [this, pending] { announceChanges(pending); });
        return;
    }
    setChecking(false);
}

void ServiceWatch::markAlerted(std::optional<ServiceIndicator> level, const ServiceSnapshot& snapshot,
                               std::function<void()> then)
{
    // The list may have been replaced meanwhile: the row is found by its id.
    const auto found = std::ranges::find(m_watched, snapshot.id, &ServiceSnapshot::id);
    // The row in memory is updated before recording, so the next check compares with the new level
    // even if the account could not store it.
    const auto told = level ? std::optional(rawText(*level)) : std::nullopt;
    if (found != m_watched.end())
        found->lastAlertedIndicator = told;
    if (!m_record) {
        then();
        return;
    }
    m_record(snapshot.id, level, this,
             [serviceID = snapshot.serviceID, then = std::move(then)](std::expected<void, QString> outcome) {
                 if (!outcome)
                     qCCritical(lcServices, "Could not record the alert for %s: %s", qPrintable(serviceID),
                                qPrintable(outcome.error()));
                 // Runs after a failure as well; otherwise the chain would stop, the flag would
                 // stay up and every later check would be turned away.
                 then();
             });
}

void ServiceWatch::setChecking(bool checking)
{
    if (m_isChecking == checking)
        return;
    m_isChecking = checking;
    Q_EMIT isCheckingChanged();
}

#include "moc_service_watch.cpp"
