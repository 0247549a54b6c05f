#include "platform/keychain_error.h"

#include <QStringList>

QString KeychainError::message() const
{
    QString sentence;
    QString remedy;
    switch (m_kind) {
    case Kind::notFound:
        sentence = QStringLiteral("The keychain holds no such item.");
        break;
    case Kind::unreachable:
        sentence = QStringLiteral("No keychain answered.");
        remedy = QStringLiteral("Tavrin keeps its secrets in the desktop's keyring; start one (GNOME Keyring or "
                                "KWallet, for example), then try again.");
        break;
    case Kind::denied:
        sentence = QStringLiteral("The keychain refused access.");
        remedy = QStringLiteral("Unlock the keyring when it asks, then try again.");
        break;
    case Kind::failed:
        sentence = QStringLiteral("The keychain failed.");
        remedy = QStringLiteral("Try again; if it keeps failing, restarting the desktop's keyring usually helps.");
        break;
    }
    QStringList parts{sentence};
    for (const QString& part : {m_detail, remedy})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(u' ');
}
