#pragma once

#include "ui/look.h"
#include "ui/portal_setting.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

// Whether the desktop asks for less motion, kept current. It reads, through
// the desktop portal, GNOME's "enable-animations" (off asks for less) and
// KDE's animation speed factor (0 turns animations off). Without a portal, or
// with neither setting, motion is full.
class SystemMotion : public QObject {
    Q_OBJECT
public:
    // Watches the portal on the session bus.
    explicit SystemMotion(QObject* parent = nullptr);
    SystemMotion(const QDBusConnection& bus, const PortalSetting::Portal& portal, QObject* parent = nullptr);

    Motion motion() const { return m_motion; }

Q_SIGNALS:
    void motionChanged(Motion motion);

private:
    void follow();

    PortalSetting m_gnome;
    PortalSetting m_kde;
    // What each desktop's setting said, while it said anything readable.
    std::optional<bool> m_gnomeReduces;
    std::optional<bool> m_kdeReduces;
    Motion m_motion = Motion::full;
};
