/*
 * Broadcasts the launcher count as a D-Bus signal, which expects no reply.
 */
#include "bench/launcher_badge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

bool LauncherBadge::show(int count)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage update = QDBusMessage::createSignal(QString::fromLatin1(objectPath), QString::fromLatin1(interface),
                                                     QStringLiteral("Update"));
    // The count goes out as a 64-bit integer, the width given by qint64. A count of 3 is sent as
    // visible, one of 0 as not visible.
    update << QString::fromLatin1(applicationURI)
           << QVariantMap{{QStringLiteral("count"), qint64(count)}, {QStringLiteral("count-visible"), count > 0}};
    // True means the message was queued on the bus, not that a dock received it.
    return bus.send(update);
}
