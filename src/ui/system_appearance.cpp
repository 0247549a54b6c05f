#include "ui/system_appearance.h"

SystemAppearance::SystemAppearance(QObject* parent)
    : SystemAppearance(QDBusConnection::sessionBus(), Portal{}, parent)
{
}

SystemAppearance::SystemAppearance(const QDBusConnection& bus, const Portal& portal, QObject* parent)
    : QObject(parent),
      m_colorScheme(bus, portal, QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"))
{
    connect(&m_colorScheme, &PortalSetting::read, this, &SystemAppearance::applyColorScheme);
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
    if (theme == m_theme)
        return;
    m_theme = theme;
    Q_EMIT themeChanged(m_theme);
}

#include "moc_system_appearance.cpp"
