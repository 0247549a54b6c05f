/*
 * Makes and checks HS256 tokens and computes time-based one-time codes, all through one HMAC
 * helper that takes the digest as an argument. Signing and checking run it over the same bytes,
 * the encoded header and payload joined by a dot, so a token verifies only with the secret that
 * signed it. Codes decode their base32 secret with the alphabet that new secrets are drawn from.
 * Nothing is kept between calls.
 */
#include "support/account/signed_tokens.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr char base32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

QByteArray hmac(const EVP_MD* digest, const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(digest, key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(data.constData()),
         size_t(data.size()), out, &length);
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

// Gathers five bits a character and emits a byte once eight are there; a rest under eight bits is
// dropped. "MY" is 01100 11000, which gives the one byte 0x66.
QByteArray base32Decoded(const QByteArray& text)
{
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const char* at = strchr(base32Alphabet, c);
        // strchr also finds the terminating null, so a zero byte needs its own test. Characters
        // outside the alphabet, lower case and "=" among them, are skipped, not refused.
        if (!at || !c)
            continue;
        buffer = (buffer << 5) | quint32(at - base32Alphabet);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((buffer >> bits) & 0xff));
        }
    }
    return bytes;
}

} // namespace

QByteArray SignedTokens::sign(const QJsonObject& claims, const QByteArray& secret)
{
    const QByteArray head = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(base64url) + '.'
                            + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64url);
    return head + '.' + hmac(EVP_sha256(), secret, head).toBase64(base64url);
}

std::optional<QJsonObject> SignedTokens::verified(const QByteArray& token, const QByteArray& secret)
{
    const qsizetype lastDot = token.lastIndexOf('.');
    if (lastDot < 0 || token.count('.') != 2)
        return std::nullopt;
    // The MAC covers the text as received, before anything in it is parsed. An "exp" claim is not
    // looked at here; the caller compares it with its own clock.
    const QByteArray expected = hmac(EVP_sha256(), secret, token.first(lastDot));
    const auto signature = QByteArray::fromBase64Encoding(token.sliced(lastDot + 1), base64url);
    // The sizes must match first, as CRYPTO_memcmp reads that many bytes from both sides.
    if (!signature || signature.decoded.size() != expected.size()
        || CRYPTO_memcmp(signature.decoded.constData(), expected.constData(), size_t(expected.size())) != 0)
        return std::nullopt;
    const auto payload = QByteArray::fromBase64Encoding(token.split('.').value(1), base64url);
    const QJsonDocument claims = QJsonDocument::fromJson(payload.decoded);
    if (!payload || !claims.isObject())
        return std::nullopt;
    return claims.object();
}

QByteArray SignedTokens::totpCode(const QByteArray& base32Secret, qint64 unixTime)
{
    QByteArray counter(8, '\0');
    // The step number is written big-endian into eight bytes: second 59 is step 1, so only the
    // last byte is set.
    quint64 step = quint64(unixTime / 30);
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray digest = hmac(EVP_sha1(), base32Decoded(base32Secret), counter);
    // The offset is 0 to 15, so the four bytes read end at 18 at most, within SHA-1's 20. Masking
    // the top bit keeps the number below 2^31.
    const int offset = digest.back() & 0x0f;
    const quint32 number = (quint32(uchar(digest[offset]) & 0x7f) << 24) | (quint32(uchar(digest[offset + 1])) << 16)
                           | (quint32(uchar(digest[offset + 2])) << 8) | quint32(uchar(digest[offset + 3]));
    // Leading zeros belong to the code: a remainder of 42 becomes "000042".
    return QByteArray::number(number % 1000000).rightJustified(6, '0');
}

QByteArray SignedTokens::newTotpSecret()
{
    QByteArray secret;
    for (int i = 0; i < 32; ++i)
        secret.append(base32Alphabet[QRandomGenerator::system()->bounded(32)]);
    return secret;
}
