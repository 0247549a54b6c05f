#include "platform/signed_grants.h"

#include "platform/defaults.h"
#include "platform/log.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

// As long as the HMAC-SHA256 output; a stored key of any other length is not used.
constexpr qsizetype signingKeyBytes = 32;

// The HMAC-SHA256 of the key's name, a zero byte and the value: names hold no
// zero byte, so no other name and value give the same message.
QByteArray grantSignature(const QByteArray& signingKey, QStringView key, const QByteArray& value)
{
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
    return !wanted.isEmpty() && given.size() == wanted.size() &&
           CRYPTO_memcmp(given.constData(), wanted.constData(), size_t(given.size())) == 0;
}

} // namespace

SignedGrants::SignedGrants(Keychain keychain) : m_keychain(std::move(keychain)) {}

std::optional<QByteArray> SignedGrants::read(const Defaults& defaults, QStringView key, QStringView signatureKey)
{
    const std::optional<QByteArray> value = defaults.dataValue(key);
    if (!value)
        return std::nullopt;
    const QByteArray signatureText = defaults.stringValue(signatureKey).value_or(QString()).toLatin1();
    const QByteArray stored = *value + '\0' + signatureText;
    const std::expected<QByteArray, KeychainError> signing = signingKey(WhenMissing::fail);
    if (!signing) {
        reject(key, stored, signing.error().message());
        return std::nullopt;
    }
    if (!signatureMatches(QByteArray::fromBase64(signatureText), grantSignature(*signing, key, *value))) {
        reject(key, stored, QStringLiteral("it does not match its signature."));
        return std::nullopt;
    }
    m_lastRejection.remove(key.toString());
    return value;
}

std::expected<void, KeychainError> SignedGrants::write(Defaults& defaults, QStringView key, QStringView signatureKey,
                                                       const QByteArray& value)
{
    const std::expected<QByteArray, KeychainError> signing = signingKey(WhenMissing::create);
    if (!signing) {
        qCWarning(lcKeychain).noquote() << QStringLiteral("The stored %1 is removed, as it cannot be signed: %2")
                                               .arg(key, signing.error().message());
        defaults.remove(key);
        defaults.remove(signatureKey);
        return std::unexpected(signing.error());
    }
    defaults.setData(key, value);
    defaults.setString(signatureKey, QString::fromLatin1(grantSignature(*signing, key, value).toBase64()));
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

std::expected<QByteArray, KeychainError> SignedGrants::signingKey(WhenMissing whenMissing)
{
    if (m_signingKey)
        return *m_signingKey;
    const QString name = signingKeyName.toString();
    std::expected<QByteArray, KeychainError> stored = m_keychain.read(name);
    if (stored && stored->size() != signingKeyBytes)
        stored = std::unexpected(KeychainError(
            KeychainError::Kind::notFound, QStringLiteral("An item of that name is there but holds no signing key.")));
    if (stored) {
        m_signingKey = *stored;
        return *stored;
    }
    if (stored.error().kind() != KeychainError::Kind::notFound || whenMissing == WhenMissing::fail)
        return std::unexpected(stored.error());

    QByteArray fresh(signingKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), int(fresh.size())) != 1)
        return std::unexpected(
            KeychainError(KeychainError::Kind::failed, QStringLiteral("No random bytes for a signing key.")));
    if (const std::expected<void, KeychainError> written = m_keychain.write(name, fresh); !written)
        return std::unexpected(written.error());
    m_signingKey = fresh;
    return fresh;
}
