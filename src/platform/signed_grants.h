#pragma once

#include "platform/keychain.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringView>
#include <QTimer>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

class Defaults;

// Grants the user gave (which repositories may run language tools, what an
// agent may run) are kept in the settings file, which agents can write too. So
// each is stored with an HMAC-SHA256 over its key and value, made with a key
// that only the keychain holds: a value that anyone else wrote or changed, or
// copied from another key, has no matching signature and is not taken, so the
// user is asked again.
//
// The keychain is asked for the signing key when the object is made, without
// waiting: a keychain that does not answer (a locked one whose prompt nobody
// answers) would hold the interface. Until it answers, no grant can be
// checked, and writes are kept to be signed once it does; `keyAnswered` then
// tells the callers to check again. One that has not answered within
// `Keychain::answerLimit` counts as failed. The key is made on the first write
// when the keychain has none, and kept for the life of the object, so the app
// holds one object for the process. Use on the interface thread.
class SignedGrants : public QObject {
    Q_OBJECT

public:
    // The keychain item that holds the signing key.
    static constexpr QStringView signingKeyName = u"grantSigningKey";

    // Gives the new value to store from the trusted one, none when there is
    // no trusted value.
    using Change = std::function<QByteArray(const std::optional<QByteArray>& trusted)>;

    explicit SignedGrants(Keychain keychain, QObject* parent = nullptr);

    // Whether the keychain still owes the signing key, so that no grant can be
    // checked yet.
    bool waitsForKeychain() const { return !m_signingKey.has_value(); }

    // The data stored under `key` when `signatureKey` holds its signature.
    // Nothing when there is none, when the signature does not match, when the
    // keychain failed, or while it has not answered; why is logged, once for
    // each stored value and reason, as a grant is read again and again.
    std::optional<QByteArray> read(const Defaults& defaults, QStringView key, QStringView signatureKey);

    // Stores what `change` makes of the trusted value under `key` and its
    // signature under `signatureKey`, at once or, while the keychain has not
    // answered, once it does. When the keychain cannot sign, both are removed
    // instead, so no earlier grant outlives the user's newer answer, and the
    // error is logged, and returned when it is known at once.
    std::expected<void, KeychainError> write(Defaults& defaults, QStringView key, QStringView signatureKey,
                                             const Change& change);

Q_SIGNALS:
    // The keychain answered for the signing key, or failed to: checks made
    // while it had not have their answer now.
    void keyAnswered();

private:
    void askForKey();
    void keyRead(std::expected<QByteArray, KeychainError> stored);
    void createKey();
    void settle(std::expected<QByteArray, KeychainError> key);
    std::expected<void, KeychainError> sign(Defaults& defaults, QStringView key, QStringView signatureKey,
                                            const Change& change);
    void reject(QStringView key, const QByteArray& stored, const QString& reason);

    Keychain m_keychain;
    // None while the keychain owes its answer; a missing item (`notFound`) is
    // made at the first write.
    std::optional<std::expected<QByteArray, KeychainError>> m_signingKey;
    // Writes made while the keychain owed its answer, in their order.
    std::vector<std::function<void()>> m_waitingWrites;
    QTimer m_answerLimit;
    // By key: the stored value, signature and reason last logged.
    QHash<QString, QByteArray> m_lastRejection;
};
