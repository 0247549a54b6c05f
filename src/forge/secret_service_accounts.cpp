#include "forge/secret_service_accounts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMap>

#include <memory>

namespace {

constexpr int secretServiceTimeoutMs = 10000;
const QString secretsBus = QStringLiteral("org.freedesktop.secrets");

using Attributes = QMap<QString, QString>;

QList<QDBusObjectPath> objectPaths(const QVariant& value)
{
    return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
}

// Sends `message` and hands its reply to `then` on `context`'s thread; the
// watcher goes with the reply whether or not the context still lives.
void callLater(const QDBusConnection& bus, const QDBusMessage& message, const QObject* context,
               std::function<void(const QDBusMessage&)> then)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, secretServiceTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* answered) { then(answered->reply()); });
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

std::optional<Attributes> attributesIn(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant attributes = reply.arguments().front().value<QDBusVariant>().variant();
    return qdbus_cast<Attributes>(attributes.value<QDBusArgument>());
}

// The items' attributes come one reply each; the list is answered once the
// last has come, in the order the items were found.
struct Gathering {
    QList<std::optional<QString>> accounts;
    qsizetype waiting = 0;
    std::function<void(QStringList)> done;

    void take(qsizetype index, std::optional<QString> account)
    {
        accounts[index] = std::move(account);
        if (--waiting > 0)
            return;
        QStringList found;
        for (const std::optional<QString>& each : accounts)
            if (each)
                found.append(*each);
        done(found);
    }
};

} // namespace

void secretServiceAccounts(const QString& service, const QObject* context, std::function<void(QStringList)> done)
{
    qDBusRegisterMetaType<Attributes>();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return done({});
    QDBusMessage search =
        QDBusMessage::createMethodCall(secretsBus, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes{{QStringLiteral("server"), service}});
    callLater(bus, search, context, [bus, service, context, done = std::move(done)](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return done({});
        // Attributes can be read from locked items too.
        QList<QDBusObjectPath> items;
        for (const QVariant& paths : reply.arguments())
            items += objectPaths(paths);
        if (items.isEmpty())
            return done({});
        auto gathering = std::make_shared<Gathering>(
            Gathering{.accounts = QList<std::optional<QString>>(items.size()), .waiting = items.size(), .done = done});
        for (qsizetype index = 0; index < items.size(); ++index) {
            QDBusMessage get = QDBusMessage::createMethodCall(secretsBus, items[index].path(),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Attributes");
            callLater(bus, get, context, [gathering, index, service](const QDBusMessage& answer) {
                const std::optional<Attributes> attributes = attributesIn(answer);
                gathering->take(index, attributes && attributes->value(QStringLiteral("server")) == service
                                           ? std::optional(attributes->value(QStringLiteral("user")))
                                           : std::nullopt);
            });
        }
    });
}
