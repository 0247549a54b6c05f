#pragma once

#include <QString>

#include <utility>

// Why the keychain did not read, write or remove an item. The detail is the
// app's own explanation, never the keyring's or the bus's words (those go to
// the log); no secret ever goes into it.
class KeychainError {
public:
    enum class Kind {
        notFound,       // the service holds no item under that name
        unreachable,    // no keychain answered: no session bus, no backend, or no answer in time
        denied,         // the keychain refused, or the user declined to unlock it
        noLoginKeyring, // the Secret Service has no default collection for a new item
        failed,         // anything else the keychain reported
    };

    KeychainError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }

    // Full sentences for the log and the user: what went wrong, and what to
    // do about it.
    QString message() const;

private:
    Kind m_kind;
    QString m_detail;
};
