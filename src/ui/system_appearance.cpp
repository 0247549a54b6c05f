#include "ui/system_appearance.h"

SystemAppearance::SystemAppearance(QObject* parent)
    : SystemAppearance(QDBusConnection::sessionBus(), Portal{}, parent)
{
}

SystemAppearance::SystemAppearance(const QDBusConnection& bus, const Portal& portal, QObject* parent)
    : QObject(parent),
      colorScheme_(bus, portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"))
{
    connect(&colorScheme_, &PortalSetting::read, this, &SystemAppearance::applyColorScheme);
}

Theme SystemAppearance::themeForColorScheme(const QVariant& value)
{
    bool ok = false;
    const uint scheme = PortalSetting::unwrapped(value).toUInt(&ok);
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
