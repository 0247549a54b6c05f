/*
 * Finds out whether a new keychain item has a collection to go into by asking the session bus two
 * blocking questions: which object the alias "default" names, then whether that object still
 * exists. The second is asked only when the first gave a real path. Only a clear no counts as
 * missing; a failed or late call counts as unknown.
 */
#include "platform/keyring_default.h"

#include "platform/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
// An answer takes milliseconds; a service that never answers (a prompt
// nobody sees) leaves the question to the write, which waits for it.
constexpr int keyringQuestionLimit = 5'000;

// Blocks the calling thread, and `find` may call it twice, so the limit counts per question: up to
// 10 seconds in all.
QDBusMessage askBus(const QDBusMessage& call)
{
    return QDBusConnection::sessionBus().call(call, QDBus::Block, keyringQuestionLimit);
}

} // namespace

namespace KeyringDefault {

Found find()
{
    QDBusMessage alias =
        QDBusMessage::createMethodCall(secretsName, QStringLiteral("/org/freedesktop/secrets"),
                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage named = askBus(alias);
    if (named.type() != QDBusMessage::ReplyMessage || named.arguments().isEmpty())
        return Found::unknown;
    const QString path = qvariant_cast<QDBusObjectPath>(named.arguments().constFirst()).path();
    // The service answers an unset alias with the path "/", not with an error.
    if (path.isEmpty() || path == u"/") {
        qCWarning(lcKeychain) << "The Secret Service has no default collection (no login keyring)";
        return Found::missing;
    }
    // The alias may still name a collection that was deleted.
    QDBusMessage label = QDBusMessage::createMethodCall(secretsName, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
    label << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Label");
    const QDBusMessage labelled = askBus(label);
    // The label's text is not used: a normal reply is proof enough that the collection exists.
    if (labelled.type() == QDBusMessage::ReplyMessage)
        return Found::present;
    const QString error = labelled.errorName();
    const bool gone = error == u"org.freedesktop.DBus.Error.UnknownObject" ||
                      error == u"org.freedesktop.DBus.Error.UnknownMethod" ||
                      error == u"org.freedesktop.Secret.Error.NoSuchObject";
    // A timeout, for one, says nothing about the collection, so it must not be reported as
    // missing.
    if (!gone)
        return Found::unknown;
    qCWarning(lcKeychain).noquote() << "The default collection" << path << "is not there:" << labelled.errorMessage();
    return Found::missing;
}

} // namespace KeyringDefault
