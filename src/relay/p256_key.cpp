#include "relay/p256_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace MacLink {

namespace {

constexpr int coordinateSize = 32;
constexpr int pointSize = 1 + 2 * coordinateSize;

struct CtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct SigFree {
    void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); }
};
using CtxHandle = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;
using MdCtxHandle = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using SigHandle = std::unique_ptr<ECDSA_SIG, SigFree>;

std::shared_ptr<evp_pkey_st> shared(EVP_PKEY* key)
{
    return std::shared_ptr<evp_pkey_st>(key, PkeyFree());
}

QByteArray encodedPoint(EVP_PKEY* key)
{
    unsigned char* bytes = nullptr;
    const size_t size = EVP_PKEY_get1_encoded_public_key(key, &bytes);
    QByteArray point(reinterpret_cast<const char*>(bytes), qsizetype(size));
    OPENSSL_free(bytes);
    return point;
}

// The DER form OpenSSL verifies, from the link's raw r and s.
std::optional<QByteArray> derFromRaw(const QByteArray& raw)
{
    if (raw.size() != 2 * coordinateSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    SigHandle sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(bytes, coordinateSize, nullptr);
    BIGNUM* s = BN_bin2bn(bytes + coordinateSize, coordinateSize, nullptr);
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    const int size = i2d_ECDSA_SIG(sig.get(), &der);
    if (size <= 0)
        return std::nullopt;
    QByteArray out(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return out;
}

} // namespace

void PkeyFree::operator()(evp_pkey_st* key) const
{
    EVP_PKEY_free(key);
}

std::optional<PublicKey> PublicKey::fromX963(const QByteArray& bytes)
{
    if (bytes.size() != pointSize || bytes.front() != '\x04')
        return std::nullopt;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<char*>(bytes.constData()), size_t(bytes.size())),
        OSSL_PARAM_construct_end(),
    };
    // Decoding the point refuses one off the curve, which would otherwise
    // let a peer learn the private key through key agreement.
    CtxHandle ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
        return std::nullopt;
    return PublicKey(shared(key), bytes);
}

bool PublicKey::verifies(const QByteArray& message, const QByteArray& signature) const
{
    const auto der = derFromRaw(signature);
    if (!der)
        return false;
    MdCtxHandle ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit_ex(ctx.get(), nullptr, "SHA256", nullptr, nullptr, m_key.get(), nullptr) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(der->constData()), size_t(der->size()),
                            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
        == 1;
}

PrivateKey PrivateKey::generate()
{
    return PrivateKey(shared(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")));
}

PublicKey PrivateKey::publicKey() const
{
    EVP_PKEY_up_ref(m_key.get());
    return PublicKey(shared(m_key.get()), encodedPoint(m_key.get()));
}

QByteArray PrivateKey::sign(const QByteArray& message) const
{
    MdCtxHandle ctx(EVP_MD_CTX_new());
    size_t size = 0;
    if (!ctx || EVP_DigestSignInit_ex(ctx.get(), nullptr, "SHA256", nullptr, nullptr, m_key.get(), nullptr) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()))
            != 1)
        return {};
    QByteArray der(qsizetype(size), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    if (EVP_DigestSign(ctx.get(), out, &size, reinterpret_cast<const unsigned char*>(message.constData()),
                       size_t(message.size()))
        != 1)
        return {};
    const auto* in = reinterpret_cast<const unsigned char*>(der.constData());
    SigHandle sig(d2i_ECDSA_SIG(nullptr, &in, long(size)));
    if (!sig)
        return {};
    QByteArray raw(2 * coordinateSize, '\0');
    auto* rawBytes = reinterpret_cast<unsigned char*>(raw.data());
    BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), rawBytes, coordinateSize);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), rawBytes + coordinateSize, coordinateSize);
    return raw;
}

std::optional<QByteArray> PrivateKey::sharedSecret(const PublicKey& peer) const
{
    CtxHandle ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key.get(), nullptr));
    size_t size = 0;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.m_key.get()) != 1
        || EVP_PKEY_derive(ctx.get(), nullptr, &size) != 1)
        return std::nullopt;
    QByteArray secret(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &size) != 1)
        return std::nullopt;
    secret.resize(qsizetype(size));
    return secret;
}

} // namespace MacLink
