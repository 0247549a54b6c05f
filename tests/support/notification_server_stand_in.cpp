#include "support/notification_server_stand_in.h"

using namespace Qt::StringLiterals;

namespace {

const QString serverName = u"org.freedesktop.Notifications"_s;
const QString serverPath = u"/org/freedesktop/Notifications"_s;
// The reasons NotificationClosed gives for a notification that went.
constexpr uint dismissedByUser = 2;
constexpr uint closedByCall = 3;

} // namespace

NotificationServerStandIn::NotificationServerStandIn(Actions actions)
    : m_actions(actions), m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                              u"notification-server-stand-in-%1"_s.arg(quintptr(this))))
{
    m_running =
        m_bus.isConnected() &&
        m_bus.registerObject(serverPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        m_bus.registerService(serverName);
}

NotificationServerStandIn::~NotificationServerStandIn()
{
    m_bus.unregisterService(serverName);
    m_bus.unregisterObject(serverPath);
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void NotificationServerStandIn::click(uint id)
{
    Q_EMIT ActionInvoked(id, u"default"_s);
    Q_EMIT NotificationClosed(id, dismissedByUser);
}

QStringList NotificationServerStandIn::GetCapabilities() const
{
    QStringList capabilities{u"body"_s};
    if (m_actions == Actions::offered)
        capabilities.append(u"actions"_s);
    return capabilities;
}

uint NotificationServerStandIn::Notify(const QString& appName, uint replacesID, const QString&, const QString& summary,
                                       const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    const uint id = replacesID != 0 ? replacesID : m_nextID++;
    m_shown.append({id, appName, summary, body, actions, hints});
    return id;
}

void NotificationServerStandIn::CloseNotification(uint id)
{
    Q_EMIT NotificationClosed(id, closedByCall);
}

QString NotificationServerStandIn::GetServerInformation(QString& vendor, QString& version, QString& specVersion) const
{
    vendor = u"Tavrin tests"_s;
    version = u"1"_s;
    specVersion = u"1.2"_s;
    return u"notification-server-stand-in"_s;
}

#include "moc_notification_server_stand_in.cpp"
