#include "code/search/line_sieve.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Where the first unit outside ASCII is at or after `from`; the text's size
// when there is none. Four units are looked at a time.
qsizetype findNonAscii(QStringView text, qsizetype from)
{
    const char16_t* units = text.utf16();
    qsizetype at = from;
    for (; at + 4 <= text.size(); at += 4) {
        std::uint64_t four = 0;
        std::memcpy(&four, units + at, sizeof four);
        if (four & 0xFF80'FF80'FF80'FF80u)
            break;
    }
    for (; at < text.size(); ++at) {
        if (units[at] >= 0x80)
            return at;
    }
    return text.size();
}

} // namespace

std::optional<LineSieve> LineSieve::make(const QString& required, LetterCase letters)
{
    if (required.isEmpty())
        return std::nullopt;
    if (letters == LetterCase::ignored &&
        std::ranges::any_of(required, [](QChar unit) { return unit.unicode() >= 0x80; }))
        return std::nullopt;
    return LineSieve(required, letters);
}

LineSieve::LineSieve(QString required, LetterCase letters)
    : m_required(letters == LetterCase::matched ? std::move(required) : required.toLower()),
      m_matchCase(letters == LetterCase::matched)
{
    const qsizetype length = m_required.size();
    m_moves.fill(length);
    for (qsizetype index = 0; index + 1 < length; ++index)
        m_moves[m_required[index].unicode() & 0xFF] = length - 1 - index;
}

char16_t LineSieve::folded(char16_t unit) const
{
    return !m_matchCase && unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

qsizetype LineSieve::findRun(QStringView text, qsizetype from) const
{
    const char16_t* units = text.utf16();
    const char16_t* required = QStringView(m_required).utf16();
    const qsizetype length = m_required.size();
    for (qsizetype at = from; at + length <= text.size();) {
        const char16_t last = folded(units[at + length - 1]);
        if (last == required[length - 1]) {
            qsizetype index = length - 2;
            while (index >= 0 && folded(units[at + index]) == required[index])
                --index;
            if (index < 0)
                return at;
        }
        at += m_moves[last & 0xFF];
    }
    return text.size();
}

qsizetype LineSieve::Walk::nextLine(qsizetype from)
{
    if (m_run < from)
        m_run = m_sieve.findRun(m_text, from);
    qsizetype found = m_run;
    if (!m_sieve.m_matchCase) {
        if (m_other < from)
            m_other = findNonAscii(m_text, from);
        found = std::min(found, m_other);
    }
    if (found >= m_text.size())
        return -1;
    return found == 0 ? 0 : m_text.lastIndexOf(u'\n', found - 1) + 1;
}
