/*
 * Asks the desktop portal for one setting over D-Bus without blocking, and listens for its changes
 * on the same connection. The constructor subscribes and then calls ask, whose reply arrives later
 * through the event loop; both paths strip the variant layers and end in the read signal.
 */
#include "ui/portal_setting.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSetting::PortalSetting(const QDBusConnection& bus, const Portal& portal, QString group, QString key,
                             QObject* parent)
    : QObject(parent), m_bus(bus), m_portal(portal), m_group(std::move(group)), m_key(std::move(key))
{
    if (!m_bus.isConnected())
        return;
    // Subscribing before asking leaves no span in which a change could go unheard.
    m_bus.connect(m_portal.service, m_portal.path, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    ask(QStringLiteral("ReadOne"));
}

// Read wraps the value in one more variant than ReadOne; take off every layer.
QVariant PortalSetting::unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

void PortalSetting::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == m_group && key == m_key)
        Q_EMIT read(unwrapped(value.variant()));
}

// Portals before version 2 have only Read; ReadOne is tried first and Read
// after it fails.
void PortalSetting::ask(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_portal.service, m_portal.path, settingsInterface, method);
    call << m_group << m_key;
    // The watcher is a child of this object, so a reply still pending when the object dies calls
    // nothing.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // A failed ReadOne leads to one try of Read; when that fails too, the method no longer
        // matches and no signal is sent.
        if (!reply.isError())
            Q_EMIT read(unwrapped(reply.value().variant()));
        else if (method == QStringLiteral("ReadOne"))
            ask(QStringLiteral("Read"));
    });
}

#include "moc_portal_setting.cpp"
