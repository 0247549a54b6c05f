/*
 * Checks JSON text by recursive descent in a single pass, building no values. Each method reads
 * one piece of the grammar at the shared position m_at, moves past it and returns whether it
 * fitted. The first false travels straight up to isValid, so nothing is retried and the position
 * after a failure has no meaning. Arrays and objects recurse through value and container, with a
 * depth passed along to limit them.
 */
#include "agentapi/strict_json.h"

#include <optional>

namespace {

// Deeper nesting than any request needs; bounds the recursion.
constexpr int maxNesting = 512;

// Good for one call of document, since the position is not set back. It views the bytes without
// owning them, so they must outlive the reader.
class StrictReader {
public:
    explicit StrictReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool document()
    {
        skipSpace();
        // Empty or all-space input fails here: value sees no byte to start with and number finds
        // no digit.
        if (!value(0))
            return false;
        skipSpace();
        return m_at == m_bytes.size();
    }

private:
    bool atEnd() const { return m_at >= m_bytes.size(); }
    // Returns 0 at the end, which starts no token, so callers can test the next byte without
    // asking for the end first. A real zero byte in the input fits nothing either.
    unsigned char peek() const { return atEnd() ? 0 : static_cast<unsigned char>(m_bytes[m_at]); }

    bool take(char expected)
    {
        // A mismatch leaves the position alone, which is what lets callers use this for optional
        // signs, commas and points.
        if (atEnd() || m_bytes[m_at] != expected)
            return false;
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    bool value(int depth)
    {
        switch (peek()) {
        case '{':
            // The outermost bracket is met at depth 0, so 512 nested brackets pass and the 513th
            // is refused.
            return depth < maxNesting && container(depth + 1, Container::object);
        case '[':
            return depth < maxNesting && container(depth + 1, Container::array);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            // Any other byte lands here, and number refuses it unless it is a minus sign or a
            // digit.
            return number();
        }
    }

    enum class Container { object, array };

    // An object or an array after its opening bracket.
    bool container(int depth, Container kind)
    {
        const char close = kind == Container::object ? '}' : ']';
        ++m_at;
        skipSpace();
        // The empty pair is settled before the loop, because the loop demands a value each time
        // round. That is also why "[1,]" fails: after the comma, value meets the bracket.
        if (take(close))
            return true;
        do {
            skipSpace();
            if (kind == Container::object && !key())
                return false;
            if (!value(depth))
                return false;
            skipSpace();
        } while (take(','));
        return take(close);
    }

    // A member's name and its colon, up to the value.
    bool key()
    {
        // string skips its first byte unseen, so the quote has to be checked here.
        if (peek() != '"' || !string())
            return false;
        skipSpace();
        if (!take(':'))
            return false;
        skipSpace();
        return true;
    }

    bool word(QByteArrayView expected)
    {
        // Compares only the expected letters. In "truex" the word passes, and the caller then
        // stumbles over the x.
        if (!m_bytes.sliced(m_at).startsWith(expected))
            return false;
        m_at += expected.size();
        return true;
    }

    bool digits()
    {
        const qsizetype start = m_at;
        while (peek() >= '0' && peek() <= '9')
            ++m_at;
        return m_at > start;
    }

    bool number()
    {
        take('-');
        // A leading zero stands alone: "01" stops after the 0, and the 1 left over is refused by
        // whoever called.
        if (!take('0') && !(peek() >= '1' && peek() <= '9' && digits()))
            return false;
        if (take('.') && !digits())
            return false;
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            // Takes one sign at most, so "1e+-5" fails for want of a digit after the plus.
            if (!take('+'))
                take('-');
            return digits();
        }
        return true;
    }

    std::optional<char16_t> hexUnit()
    {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return std::nullopt;
            // Each digit shifts the earlier ones up by four bits: "00e9" goes through 0, 0, 0xE
            // and ends as 0xE9.
            unit = char16_t(unit << 4 | digit);
            ++m_at;
        }
        return unit;
    }

    // After "\u": a unit that is no surrogate, or a high surrogate followed by
    // the escape of a low one.
    bool unicodeEscape()
    {
        const auto unit = hexUnit();
        // A low surrogate may only come second, so one met here is refused. D83D followed by the
        // escape of DE00 passes as a pair.
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF))
            return false;
        if (*unit < 0xD800 || *unit > 0xDBFF)
            return true;
        if (!take('\\') || !take('u'))
            return false;
        const auto low = hexUnit();
        return low && *low >= 0xDC00 && *low <= 0xDFFF;
    }

    bool escape()
    {
        switch (peek()) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            ++m_at;
            return true;
        case 'u':
            ++m_at;
            return unicodeEscape();
        default:
            return false;
        }
    }

    // The default range is that of an ordinary following byte; multiByte narrows it for the second
    // byte after certain leads.
    bool continuation(unsigned char low = 0x80, unsigned char high = 0xBF)
    {
        if (atEnd() || peek() < low || peek() > high)
            return false;
        ++m_at;
        return true;
    }

    // One character of two to four bytes whose lead byte has been taken: the
    // shortest form only, no surrogates, nothing above U+10FFFF.
    bool multiByte(unsigned char lead)
    {
        // C0 and C1 are missing because they could only spell characters that fit in one byte.
        if (lead >= 0xC2 && lead <= 0xDF)
            return continuation();
        // A second byte below A0 would spell a character that fits in two bytes.
        if (lead == 0xE0)
            return continuation(0xA0) && continuation();
        // Stopping at 9F shuts out the surrogates: ED A0 80 would be U+D800.
        if (lead == 0xED)
            return continuation(0x80, 0x9F) && continuation();
        if (lead >= 0xE1 && lead <= 0xEF)
            return continuation() && continuation();
        if (lead == 0xF0)
            return continuation(0x90) && continuation() && continuation();
        if (lead >= 0xF1 && lead <= 0xF3)
            return continuation() && continuation() && continuation();
        // F4 90 80 80 would be U+110000, one past the last character.
        if (lead == 0xF4)
            return continuation(0x80, 0x8F) && continuation() && continuation();
        return false;
    }

    bool string()
    {
        ++m_at;
        while (!atEnd()) {
            const unsigned char c = peek();
            // The byte is passed before it is judged, since escape and multiByte both expect to
            // start on the one after it.
            ++m_at;
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\' && !escape())
                return false;
            if (c >= 0x80 && !multiByte(c))
                return false;
        }
        // The input ran out before a closing quote.
        return false;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

} // namespace

bool StrictJSON::isValid(QByteArrayView bytes)
{
    return StrictReader(bytes).document();
}
