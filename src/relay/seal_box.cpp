/*
 * Encrypts and authenticates byte arrays with OpenSSL's AES-256-GCM, and reverses it. sealBox
 * draws a random nonce and builds the whole box in one buffer; openBox splits such a box by the
 * same sizes and returns the plaintext only once the tag has matched. Both need the same key and
 * context.
 */
#include "relay/seal_box.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace MacLink {

namespace {

constexpr int nonceSize = 12;
constexpr int tagSize = 16;
constexpr int keySize = 32;

// Frees the cipher context on every way out, the early error returns included.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherHandle = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

} // namespace

std::expected<QByteArray, LinkError> sealBox(const QByteArray& key, const QByteArray& plaintext,
                                             const QByteArray& context)
{
    const LinkError unsealable(LinkError::Kind::unsealable);
    if (key.size() != keySize)
        return std::unexpected(unsealable);
    // Five bytes of plaintext make a box of 12 + 5 + 16 = 33 bytes, with the tag starting at 17.
    QByteArray box(nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    // A nonce that is not fresh would repeat one under the same key, which
    // gives GCM's key away.
    if (RAND_bytes(out, nonceSize) != 1)
        return std::unexpected(unsealable);
    CipherHandle ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    // The steps run in this order and stop at the first failure. The context goes in before the
    // plaintext, with no output buffer, so it is authenticated but not stored in the box. The tag
    // exists only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), out) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &written, bytesOf(context), int(context.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), out + nonceSize, &written, bytesOf(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), out + nonceSize + written, &written) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, out + nonceSize + plaintext.size()) != 1)
        return std::unexpected(unsealable);
    return box;
}

std::expected<QByteArray, LinkError> openBox(const QByteArray& key, const QByteArray& box, const QByteArray& context)
{
    const LinkError unreadable(LinkError::Kind::unreadable);
    // A box of exactly 28 bytes passes: it holds an empty plaintext.
    if (key.size() != keySize || box.size() < nonceSize + tagSize)
        return std::unexpected(unreadable);
    const qsizetype cipherSize = box.size() - nonceSize - tagSize;
    QByteArray plaintext(cipherSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
    QByteArray tag = box.right(tagSize);
    CipherHandle ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    // The tag must be set before the final step, which compares it. By then the plaintext is
    // already in the buffer, unproven, so a failure there must not return it.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytesOf(key), bytesOf(box)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytesOf(context), int(context.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), out, &written, bytesOf(box) + nonceSize, int(cipherSize)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + written, &written) != 1)
        return std::unexpected(unreadable);
    return plaintext;
}

} // namespace MacLink
