#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>

#include <expected>

// A Secret Service that takes every call and answers none, as a keychain does
// whose unlock prompt nobody answers, on a private session bus of its own.
// Use on the test's thread.
class SilentSecretService : public QDBusVirtualObject {
public:
    ~SilentSecretService() override
    {
        if (m_connected)
            QDBusConnection::disconnectFromBus(connectionName());
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }

    // Starts the bus and takes the Secret Service's name on it; gives the
    // bus's address, for DBUS_SESSION_BUS_ADDRESS, or why it could not.
    std::expected<QString, QString> start()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(10'000))
            return std::unexpected(QStringLiteral("dbus-daemon did not start"));
        return take(QString::fromUtf8(m_daemon.readLine()).trimmed());
    }

    // Takes the Secret Service's name on the bus at `address`, one that
    // outlives the process (a session bus the test runs in: a bus that goes
    // first ends a process whose keychain is connected to it).
    std::expected<QString, QString> take(const QString& address)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName());
        m_connected = true;
        if (!bus.isConnected())
            return std::unexpected(QStringLiteral("the private bus took no connection"));
        if (!bus.registerService(QStringLiteral("org.freedesktop.secrets")) ||
            !bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath))
            return std::unexpected(QStringLiteral("the Secret Service's name could not be taken"));
        return address;
    }

    // The one on this process's session bus, taken at the first call, for the
    // tests that run in a session without a real Secret Service; or why it
    // could not be taken.
    static std::expected<SilentSecretService*, QString> onSessionBus()
    {
        static SilentSecretService service;
        static const std::expected<QString, QString> taken =
            service.take(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        if (!taken)
            return std::unexpected(taken.error());
        return &service;
    }

    // Calls taken so far, none of them answered.
    int calls() const { return m_calls; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.type() == QDBusMessage::MethodCallMessage)
            ++m_calls;
        return true;
    }

private:
    static QString connectionName() { return QStringLiteral("silent-secret-service"); }

    QProcess m_daemon;
    bool m_connected = false;
    int m_calls = 0;
};
