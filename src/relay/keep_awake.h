#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

#include <functional>

namespace MacLink {

// Keeps this computer from sleeping while the phone may need it: a logind
// inhibitor lock ("sleep:idle", blocking) is held while the relay runs, the
// user asked for it and the computer is on mains power, which is looked at
// again every minute. Without logind nothing is held, and that is logged
// once. Lives on the interface thread.
class KeepAwake : public QObject {
    Q_OBJECT

public:
    struct Setup {
        QDBusConnection bus = QDBusConnection::systemBus();
        QString service = QStringLiteral("org.freedesktop.login1");
        std::function<bool()> onMains = [] { return isOnMains(); };
    };

    explicit KeepAwake(Setup setup, QObject* parent = nullptr);
    ~KeepAwake() override;

    // Whether the relay and the setting want the computer awake; mains power
    // decides the rest.
    void setWanted(bool wanted);
    bool isHeld() const { return m_lock.isValid(); }

    // Whether a mains supply powers this computer; a computer without
    // supplies it can read counts as on mains.
    static bool isOnMains(const QString& supplies = QStringLiteral("/sys/class/power_supply"));

private:
    void apply();
    void take();
    void release();

    Setup m_setup;
    bool m_wanted = false;
    bool m_asking = false;
    bool m_loggedMissing = false;
    QDBusUnixFileDescriptor m_lock;
    QTimer m_powerCheck;
};

} // namespace MacLink
