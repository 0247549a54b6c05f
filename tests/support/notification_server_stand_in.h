#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A desktop notification server on the session bus, speaking the
// org.freedesktop.Notifications interface as desktop notification servers do:
// it keeps what it was asked to show and, when the test clicks one, tells
// the default action and then that the notification closed, as a server
// does when the user clicks. It holds the service name on a connection of
// its own, so its answers and signals cross the bus like a real server's.
class NotificationServerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    enum class Actions { offered, none };

    struct Shown {
        uint id = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit NotificationServerStandIn(Actions actions = Actions::offered);
    ~NotificationServerStandIn() override;

    // False when the bus or the name could not be had.
    bool isRunning() const { return m_running; }
    const QList<Shown>& shown() const { return m_shown; }
    // The user clicks notification `id`.
    void click(uint id);

public Q_SLOTS:
    QStringList GetCapabilities() const;
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) const;

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);

private:
    Actions m_actions;
    QDBusConnection m_bus;
    bool m_running = false;
    QList<Shown> m_shown;
    uint m_nextID = 1;
};
