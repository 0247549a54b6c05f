#pragma once

#include <QProcess>
#include <QString>

// A Secret Service of its own in a D-Bus session of its own, as another
// person's desktop has: apps started on its bus keep their secrets there,
// apart from the test's session and from each other's people.
class SecretServiceSession {
public:
    // Whether the service starts with its login keyring made and unlocked, or
    // with none, as on a desktop where it was never made.
    enum class Login { unlocked, none };

    explicit SecretServiceSession(Login login = Login::unlocked);
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;

    // The address to give an app as DBUS_SESSION_BUS_ADDRESS; empty when the
    // session did not start.
    const QString& busAddress() const { return m_address; }

    // Copies the item `name` of the keychain service `service`, as the test's
    // own session holds it, into this session, attributes and secret as they
    // are, so that an app reads it here as the keychain wrote it there. False
    // when either service refused.
    bool copyItem(const QString& service, const QString& name) const;

private:
    QProcess m_session;
    QString m_address;
};
