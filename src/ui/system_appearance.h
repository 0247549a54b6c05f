#pragma once

#include "ui/portal_setting.h"
#include "ui/theme.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

// The desktop's colour scheme as a theme, kept current. It reads the
// "color-scheme" setting of the desktop portal. Without a portal, or with no
// preference set, the desktop counts as light.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using Portal = PortalSetting::Portal;

    // Watches the portal on the session bus.
    explicit SystemAppearance(QObject* parent = nullptr);
    SystemAppearance(const QDBusConnection& bus, const Portal& portal, QObject* parent = nullptr);

    Theme theme() const { return m_theme; }

    // The theme for a value of the portal's setting: 1 asks for dark; 0 (no
    // preference), 2 (light) and anything unreadable give light.
    static Theme themeForColorScheme(const QVariant& value);

    // Takes a reading of the setting; emits themeChanged when the theme moves.
    void applyColorScheme(const QVariant& value);

Q_SIGNALS:
    void themeChanged(Theme theme);

private:
    PortalSetting m_colorScheme;
    Theme m_theme = Theme::light;
};
