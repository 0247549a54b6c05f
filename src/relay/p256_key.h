#pragma once

#include <QByteArray>

#include <expected>
#include <memory>
#include <optional>

struct evp_pkey_st;

namespace MacLink {

struct PkeyFree {
    void operator()(evp_pkey_st* key) const;
};

// A P-256 public key as the link carries it: the 65-byte uncompressed X9.63
// point. Both a device's signing key and a key-agreement key take this form.
class PublicKey {
public:
    // None unless the bytes are an uncompressed point on the curve.
    static std::optional<PublicKey> fromX963(const QByteArray& bytes);

    QByteArray x963() const { return m_x963; }
    // Whether `signature` (raw r then s, 32 bytes each) is an ECDSA SHA-256
    // signature of `message` under this key. Any other signature form is false.
    bool verifies(const QByteArray& message, const QByteArray& signature) const;

private:
    friend class PrivateKey;
    PublicKey(std::shared_ptr<evp_pkey_st> key, QByteArray x963) : m_key(std::move(key)), m_x963(std::move(x963)) {}

    std::shared_ptr<evp_pkey_st> m_key;
    QByteArray m_x963;
};

// A P-256 key pair made here. Its private half leaves the object only as the
// 32-byte scalar that the keychain keeps; nothing else reads it out, so it
// cannot reach a log line or an error text.
class PrivateKey {
public:
    static PrivateKey generate();
    // None unless `scalar` is 32 bytes of a valid private key (1 to n-1).
    static std::optional<PrivateKey> fromScalar(const QByteArray& scalar);

    // The 32-byte big-endian private scalar, for the keychain alone.
    QByteArray scalar() const;

    PublicKey publicKey() const;
    // The raw 64-byte ECDSA SHA-256 signature of `message`.
    QByteArray sign(const QByteArray& message) const;
    // The 32-byte shared secret of key agreement with `peer`.
    std::optional<QByteArray> sharedSecret(const PublicKey& peer) const;

private:
    explicit PrivateKey(std::shared_ptr<evp_pkey_st> key) : m_key(std::move(key)) {}

    std::shared_ptr<evp_pkey_st> m_key;
};

} // namespace MacLink
