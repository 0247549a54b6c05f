#include "git/git_delta.h"

#include <algorithm>
#include <cstdint>

namespace {

// Results are reserved up front only to this size; larger ones grow as they go,
// so a lying size field cannot make us allocate wildly.
constexpr std::uint64_t deltaReserveLimit = 64 * 1024 * 1024;

struct Reader {
    QByteArrayView bytes;
    qsizetype position = 0;

    bool atEnd() const { return position >= bytes.size(); }
    std::uint8_t next() { return std::uint8_t(bytes[position++]); }
};

// A little-endian base-128 number of at most 9 bytes; one cut off by the end of
// the delta simply ends there.
std::expected<std::uint64_t, GitError> readSize(Reader& reader)
{
    std::uint64_t value = 0;
    for (int index = 0; !reader.atEnd(); ++index) {
        const std::uint8_t byte = reader.next();
        value |= std::uint64_t(byte & 0x7f) << (7 * index);
        if (!(byte & 0x80))
            break;
        if (index == 8 && !reader.atEnd())
            return std::unexpected(GitError::corrupt(QStringLiteral("delta size")));
        if (index == 8)
            break;
    }
    return value;
}

// Overshooting the announced result size fails at once rather than after the
// whole (possibly enormous) output has been built.
GitError wrongResultSize()
{
    return GitError::corrupt(QStringLiteral("delta result size"));
}

} // namespace

namespace GitDelta {

std::expected<QByteArray, GitError> apply(QByteArrayView delta, QByteArrayView base)
{
    Reader reader{delta};
    const auto baseSize = readSize(reader);
    if (!baseSize)
        return std::unexpected(baseSize.error());
    const auto resultSize = readSize(reader);
    if (!resultSize)
        return std::unexpected(resultSize.error());
    if (*baseSize != std::uint64_t(base.size()))
        return std::unexpected(GitError::corrupt(QStringLiteral("delta base size")));

    QByteArray result;
    result.reserve(qsizetype(std::min(*resultSize, deltaReserveLimit)));
    while (!reader.atEnd()) {
        const std::uint8_t instruction = reader.next();
        if (instruction & 0x80) {
            std::uint64_t offset = 0;
            std::uint64_t size = 0;
            for (int bit = 0; bit < 7; ++bit) {
                if (!(instruction & (1 << bit)))
                    continue;
                if (reader.atEnd())
                    return std::unexpected(GitError::corrupt(QStringLiteral("delta cut short")));
                const std::uint64_t byte = reader.next();
                if (bit < 4)
                    offset |= byte << (8 * bit);
                else
                    size |= byte << (8 * (bit - 4));
            }
            if (size == 0)
                size = 0x10000;
            if (offset + size > std::uint64_t(base.size()))
                return std::unexpected(GitError::corrupt(QStringLiteral("delta copy out of range")));
            if (std::uint64_t(result.size()) + size > *resultSize)
                return std::unexpected(wrongResultSize());
            result.append(base.sliced(qsizetype(offset), qsizetype(size)));
        } else if (instruction != 0) {
            if (delta.size() - reader.position < instruction)
                return std::unexpected(GitError::corrupt(QStringLiteral("delta insert out of range")));
            if (std::uint64_t(result.size()) + instruction > *resultSize)
                return std::unexpected(wrongResultSize());
            result.append(delta.sliced(reader.position, instruction));
            reader.position += instruction;
        } else {
            return std::unexpected(GitError::corrupt(QStringLiteral("delta opcode 0")));
        }
    }
    if (std::uint64_t(result.size()) != *resultSize)
        return std::unexpected(wrongResultSize());
    return result;
}

} // namespace GitDelta
