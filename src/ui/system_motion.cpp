#include "ui/system_motion.h"

SystemMotion::SystemMotion(QObject* parent) : SystemMotion(QDBusConnection::sessionBus(), PortalSetting::Portal{}, parent)
{
}

SystemMotion::SystemMotion(const QDBusConnection& bus, const PortalSetting::Portal& portal, QObject* parent)
    : QObject(parent),
      m_gnome(bus, portal, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations")),
      m_kde(bus, portal, QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"))
{
    connect(&m_gnome, &PortalSetting::read, this, [this](const QVariant& value) {
        m_gnomeReduces = value.metaType() == QMetaType::fromType<bool>() ? std::optional(!value.toBool())
                                                                          : std::nullopt;
        follow();
    });
    connect(&m_kde, &PortalSetting::read, this, [this](const QVariant& value) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        m_kdeReduces = ok ? std::optional(factor == 0) : std::nullopt;
        follow();
    });
}

void SystemMotion::follow()
{
    const Motion motion = m_gnomeReduces.value_or(false) || m_kdeReduces.value_or(false) ? Motion::reduced : Motion::full;
    if (motion == m_motion)
        return;
    m_motion = motion;
    Q_EMIT motionChanged(motion);
}

#include "moc_system_motion.cpp"
