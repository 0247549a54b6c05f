#include "code/search/byte_sieve.h"

#include <algorithm>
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
    const qsizetype length = m_lower.size();
    m_moves.fill(length);
    for (qsizetype index = 0; index + 1 < length; ++index)
        m_moves[static_cast<unsigned char>(m_lower[index])] = length - 1 - index;
}

bool ByteSieve::mayHold(QByteArrayView bytes) const
{
    if (m_matchCase)
        return m_utf8.indexIn(bytes) >= 0 || (m_latin1 && m_latin1->indexIn(bytes) >= 0);
    return hasNonAscii(bytes) || holdsFolded(bytes);
}

bool ByteSieve::holdsFolded(QByteArrayView bytes) const
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* required = reinterpret_cast<const unsigned char*>(m_lower.constData());
    const qsizetype length = m_lower.size();
    for (qsizetype at = 0; at + length <= bytes.size();) {
        const unsigned char last = lowered(data[at + length - 1]);
        if (last == required[length - 1]) {
            qsizetype index = length - 2;
            while (index >= 0 && lowered(data[at + index]) == required[index])
                --index;
            if (index < 0)
                return true;
        }
        at += m_moves[last];
    }
    return false;
}
