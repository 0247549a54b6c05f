/*
 * Turns a failure kind into text for the log and the user: the kind picks a fixed sentence and,
 * for each kind but notFound, a remedy, and the stored detail goes between the two.
 */
#include "platform/keychain_error.h"

#include <QStringList>

QString KeychainError::message() const
{
    QString sentence;
    QString remedy;
    switch (m_kind) {
    case Kind::notFound:
        sentence = QStringLiteral("The keyring holds no such item.");
        break;
    case Kind::unreachable:
        sentence = QStringLiteral("No keyring answered.");
        remedy = QStringLiteral("Tavrin keeps its secrets in the desktop's keyring; start one (GNOME Keyring or "
                                "KWallet, for example), then try again.");
        break;
    case Kind::denied:
        sentence = QStringLiteral("The keyring refused access.");
        remedy = QStringLiteral("Unlock the keyring when it asks, then try again.");
        break;
    case Kind::noLoginKeyring:
        sentence = QStringLiteral("There is no login keyring for Tavrin to keep its secrets in.");
        remedy = QStringLiteral("Create one in the desktop's keyring tool, or make another keyring the default there, "
                                "then try again.");
        break;
    case Kind::failed:
        sentence = QStringLiteral("The keyring failed.");
        remedy = QStringLiteral("Try again; if it keeps failing, restarting the desktop's keyring usually helps.");
        break;
    }
    // Empty parts are skipped so that no stray space appears: notFound without a detail gives its
    // sentence alone, while unreachable with "It did not answer in time." gives sentence, detail
    // and remedy, in that order.
    QStringList parts{sentence};
    for (const QString& part : {m_detail, remedy})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u' ');
}
