#include "relay/pairing_checks.h"

#include <QCryptographicHash>

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace MacLink {

namespace {

// Shared with the phone's program, which must use these exact bytes. Both
// pairing labels open with the same versioned line and name their purpose on
// the second; the seal label has no line feed. In hexadecimal:
//   commitment, 21 bytes: 74 61 76 72 69 6e 2d 70 61 69 72 2f 32 0a 63 6f 6d 6d 69 74 0a
//                         ("tavrin-pair/2", LF, "commit", LF)
//   code, 19 bytes:       74 61 76 72 69 6e 2d 70 61 69 72 2f 32 0a 63 6f 64 65 0a
//                         ("tavrin-pair/2", LF, "code", LF)
//   seal, 19 bytes:       74 61 76 72 69 6e 2d 72 65 6c 61 79 2d 73 65 61 6c 2f 31
//                         ("tavrin-relay-seal/1"), the HKDF salt of the seal key
constexpr QByteArrayView commitmentLabel = "tavrin-pair/2\ncommit\n";
constexpr QByteArrayView codeLabel = "tavrin-pair/2\ncode\n";
constexpr QByteArrayView sealLabel = "tavrin-relay-seal/1";
static_assert(commitmentLabel.size() == 21 && codeLabel.size() == 19 && sealLabel.size() == 19);

constexpr int sealKeySize = 32;

struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

} // namespace

QByteArray commitment(const QByteArray& signingKey, const QByteArray& agreementKey, const QByteArray& macKey,
                      const QByteArray& nonce)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(commitmentLabel);
    hash.addData(signingKey);
    hash.addData(agreementKey);
    hash.addData(macKey);
    hash.addData(nonce);
    return hash.result();
}

QByteArray pairingCodeLabel()
{
    return codeLabel.toByteArray();
}

QString pairingCode(const QByteArray& bytes)
{
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    const auto* d = reinterpret_cast<const unsigned char*>(digest.constData());
    const quint32 number = (quint32(d[0]) << 24) | (quint32(d[1]) << 16) | (quint32(d[2]) << 8) | quint32(d[3]);
    const QString digits = QStringLiteral("%1").arg(number % 1'000'000, 6, 10, QLatin1Char('0'));
    return digits.left(3) + QLatin1Char(' ') + digits.right(3);
}

std::optional<QByteArray> deriveSealKey(const QByteArray& sharedSecret, const QString& deviceID, const QString& macID)
{
    QByteArray salt = sealLabel.toByteArray();
    QByteArray info = deviceID.toUtf8() + '|' + macID.toUtf8();
    QByteArray secret = sharedSecret;
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret.data(), size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt.data(), size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray key(sealKeySize, '\0');
    if (!ctx || EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), params) != 1)
        return std::nullopt;
    return key;
}

} // namespace MacLink
