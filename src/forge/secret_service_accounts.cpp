#include "forge/secret_service_accounts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

namespace {

constexpr int secretServiceTimeoutMs = 10000;
const QString secretsBus = QStringLiteral("org.freedesktop.secrets");

using Attributes = QMap<QString, QString>;

QList<QDBusObjectPath> objectPaths(const QVariant& value)
{
    return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
}

std::optional<Attributes> itemAttributes(const QDBusConnection& bus, const QDBusObjectPath& item)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        secretsBus, item.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Attributes");
    const QDBusMessage reply = bus.call(get, QDBus::Block, secretServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant attributes = reply.arguments().front().value<QDBusVariant>().variant();
    return qdbus_cast<Attributes>(attributes.value<QDBusArgument>());
}

} // namespace

QStringList secretServiceAccounts(const QString& service)
{
    qDBusRegisterMetaType<Attributes>();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage search =
        QDBusMessage::createMethodCall(secretsBus, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes{{QStringLiteral("server"), service}});
    const QDBusMessage reply = bus.call(search, QDBus::Block, secretServiceTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return {};
    QStringList accounts;
    // Attributes can be read from locked items too.
    for (const QVariant& paths : reply.arguments())
        for (const QDBusObjectPath& item : objectPaths(paths))
            if (const std::optional<Attributes> attributes = itemAttributes(bus, item);
                attributes && attributes->value(QStringLiteral("server")) == service)
                accounts.append(attributes->value(QStringLiteral("user")));
    return accounts;
}
