#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// A git object id: the 20 bytes of a SHA-1 digest. A plain value, cheap to
// copy, compare and hash, so it serves as a key of hash tables and sets.
class ObjectID {
public:
    static constexpr std::size_t size = 20;
    using Bytes = std::array<std::uint8_t, size>;

    // The all-zero id, so ids can sit in containers that default-construct.
    constexpr ObjectID() = default;
    constexpr explicit ObjectID(const Bytes& bytes) : m_bytes(bytes) {}

    // Exactly 40 hexadecimal digits, either case; anything else gives nothing.
    static std::optional<ObjectID> fromHex(QByteArrayView hex);
    static std::optional<ObjectID> fromHex(QStringView hex);
    // Exactly 20 raw bytes; anything else gives nothing.
    static std::optional<ObjectID> fromRaw(QByteArrayView raw);
    // The id git gives a blob with this content.
    static ObjectID forBlob(QByteArrayView content);
    // The SHA-1 digest of the bytes, as git writes at the end of its files
    // (index, commit-graph) to check them by.
    static ObjectID digest(QByteArrayView bytes);

    const Bytes& bytes() const { return m_bytes; }
    QByteArrayView view() const { return {reinterpret_cast<const char*>(m_bytes.data()), qsizetype(size)}; }

    // Forty lower-case hexadecimal digits; also the printable form.
    QString hex() const;
    // The first 7 digits, the form every message shows.
    QString shortHex() const;

    friend bool operator==(const ObjectID&, const ObjectID&) = default;
    // Byte order, which is the order of pack index tables.
    friend std::strong_ordering operator<=>(const ObjectID&, const ObjectID&) = default;

private:
    Bytes m_bytes{};
};

size_t qHash(const ObjectID& id, size_t seed = 0) noexcept;

template <> struct std::hash<ObjectID> {
    std::size_t operator()(const ObjectID& id) const noexcept { return qHash(id); }
};
