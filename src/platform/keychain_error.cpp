#include "platform/keychain_error.h"

QString KeychainError::message() const
{
    QString sentence;
    switch (m_kind) {
    case Kind::notFound:
        sentence = QStringLiteral("The keychain holds no such item.");
        break;
    case Kind::unreachable:
        sentence = QStringLiteral("No keychain answered.");
        break;
    case Kind::denied:
        sentence = QStringLiteral("The keychain refused access.");
        break;
    case Kind::failed:
        sentence = QStringLiteral("The keychain failed.");
        break;
    }
    return m_detail.isEmpty() ? sentence : sentence + u' ' + m_detail;
}
