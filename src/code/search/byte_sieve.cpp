#include "code/search/byte_sieve.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool isAscii(QStringView text)
{
    return std::ranges::all_of(text, [](QChar unit) { return unit.unicode() < 0x80; });
}

unsigned char lowered(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

// Whether a byte outside ASCII is among `bytes`; eight are looked at a time.
bool hasNonAscii(QByteArrayView bytes)
{
    const char* data = bytes.data();
    qsizetype at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, data + at, sizeof eight);
        if (eight & 0x8080'8080'8080'8080u)
            return true;
    }
    for (; at < bytes.size(); ++at)
        if (static_cast<unsigned char>(data[at]) >= 0x80)
            return true;
    return false;
}

// Sixteen bytes, worked on at once where the processor can.
using Lanes = unsigned char __attribute__((vector_size(16)));
// What comparing two of them gives: all bits set in each lane that holds.
using LaneMask = signed char __attribute__((vector_size(16)));

Lanes lanesAt(const unsigned char* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

// The same sixteen bytes as two words.
using LaneWords = std::uint64_t __attribute__((vector_size(16)));

} // namespace

std::optional<ByteSieve> ByteSieve::make(const QString& required, LetterCase letters)
{
    if (required.isEmpty() || required.contains(u'\n') || required.contains(u'\r'))
        return std::nullopt;
    if (letters == LetterCase::ignored && !isAscii(required))
        return std::nullopt;
    return ByteSieve(required, letters);
}

ByteSieve::ByteSieve(const QString& required, LetterCase letters)
    : m_matchCase(letters == LetterCase::matched), m_utf8(required.toUtf8()), m_lower(required.toLatin1().toLower())
{
    if (m_matchCase && !isAscii(required) &&
        std::ranges::all_of(required, [](QChar unit) { return unit.unicode() <= 0xFF; }))
        m_latin1.emplace(required.toLatin1());
}

bool ByteSieve::mayHold(QByteArrayView bytes) const
{
    if (m_matchCase)
        return m_utf8.indexIn(bytes) >= 0 || (m_latin1 && m_latin1->indexIn(bytes) >= 0);
    return mayHoldFolded(bytes);
}

bool ByteSieve::holdsFoldedAt(const unsigned char* data) const
{
    for (qsizetype index = 0; index < m_lower.size(); ++index) {
        if (lowered(data[index]) != static_cast<unsigned char>(m_lower[index]))
            return false;
    }
    return true;
}

bool ByteSieve::mayHoldFolded(QByteArrayView bytes) const
{
    // Sixteen places a run may start at are tried at once by their first,
    // middle and last bytes, with bit 0x20 set in each: that lowers every
    // letter (and merges a few other pairs of bytes, which the full check
    // tells apart). The same sixteen bytes are checked for any outside ASCII.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype length = m_lower.size();
    const qsizetype middle = length / 2;
    const qsizetype size = bytes.size();
    constexpr qsizetype width = sizeof(Lanes);
    const Lanes fold = Lanes{} + 0x20;
    const Lanes first = Lanes{} + (static_cast<unsigned char>(m_lower[0]) | 0x20);
    const Lanes centre = Lanes{} + (static_cast<unsigned char>(m_lower[middle]) | 0x20);
    const Lanes last = Lanes{} + (static_cast<unsigned char>(m_lower[length - 1]) | 0x20);
    qsizetype at = 0;
    for (; at + length - 1 + width <= size; at += width) {
        const Lanes starts = lanesAt(data + at);
        const auto beyond = LaneWords(starts & 0x80);
        if ((beyond[0] | beyond[1]) != 0)
            return true;
        const LaneMask tried = ((starts | fold) == first) & ((lanesAt(data + at + middle) | fold) == centre) &
                               ((lanesAt(data + at + length - 1) | fold) == last);
        const auto halves = LaneWords(tried);
        if ((halves[0] | halves[1]) == 0)
            continue;
        for (int half = 0; half < 2; ++half) {
            // One bit a lane that holds, the lowest of its byte.
            for (std::uint64_t left = halves[half] & 0x0101'0101'0101'0101u; left != 0; left &= left - 1) {
                const qsizetype lane = half * 8 + std::countr_zero(left) / 8;
                if (holdsFoldedAt(data + at + lane))
                    return true;
            }
        }
    }
    if (hasNonAscii(bytes.sliced(at)))
        return true;
    for (; at + length <= size; ++at) {
        if (holdsFoldedAt(data + at))
            return true;
    }
    return false;
}
