#pragma once

#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <expected>

// logind on a private bus of its own, for what listens to the system's sleep
// notices. It hands out inhibitor locks as the write end of a pipe and keeps
// the read end, so a test sees a lock let go when the read end reports the
// other side closed, and it announces sleeps and wakes as logind does. Use
// on the test's thread, which must run its events for the calls to be
// answered.
class LogindStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    LogindStandIn() = default;
    ~LogindStandIn() override;

    // Starts the bus and takes logind's name on it; gives the bus's address,
    // for DBUS_SYSTEM_BUS_ADDRESS, or why it could not.
    std::expected<QString, QString> start();
    // Sends PrepareForSleep: true before a sleep, false on waking.
    bool announce(bool sleeping) const;
    // Whether the `index`th lock handed out is still held.
    bool lockHeld(int index) const;

    // The arguments of every Inhibit call, in order.
    QList<QStringList> inhibitCalls;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);

private:
    QProcess m_daemon;
    QList<int> m_readEnds;
    bool m_connected = false;
};
