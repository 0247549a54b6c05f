/*
 * Keeps values in the settings beside an HMAC made with a key from the keychain, and hands a value
 * back only when the two match. The keychain answers later: until `settle` stores a key or an
 * error in `m_signingKey`, reads give nothing and writes queue in `m_waitingWrites`. A key is made
 * only when a write needs one and the keychain has none. Once that is decided, `settle` runs the
 * queue and emits `keyAnswered`, the moment to read again.
 */
#include "platform/signed_grants.h"

#include "platform/defaults.h"
#include "platform/log.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <utility>

namespace {

// As long as the HMAC-SHA256 output; a stored key of any other length is not used.
constexpr qsizetype signingKeyBytes = 32;

// The HMAC-SHA256 of the key's name, a zero byte and the value: names hold no
// zero byte, so no other name and value give the same message.
QByteArray grantSignature(const QByteArray& signingKey, QStringView key, const QByteArray& value)
{
    // Without the zero byte, the name "ab" with the value "c" would sign the same bytes as the
    // name "a" with the value "bc".
    QByteArray message = key.toUtf8();
    message.append('\0');
    message.append(value);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), signingKey.constData(), int(signingKey.size()),
              reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), mac, &size))
        return {};
    return QByteArray(reinterpret_cast<const char*>(mac), qsizetype(size));
}

bool signatureMatches(const QByteArray& given, const QByteArray& wanted)
{
    // An empty `wanted` means the HMAC failed, and would otherwise equal an empty signature. The
    // sizes are compared first because CRYPTO_memcmp reads the same length from both.
    return !wanted.isEmpty() && given.size() == wanted.size() &&
           CRYPTO_memcmp(given.constData(), wanted.constData(), size_t(given.size())) == 0;
}

} // namespace

SignedGrants::SignedGrants(Keychain keychain, QObject* parent) : QObject(parent), m_keychain(std::move(keychain))
{
    m_answerLimit.setSingleShot(true);
    m_answerLimit.setInterval(Keychain::answerLimit);
    connect(&m_answerLimit, &QTimer::timeout, this, [this] {
        if (waitsForKeychain())
            settle(std::unexpected(
                KeychainError(KeychainError::Kind::unreachable, QStringLiteral("It did not answer in time."))));
    });
    askForKey();
}

std::optional<QByteArray> SignedGrants::read(const Defaults& defaults, QStringView key, QStringView signatureKey)
{
    const std::optional<QByteArray> value = defaults.dataValue(key);
    if (!value || waitsForKeychain())
        return std::nullopt;
    const QByteArray signatureText = defaults.stringValue(signatureKey).value_or(QString()).toLatin1();
    const QByteArray stored = *value + '\0' + signatureText;
    if (!*m_signingKey) {
        reject(key, stored, m_signingKey->error().message());
        return std::nullopt;
    }
    if (!signatureMatches(QByteArray::fromBase64(signatureText), grantSignature(**m_signingKey, key, *value))) {
        reject(key, stored, QStringLiteral("it does not match its signature."));
        return std::nullopt;
    }
    m_lastRejection.remove(key.toString());
    return value;
}

std::expected<void, KeychainError> SignedGrants::write(Defaults& defaults, QStringView key, QStringView signatureKey,
                                                       const Change& change)
{
    const bool keyToMake =
        !waitsForKeychain() && !*m_signingKey && m_signingKey->error().kind() == KeychainError::Kind::notFound;
    // A keychain error other than "not found" goes to `sign`, which removes the stored value and
    // returns the error; no new key is made over one that may still be there.
    if (!waitsForKeychain() && !keyToMake)
        return sign(defaults, key, signatureKey, change);
    // The key names are copied because their views may not live until the answer, while `defaults`
    // is held by reference and has to. A failure inside the queue reaches the log, not the caller.
    m_waitingWrites.push_back([this, &defaults, key = key.toString(), signatureKey = signatureKey.toString(), change] {
        (void)sign(defaults, key, signatureKey, change);
    });
    // The write is queued first, since `createKey` can settle at once when it gets no random
    // bytes, and that runs the queue.
    if (keyToMake)
        createKey();
    return {};
}

std::expected<void, KeychainError> SignedGrants::sign(Defaults& defaults, QStringView key, QStringView signatureKey,
                                                      const Change& change)
{
    if (!*m_signingKey) {
        qCWarning(lcKeychain).noquote() << QStringLiteral("The stored %1 is removed, as it cannot be signed: %2")
                                               .arg(key, m_signingKey->error().message());
        defaults.remove(key);
        defaults.remove(signatureKey);
        return std::unexpected(m_signingKey->error());
    }
    // `change` gets the old value only if its signature holds; otherwise it starts from nothing,
    // so a rejected value is not handed on to be signed anew.
    const QByteArray value = change(read(defaults, key, signatureKey));
    defaults.setData(key, value);
    defaults.setString(signatureKey, QString::fromLatin1(grantSignature(**m_signingKey, key, value).toBase64()));
    return {};
}

void SignedGrants::reject(QStringView key, const QByteArray& stored, const QString& reason)
{
    QByteArray& last = m_lastRejection[key.toString()];
    const QByteArray now = stored + '\0' + reason.toUtf8();
    if (last == now)
        return;
    last = now;
    qCWarning(lcKeychain).noquote() << QStringLiteral("The stored %1 is not trusted: %2").arg(key, reason);
}

void SignedGrants::askForKey()
{
    m_answerLimit.start();
    m_keychain.read(signingKeyName.toString(), this,
                    [this](std::expected<QByteArray, KeychainError> stored) { keyRead(std::move(stored)); });
}

void SignedGrants::keyRead(std::expected<QByteArray, KeychainError> stored)
{
    // Treated as not found so that the next write replaces the item with a usable key.
    if (stored && stored->size() != signingKeyBytes)
        stored = std::unexpected(KeychainError(
            KeychainError::Kind::notFound, QStringLiteral("An item of that name is there but holds no signing key.")));
    settle(std::move(stored));
}

void SignedGrants::createKey()
{
    m_signingKey.reset();
    QByteArray fresh(signingKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), int(fresh.size())) != 1)
        return settle(std::unexpected(
            KeychainError(KeychainError::Kind::failed, QStringLiteral("No random bytes for a signing key."))));
    m_answerLimit.start();
    // The key is taken into use only once it is stored; values signed with a lost key could not be
    // checked in a later run.
    m_keychain.write(
        signingKeyName.toString(), fresh, this, [this, fresh](const std::expected<void, KeychainError>& written) {
            settle(written ? std::expected<QByteArray, KeychainError>(fresh) : std::unexpected(written.error()));
        });
}

void SignedGrants::settle(std::expected<QByteArray, KeychainError> key)
{
    m_answerLimit.stop();
    m_signingKey = std::move(key);
    // The queue stays and no signal goes out until the new key, or the failure to make it, comes
    // back here.
    if (!*m_signingKey && m_signingKey->error().kind() == KeychainError::Kind::notFound && !m_waitingWrites.empty())
        return createKey();
    // The queue is emptied before it runs, so a write asked for meanwhile does not change the
    // container being walked.
    for (const std::function<void()>& waiting : std::exchange(m_waitingWrites, {}))
        waiting();
    Q_EMIT keyAnswered();
}

#include "moc_signed_grants.cpp"
