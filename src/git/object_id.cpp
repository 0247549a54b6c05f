#include "git/object_id.h"

#include <QHashFunctions>

#include <openssl/sha.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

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

namespace {

// The SHA-1 digest of the parts one after another, by OpenSSL's SHA-1
// routines themselves rather than its EVP interface: that one's first use in
// a process reads OpenSSL's configuration and loads its providers, over two
// milliseconds that a fresh process's first scan would wait for. Both use
// the processor's SHA instructions where there are some.
ObjectID::Bytes sha1Of(std::initializer_list<QByteArrayView> parts)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    SHA_CTX context;
    SHA1_Init(&context);
    for (const QByteArrayView part : parts)
        SHA1_Update(&context, part.data(), std::size_t(part.size()));
    ObjectID::Bytes digest{};
    SHA1_Final(digest.data(), &context);
#pragma GCC diagnostic pop
    return digest;
}

} // namespace

ObjectID ObjectID::forBlob(QByteArrayView content)
{
    const QByteArray header = "blob " + QByteArray::number(content.size());
    return ObjectID(sha1Of({header, QByteArrayView("\0", 1), content}));
}

ObjectID ObjectID::digest(QByteArrayView bytes)
{
    return ObjectID(sha1Of({bytes}));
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
