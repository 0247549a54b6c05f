#pragma once

#include "ui/theme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

// The desktop's colour scheme as a theme, kept current. It reads the
// "color-scheme" setting of the desktop portal over D-Bus and follows the
// portal's change signal. Without a portal, or with no preference set, the
// desktop counts as light.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    // Where the portal's settings are served; a test can point elsewhere.
    struct Portal {
        QString service = QStringLiteral("org.freedesktop.portal.Desktop");
        QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    };

    // Watches the portal on the session bus.
    explicit SystemAppearance(QObject* parent = nullptr);
    SystemAppearance(const QDBusConnection& bus, const Portal& portal, QObject* parent = nullptr);

    Theme theme() const { return theme_; }

    // The theme for a value of the portal's setting: 1 asks for dark; 0 (no
    // preference), 2 (light) and anything unreadable give light.
    static Theme themeForColorScheme(const QVariant& value);

    // Takes a reading of the setting; emits themeChanged when the theme moves.
    void applyColorScheme(const QVariant& value);

Q_SIGNALS:
    void themeChanged(Theme theme);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);

    QDBusConnection bus_;
    Portal portal_;
    Theme theme_ = Theme::light;
};
