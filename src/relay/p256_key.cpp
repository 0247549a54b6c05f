#include "relay/p256_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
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

std::optional<PrivateKey> PrivateKey::fromScalar(const QByteArray& scalar)
{
    if (scalar.size() != coordinateSize)
        return std::nullopt;
    using GroupHandle = std::unique_ptr<EC_GROUP, decltype(&EC_GROUP_free)>;
    using PointHandle = std::unique_ptr<EC_POINT, decltype(&EC_POINT_free)>;
    using NumberHandle = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;
    GroupHandle group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1), EC_GROUP_free);
    NumberHandle number(BN_bin2bn(reinterpret_cast<const unsigned char*>(scalar.constData()), coordinateSize, nullptr),
                        BN_clear_free);
    if (!group || !number || BN_is_zero(number.get()) || BN_cmp(number.get(), EC_GROUP_get0_order(group.get())) >= 0)
        return std::nullopt;
    // OpenSSL keeps no public half for a key made from its scalar alone, so
    // the point is computed here for the key to carry.
    PointHandle point(EC_POINT_new(group.get()), EC_POINT_free);
    QByteArray x963(pointSize, '\0');
    if (!point || EC_POINT_mul(group.get(), point.get(), number.get(), nullptr, nullptr, nullptr) != 1
        || EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED,
                              reinterpret_cast<unsigned char*>(x963.data()), size_t(pointSize), nullptr)
            != size_t(pointSize))
        return std::nullopt;
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    if (build) {
        OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_PRIV_KEY, number.get());
        OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, x963.constData(), size_t(x963.size()));
        params = OSSL_PARAM_BLD_to_param(build);
    }
    CtxHandle ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    const bool made = params && ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1
        && EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params) == 1;
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    if (!made)
        return std::nullopt;
    return PrivateKey(shared(key));
}

QByteArray PrivateKey::scalar() const
{
    BIGNUM* number = nullptr;
    if (EVP_PKEY_get_bn_param(m_key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &number) != 1)
        return {};
    QByteArray bytes(coordinateSize, '\0');
    BN_bn2binpad(number, reinterpret_cast<unsigned char*>(bytes.data()), coordinateSize);
    BN_clear_free(number);
    return bytes;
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
