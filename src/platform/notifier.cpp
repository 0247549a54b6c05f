/*
 * Sends posts to the desktop's notification service with asynchronous bus calls and routes clicks
 * back to their destinations. The first post triggers a question about the server's capabilities;
 * posts queue until the answer, then all go out or, on an error, are all dropped. Each reply to a
 * sent post brings the id under which its destination is kept until the notification closes.
 */
#include "platform/notifier.h"

#include "platform/background_work.h"
#include "platform/desktop_notification_switch.h"
#include "platform/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
// The action a server runs when the notification itself is clicked.
const QString defaultAction = u"default"_s;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(service, objectPath, interface, method);
}

} // namespace

Notifier::Notifier(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    // Only the signals of the name's current owner reach these slots.
    m_bus.connect(service, objectPath, interface, u"ActionInvoked"_s, this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, objectPath, interface, u"NotificationClosed"_s, this, SLOT(notificationClosed(uint, uint)));
}

Notifier::~Notifier() = default;

Notifier& Notifier::shared()
{
    // Never deleted, so it lasts as long as the process; it belongs to the thread that first asks
    // for it.
    static Notifier* notifier = new Notifier(QDBusConnection::sessionBus());
    return *notifier;
}

void Notifier::post(const QString& title, const QString& body, std::optional<NotificationDestination> destination)
{
    Post post{title, body, std::move(destination)};
    // Tests whether the server has answered, not what it said: a server without actions gets its
    // posts at once too.
    if (m_hasActions) {
        send(post);
        return;
    }
    m_waiting.append(std::move(post));
    askCapabilities();
}

void Notifier::askIfOff(QObject* context, std::function<void(bool off)> answer)
{
    if (!m_bus.isConnected()) {
        // Queued, so that `answer` does not run before this call has returned, just as when the
        // bus is there.
        QMetaObject::invokeMethod(context, [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
        return;
    }
    // The context owns the watcher and is the receiver as well, so its end cancels the answer.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(u"GetCapabilities"_s)), context);
    connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, context, answer = std::move(answer)] {
        watcher->deleteLater();
        if (QDBusPendingReply<QStringList>(*watcher).isError())
            return answer(true);
        // A server answers, but the desktop may have turned this app off.
        runInBackground(
            context, [] { return DesktopNotificationSwitch::enabled(DesktopNotificationSwitch::appDesktopID); },
            [answer](std::optional<bool> enabled) { answer(enabled == false); });
    });
}

void Notifier::askCapabilities()
{
    // One question at a time is enough: its answer serves all posts that queued meanwhile.
    if (m_asking)
        return;
    // Without a bus the post just queued is dropped right here, so `dropped` is emitted before
    // `post` returns.
    if (!m_bus.isConnected()) {
        unavailable(u"no session bus: "_s + m_bus.lastError().message());
        return;
    }
    m_asking = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(u"GetCapabilities"_s)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            unavailable(reply.error().message());
            return;
        }
        m_hasActions = reply.value().contains(u"actions"_s);
        for (const Post& post : std::exchange(m_waiting, {}))
            send(post);
    });
}

void Notifier::send(const Post& post)
{
    // Needs the capabilities to be known, since it reads `m_hasActions` unchecked; both callers
    // see to that.
    QDBusMessage notify = call(u"Notify"_s);
    QStringList actions;
    if (post.destination && *m_hasActions)
        actions = {defaultAction, u"Open"_s};
    const QVariantMap hints{{u"desktop-entry"_s, DesktopNotificationSwitch::appDesktopID}};
    // The service expects exact D-Bus types, hence the casts. The id 0 replaces no earlier
    // notification, the empty string names no icon, and -1 leaves the display time to the server.
    notify << u"Tavrin"_s << uint(0) << QString() << post.title << post.body << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, destination = post.destination] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCCritical(lcNotify, "Notification not posted: %s", qPrintable(reply.error().message()));
            return;
        }
        // The id is known only now, so a destination cannot be filed any earlier; posts without
        // one leave no entry.
        if (destination)
            m_destinations.insert(reply.value(), *destination);
    });
}

void Notifier::unavailable(const QString& why)
{
    // Asked again at the next post: a notification service may start later.
    m_hasActions.reset();
    // The flag is never cleared, so later failures are not logged again, though each still drops
    // its posts.
    if (!std::exchange(m_toldUnavailable, true))
        qCWarning(lcNotify, "Notifications: no notification service, so none are shown: %s", qPrintable(why));
    // The list is emptied before the signals go out, so a slot that posts again does not change
    // the list being walked.
    for (const Post& post : std::exchange(m_waiting, {}))
        Q_EMIT dropped(post.title);
}

void Notifier::actionInvoked(uint id, const QString& actionKey)
{
    if (actionKey != defaultAction)
        return;
    // Ids with no destination here, such as those of other programs' notifications, are passed
    // over.
    const auto destination = m_destinations.constFind(id);
    if (destination == m_destinations.cend())
        return;
    Q_EMIT opened(*destination);
}

void Notifier::notificationClosed(uint id, uint)
{
    // Keeps the table from growing with every notification; an id that is not in it does no harm.
    m_destinations.remove(id);
}

#include "moc_notifier.cpp"
