#pragma once

#include "platform/keychain_error.h"
#include "platform/wait_for_answer.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>

// Secrets kept in the desktop's keychain (the Secret Service), as items of one
// service, each under a name. There is no plain-file fallback: when no keychain
// answers, the call fails.
//
// A call given a context returns at once and answers on the context's thread
// once the keychain does, however long that takes (a locked keychain waits
// for the user), unless the context is gone by then; without a session bus
// it answers before it returns. A call without one waits
// for the answer, running the event loop without user input meanwhile, for at
// most `answerLimit`, so callers that wait read a secret once and keep it.
// The interface thread never waits: a keychain that does not answer would
// hold the whole app.
class Keychain {
public:
    template <typename T> using Done = std::function<void(std::expected<T, KeychainError>)>;

    // A bound against a keychain that never answers, long enough for the user
    // to answer the desktop's prompt to unlock it.
    static constexpr std::chrono::minutes answerLimit{2};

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

    void read(const QString& name, const QObject* context, Done<QByteArray> done) const;
    void write(const QString& name, const QByteArray& secret, const QObject* context, Done<void> done) const;
    void remove(const QString& name, const QObject* context, Done<void> done) const;

    // The asynchronous call `ask`, waited for within `answerLimit`.
    template <typename T> static std::expected<T, KeychainError> waitFor(const std::function<void(const QObject*, Done<T>)>& ask)
    {
        return waitForAnswer<std::expected<T, KeychainError>>(ask, answerLimit)
            .value_or(std::unexpected(
                KeychainError(KeychainError::Kind::unreachable, QStringLiteral("It did not answer in time."))));
    }

private:
    QString m_service;
};
