#include "ui/system_appearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read wraps the value in one more variant than ReadOne; take off every layer.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SystemAppearance::SystemAppearance(QObject* parent)
    : SystemAppearance(QDBusConnection::sessionBus(), Portal{}, parent)
{
}

SystemAppearance::SystemAppearance(const QDBusConnection& bus, const Portal& portal, QObject* parent)
    : QObject(parent), bus_(bus), portal_(portal)
{
    if (!bus_.isConnected())
        return;
    bus_.connect(portal_.service, portal_.path, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

Theme SystemAppearance::themeForColorScheme(const QVariant& value)
{
    bool ok = false;
    const uint scheme = unwrapped(value).toUInt(&ok);
    return ok && scheme == 1 ? Theme::dark : Theme::light;
}

void SystemAppearance::applyColorScheme(const QVariant& value)
{
    const Theme theme = themeForColorScheme(value);
    if (theme == theme_)
        return;
    theme_ = theme;
    Q_EMIT themeChanged(theme_);
}

void SystemAppearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        applyColorScheme(value.variant());
}

// Portals before version 2 have only Read; ReadOne is tried first and Read
// after it fails. Without any answer the theme stays light.
void SystemAppearance::read(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portal_.service, portal_.path, settingsInterface, method);
    call << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!reply.isError())
            applyColorScheme(reply.value().variant());
        else if (method == QStringLiteral("ReadOne"))
            read(QStringLiteral("Read"));
    });
}
