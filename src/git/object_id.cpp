#include "git/object_id.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <openssl/evp.h>

#include <array>
#include <cstdint>

namespace {

constexpr qsizetype hexLength = 2 * qsizetype(ObjectID::size);

// Each byte's value as a hexadecimal digit, -1 for any other: one look-up a
// digit, as a history's commits name tens of thousands of ids.
constexpr std::array<std::int8_t, 256> digitValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[std::size_t(c)] = std::int8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[std::size_t(c)] = std::int8_t(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[std::size_t(c)] = std::int8_t(c - 'A' + 10);
    return values;
}();

// The value of one hexadecimal digit, or -1 for any other character.
constexpr int digitValue(char32_t c)
{
    return c < digitValues.size() ? digitValues[c] : -1;
}

char32_t codePoint(char c)
{
    return char32_t(static_cast<unsigned char>(c));
}

char32_t codePoint(QChar c)
{
    return c.unicode();
}

// Text of either width: a non-ASCII character is never a digit, and a text of
// 40 UTF-16 units holding one would be longer than 40 UTF-8 bytes anyway.
template <typename Text> std::optional<ObjectID> parseHex(Text hex)
{
    if (hex.size() != hexLength)
        return std::nullopt;
    ObjectID::Bytes bytes{};
    for (std::size_t i = 0; i < ObjectID::size; ++i) {
        const int high = digitValue(codePoint(hex[qsizetype(2 * i)]));
        const int low = digitValue(codePoint(hex[qsizetype(2 * i + 1)]));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = std::uint8_t(high << 4 | low);
    }
    return ObjectID(bytes);
}

} // namespace

std::optional<ObjectID> ObjectID::fromHex(QByteArrayView hex)
{
    return parseHex(hex);
}

std::optional<ObjectID> ObjectID::fromHex(QStringView hex)
{
    return parseHex(hex);
}

std::optional<ObjectID> ObjectID::fromRaw(QByteArrayView raw)
{
    if (raw.size() != qsizetype(size))
        return std::nullopt;
    Bytes bytes{};
    std::copy(raw.begin(), raw.end(), bytes.begin());
    return ObjectID(bytes);
}

ObjectID ObjectID::forBlob(QByteArrayView content)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData("blob " + QByteArray::number(content.size()));
    sha1.addData(QByteArrayView("\0", 1));
    sha1.addData(content);
    return *fromRaw(sha1.resultView());
}

ObjectID ObjectID::digest(QByteArrayView bytes)
{
    // OpenSSL's SHA-1 uses the processor's SHA instructions where there are
    // some; a large index is checked at every scan.
    Bytes digest{};
    EVP_Digest(bytes.data(), size_t(bytes.size()), digest.data(), nullptr, EVP_sha1(), nullptr);
    return ObjectID(digest);
}

QString ObjectID::hex() const
{
    return QString::fromLatin1(view().toByteArray().toHex());
}

QString ObjectID::shortHex() const
{
    return hex().left(7);
}

size_t qHash(const ObjectID& id, size_t seed) noexcept
{
    return qHashBits(id.bytes().data(), ObjectID::size, seed);
}
