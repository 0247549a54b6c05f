#include "terminal/escape_guard.h"

#include <QChar>

namespace {

constexpr char guardEscape = 0x1b;
constexpr char guardCancel = 0x18;
constexpr char guardSubstitute = 0x1a;
constexpr char guardBell = 0x07;

// Whether the engine may give the character no column, or a width of -1
// (the C1 controls written as UTF-8): marks, format characters, controls and
// the Hangul vowels and finals that join the syllable before, as its older
// tables have them (U+06DE was an enclosing mark then). Anything it could count
// as zero is taken as zero.
bool guardMayTakeNoColumn(char32_t character)
{
    if (character == 0 || character == 0x06DE || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return true;
    if ((character >= 0x1160 && character <= 0x11FF) || (character >= 0xD7B0 && character <= 0xD7FF))
        return true;
    switch (QChar::category(character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

} // namespace

void EscapeGuard::filter(QByteArrayView bytes, QByteArray& out)
{
    out.reserve(out.size() + bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // What the engine does with these whatever it is in the middle of.
        if (byte == guardCancel || byte == guardSubstitute) {
            m_state = State::ground;
            out.append(byte);
            continue;
        }
        if (byte == guardEscape) {
            // Only a repeat keeps what was printed before the escape.
            m_heldRepeatable = m_repeatable;
            m_repeatable = false;
            m_state = State::escape;
            out.append(byte);
            continue;
        }
        if (m_state == State::string && byte == guardBell) {
            m_state = State::ground;
            out.append(byte);
            continue;
        }
        if (code < 0x20 || code == 0x7f) {
            out.append(byte);
            continue;
        }
        switch (m_state) {
        case State::ground:
            textByte(code);
            out.append(byte);
            break;
        case State::escape:
            if (byte == '[') {
                m_state = State::sequence;
                m_parameters = false;
                m_intermediates = false;
                m_parameterCount = 1;
                m_digits = 0;
            } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
                m_state = State::string;
            } else if (code >= 0x30 && code <= 0x7e) {
                m_state = State::ground;
            }
            // Intermediate bytes and bytes past ASCII keep the engine
            // waiting for the escape's end.
            out.append(byte);
            break;
        case State::sequence:
            sequenceByte(byte, out);
            break;
        case State::string:
            out.append(byte);
            break;
        }
    }
}

void EscapeGuard::sequenceByte(char byte, QByteArray& out)
{
    const auto code = static_cast<unsigned char>(byte);
    if (!m_parameters && code >= 0x3c && code <= 0x3f) {
        out.append(byte);
        return;
    }
    m_parameters = true;
    if (!m_intermediates && byte >= '0' && byte <= '9') {
        // Leading zeros leave the value at zero, however many there are.
        if (m_digits == 0 && byte == '0') {
            out.append(byte);
        } else if (m_digits < maxDigits) {
            ++m_digits;
            out.append(byte);
        }
        return;
    }
    if (!m_intermediates && (byte == ';' || byte == ':')) {
        if (m_parameterCount < maxParameters) {
            ++m_parameterCount;
            m_digits = 0;
            out.append(byte);
        } else {
            // The digits of a parameter left out would join the last one kept.
            m_digits = maxDigits;
        }
        return;
    }
    if (code >= 0x20 && code <= 0x2f) {
        m_intermediates = true;
        out.append(byte);
        return;
    }
    m_state = State::ground;
    if (byte == 'b') {
        // Cancelled, the engine drops the sequence and reads on as before.
        out.append(m_heldRepeatable ? byte : guardCancel);
        m_repeatable = m_heldRepeatable;
        return;
    }
    // A final byte, or one the engine takes as the end of a broken sequence.
    out.append(byte);
}

void EscapeGuard::textByte(unsigned char code)
{
    if (code < 0x80) {
        m_toCome = 0;
        m_repeatable = true;
        return;
    }
    if (code < 0xc0) {
        if (m_toCome == 0) {
            m_repeatable = false;
            return;
        }
        m_character = m_character << 6 | (code & 0x3f);
        if (--m_toCome == 0)
            m_repeatable = m_minimum <= m_character && !guardMayTakeNoColumn(m_character);
        return;
    }
    // A new character starts; one cut short before it printed a replacement.
    m_repeatable = false;
    if (code < 0xe0) {
        m_character = code & 0x1f;
        m_toCome = 1;
        m_minimum = 0x80;
    } else if (code < 0xf0) {
        m_character = code & 0x0f;
        m_toCome = 2;
        m_minimum = 0x800;
    } else if (code < 0xf5) {
        m_character = code & 0x07;
        m_toCome = 3;
        m_minimum = 0x10000;
    } else {
        m_toCome = 0;
    }
}
