#pragma once

#include "platform/keychain_error.h"

#include <QByteArray>
#include <QString>

#include <expected>

// Secrets kept in the desktop's keychain (the Secret Service), as items of one
// service, each under a name. There is no plain-file fallback: when no keychain
// answers, the call fails.
//
// Each call waits for the keychain's answer, running the event loop without
// user input meanwhile, so callers read a secret once and keep it. Use on the
// interface thread.
class Keychain {
public:
    // The app's service: its bundle identifier, with ".tests" appended under
    // the test host so that tests never see the user's items.
    static QString standardService();

    explicit Keychain(QString service = standardService());

    const QString& service() const { return m_service; }

    std::expected<QByteArray, KeychainError> read(const QString& name) const;
    // Replaces the item of that name, if any.
    std::expected<void, KeychainError> write(const QString& name, const QByteArray& secret) const;
    // Removing an item that is not there succeeds.
    std::expected<void, KeychainError> remove(const QString& name) const;

private:
    QString m_service;
};
