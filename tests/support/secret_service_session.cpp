/*
 * Runs a second D-Bus session with its own Secret Service through a helper script, and copies
 * keychain items into it from the test's session. The constructor starts the script and reads the
 * new bus's address from its output; the process then stays up until the destructor closes its
 * input. A copy opens a plain session on each bus, reads the item on the test's side and creates
 * it on the other under the receiving side's session path.
 */
#include "support/secret_service_session.h"

#include "support/wait_until.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMap>
#include <QUuid>

#include <chrono>

namespace {

// A secret as the Secret Service hands it over, in a "plain" session.
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

using ItemAttributes = QMap<QString, QString>;

} // namespace

// Qt needs this at global scope, so the unnamed namespace closes before it and opens again after.
Q_DECLARE_METATYPE(ServiceSecret)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const ServiceSecret& secret)
{
    // One D-Bus struct of type (oayays). The field order is the wire format, so the reading
    // operator below must keep the same order.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

constexpr auto secretsName = "org.freedesktop.secrets";
constexpr auto servicePath = "/org/freedesktop/secrets";
constexpr auto serviceInterface = "org.freedesktop.Secret.Service";
constexpr auto itemInterface = "org.freedesktop.Secret.Item";

// A "plain" session on the bus, which lasts as long as the connection.
std::optional<QDBusObjectPath> openSession(const QDBusConnection& bus)
{
    QDBusInterface service(QString::fromLatin1(secretsName), QString::fromLatin1(servicePath),
                           QString::fromLatin1(serviceInterface), bus);
    const QDBusMessage opened =
        service.call(QStringLiteral("OpenSession"), QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString())));
    // OpenSession answers with two values, the algorithm's output and then the session's path, so
    // the path is at index 1 and a shorter reply counts as a failure.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return std::nullopt;
    return qvariant_cast<QDBusObjectPath>(opened.arguments().at(1));
}

// One property of an item, read through the bus's own properties interface,
// which hands over types the interface object cannot describe.
QVariant itemProperty(const QDBusConnection& bus, const QString& path, const QString& name)
{
    QDBusInterface properties(QString::fromLatin1(secretsName), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                              bus);
    const QDBusReply<QDBusVariant> read =
        properties.call(QStringLiteral("Get"), QString::fromLatin1(itemInterface), name);
    // Get wraps the value in a D-Bus variant, which is taken off here; a failed read gives an
    // invalid QVariant.
    return read.isValid() ? read.value().variant() : QVariant();
}

} // namespace

SecretServiceSession::SecretServiceSession(Login login)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    switch (login) {
    // Removed rather than left alone, so a value inherited from the test's own environment cannot
    // choose the login state.
    case Login::unlocked:
        environment.remove(QStringLiteral("TAVRIN_SECRET_SERVICE_LOGIN"));
        break;
    case Login::none:
        environment.insert(QStringLiteral("TAVRIN_SECRET_SERVICE_LOGIN"), QStringLiteral("none"));
        break;
    }
    // The script starts a session of its own only outside one.
    environment.remove(QStringLiteral("TAVRIN_SECRET_SERVICE_SESSION"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_session.setProcessEnvironment(environment);
    // Errors go to the test's own stderr, while stdout stays readable here for the address.
    m_session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It says where its bus is and lasts until its input closes.
    m_session.start(QStringLiteral(WITH_SECRET_SERVICE_SCRIPT),
                    {QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("printf '%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null")});
    // Waits for a whole line, so a half-written address is not read. A process that has ended
    // stops the wait early, and a timeout leaves the address empty.
    if (!waitUntil([this] { return m_session.canReadLine() || m_session.state() == QProcess::NotRunning; },
                   std::chrono::seconds(60)))
        return;
    m_address = QString::fromUtf8(m_session.readLine()).trimmed();
}

SecretServiceSession::~SecretServiceSession()
{
    // End of input makes cat exit, which lets the script finish by itself. Only after 30 seconds
    // is it killed, and the last wait, which returns at once if it has already ended, collects the
    // killed process.
    m_session.closeWriteChannel();
    if (!m_session.waitForFinished(30'000))
        m_session.kill();
    m_session.waitForFinished(10'000);
}

bool SecretServiceSession::copyItem(const QString& service, const QString& name) const
{
    // Both types must be registered before the first call that sends or reads them; registering
    // again on a later copy does no harm.
    qDBusRegisterMetaType<ServiceSecret>();
    qDBusRegisterMetaType<ItemAttributes>();
    const QDBusConnection from = QDBusConnection::sessionBus();
    // Qt hands back the existing connection when a name is already in use, so a fixed name could
    // give a second copy the bus of another session.
    const QString connectionName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDBusConnection to = QDBusConnection::connectToBus(m_address, connectionName);
    // A lambda, so that each early return still reaches the disconnect below, after the interface
    // objects made inside are gone.
    const auto copied = [&] {
        const std::optional<QDBusObjectPath> fromSession = openSession(from);
        const std::optional<QDBusObjectPath> toSession = openSession(to);
        if (!fromSession || !toSession)
            return false;
        QDBusInterface fromService(QString::fromLatin1(secretsName), QString::fromLatin1(servicePath),
                                   QString::fromLatin1(serviceInterface), from);
        const QDBusMessage found = fromService.call(
            QStringLiteral("SearchItems"),
            QVariant::fromValue(ItemAttributes{{QStringLiteral("user"), name}, {QStringLiteral("server"), service}}));
        if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
            return false;
        // SearchItems lists unlocked items first and locked ones second. Only the first list is
        // read, so a locked item counts as not found.
        const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
        // Exactly one match is required: with none there is nothing to copy, and with two it would
        // be unclear which is meant.
        if (unlocked.size() != 1)
            return false;
        QDBusInterface item(QString::fromLatin1(secretsName), unlocked.front().path(), QString::fromLatin1(itemInterface),
                            from);
        const QDBusReply<ServiceSecret> secret = item.call(QStringLiteral("GetSecret"), QVariant::fromValue(*fromSession));
        if (!secret.isValid())
            return false;
        ServiceSecret carried = secret.value();
        // The session path means something only on the bus that issued it, so it is swapped for
        // the receiver's. In a plain session the value is not encrypted, so it needs no other
        // change.
        carried.session = *toSession;
        const QString path = unlocked.front().path();
        // CreateItem takes properties by their full interface names. The attributes arrive as a
        // raw D-Bus argument and are cast to a map first, so that they go out again as a
        // string-to-string dictionary.
        const QVariantMap properties{
            {QStringLiteral("org.freedesktop.Secret.Item.Label"), itemProperty(from, path, QStringLiteral("Label"))},
            {QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
             QVariant::fromValue(qdbus_cast<ItemAttributes>(itemProperty(from, path, QStringLiteral("Attributes"))))}};
        QDBusInterface collection(QString::fromLatin1(secretsName), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                  QStringLiteral("org.freedesktop.Secret.Collection"), to);
        // The final true asks the service to replace an item with the same attributes, so copying
        // twice leaves one item.
        const QDBusMessage made = collection.call(QStringLiteral("CreateItem"), properties,
                                                  QVariant::fromValue(carried), true);
        return made.type() == QDBusMessage::ReplyMessage;
    }();
    QDBusConnection::disconnectFromBus(connectionName);
    return copied;
}
