#include "terminal/text_modes.h"

namespace {

// The first parameter's value after the sequence's leader, as the engine
// reads it (leading zeros and all); 0 for a missing one.
int textFirstValue(QByteArrayView held)
{
    int value = 0;
    for (qsizetype at = held.startsWith('?') ? 1 : 0; at < held.size() && held[at] >= '0' && held[at] <= '9'; ++at)
        value = value * 10 + (held[at] - '0');
    return value;
}

} // namespace

void TextModes::escape(char final)
{
    switch (final) {
    case 'c':
        *this = TextModes{};
        break;
    case 'V':
    case 'W':
        m_protected = final == 'V';
        break;
    case 'N':
    case 'O':
        m_singleShift = true;
        break;
    case 'n':
    case 'o':
        m_otherSet = true;
        break;
    default:
        break;
    }
}

void TextModes::sequence(QByteArrayView held, char final)
{
    const bool dec = held.startsWith('?');
    const int value = textFirstValue(held);
    if (final == 'h' || final == 'l') {
        const bool set = final == 'h';
        if (!dec && value == 4)
            m_insert = set;
        else if (dec && value == 6)
            m_origin = set;
        else if (dec && value == 69)
            m_margins = set;
        return;
    }
    // DECSCA: 1 protects what is printed next, 0 and 2 do not.
    if (final == 'q' && held.endsWith('"'))
        m_protected = value == 1;
}
