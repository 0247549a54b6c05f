#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

// One setting the desktop portal (org.freedesktop.portal.Settings) serves,
// kept current: read once, then followed through the portal's change signal.
// Without a portal, or where it has no such setting, nothing is ever read.
class PortalSetting : public QObject {
    Q_OBJECT
public:
    // Where the portal's settings are served; a test can point elsewhere.
    struct Portal {
        QString service = QStringLiteral("org.freedesktop.portal.Desktop");
        QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    };

    PortalSetting(const QDBusConnection& bus, const Portal& portal, QString group, QString key,
                  QObject* parent = nullptr);

    // A value with every variant layer taken off.
    static QVariant unwrapped(QVariant value);

Q_SIGNALS:
    // The setting's value, at the first reading and at each change.
    void read(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void ask(const QString& method);

    QDBusConnection m_bus;
    Portal m_portal;
    QString m_group;
    QString m_key;
};
