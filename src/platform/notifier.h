#pragma once

#include "platform/notification_destination.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

// Tells the user of things that happen while they look elsewhere, through
// the desktop's notification service (org.freedesktop.Notifications on the
// session bus). A notification with a destination offers its default action
// where the server has actions; the destination stays here, in memory, under
// the id the server gave, and a click is routed by that id alone, so nothing
// another program puts on the bus is ever taken as a path or a link. Where no
// notification service runs, that is logged once and posts are dropped.
// Every post is a notification of its own; none replaces another.
class Notifier : public QObject {
    Q_OBJECT

public:
    explicit Notifier(QDBusConnection bus, QObject* parent = nullptr);
    ~Notifier() override;

    // The app's notifier on the session bus, made on first use.
    static Notifier& shared();

    // Returns at once; the notification goes out when the server answers.
    void post(const QString& title, const QString& body,
              std::optional<NotificationDestination> destination = std::nullopt);

    // Asks the notification service afresh whether notifications reach the
    // user: `answer` gets true when none do, as no service answers or the
    // desktop's own switch for the app is off. Runs `answer` once, unless `context` goes
    // first.
    void askIfOff(QObject* context, std::function<void(bool off)> answer);

Q_SIGNALS:
    // The user clicked a notification posted with this destination.
    void opened(const NotificationDestination& destination);
    // A post went nowhere: no notification service answered.
    void dropped(const QString& title);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Post {
        QString title;
        QString body;
        std::optional<NotificationDestination> destination;
    };

    void askCapabilities();
    void send(const Post& post);
    void unavailable(const QString& why);

    QDBusConnection m_bus;
    // What the server offers, asked once; posts wait here meanwhile.
    std::optional<bool> m_hasActions;
    bool m_asking = false;
    QList<Post> m_waiting;
    QHash<uint, NotificationDestination> m_destinations;
    bool m_toldUnavailable = false;
};
