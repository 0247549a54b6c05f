#include "terminal/escape_guard.h"

#include "terminal/character_width.h"
#include "terminal/style_parameters.h"
#include "terminal/width_stand_ins.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr char guardEscape = 0x1b;
constexpr char guardCancel = 0x18;
constexpr char guardSubstitute = 0x1a;
constexpr char guardBell = 0x07;
constexpr char guardShiftOut = 0x0e;
constexpr char guardShiftIn = 0x0f;
// What a character cut short or disguised prints as, in UTF-8: the engine's
// decoder is then never left in the middle of one.
constexpr char guardReplacement[] = "\xef\xbf\xbd";
// The C1 string terminator, which ends a swallowed string written in UTF-8
// as well.
constexpr unsigned char guardStringTerminator = 0x9c;
constexpr unsigned char guardTwoByteLead = 0xc2;
// The attribute that sets the underline's colour, which the engine reads as
// others.
constexpr int guardUnderlineColour = 58;
// Marks past this many bytes no longer join a repeated character.
constexpr qsizetype guardGlyphBytes = 32;
// A title or other string is held up to this many bytes.
constexpr qsizetype guardStringBytes = 2048;
// The most bytes one character reaches the engine in: a mark's stand-in,
// two code points past the first plane.
constexpr qsizetype guardCharacterBytes = 8;

bool guardPlain(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 && code < 0x7f;
}

// Where the run of plain ASCII from `at` ends, `last` at the most. Eight
// bytes are looked at a time: those below a space, at or past 0x80, and DEL
// each set their high bit in `stops`; the lowest one set is the first of them
// (a borrow only sets bits above it).
qsizetype guardPlainEnd(QByteArrayView bytes, qsizetype at, qsizetype last)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = ones * 0x80;
        for (; at + 8 <= last; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, sizeof word);
            const std::uint64_t deleteMatch = word ^ (ones * 0x7f);
            const std::uint64_t stops =
                (((word - ones * 0x20) & ~word) | word | ((deleteMatch - ones) & ~deleteMatch)) & highs;
            if (stops)
                return at + std::countr_zero(stops) / 8;
        }
    }
    while (at < last && guardPlain(bytes[at]))
        ++at;
    return at;
}

// Whether the character joins the one before it in a cell: marks, the
// Hangul vowels and finals that join the syllable before, and whatever else
// takes no column (joiners, selectors), which the engine joins as well.
bool guardJoins(char32_t character)
{
    if ((character >= 0x1160 && character <= 0x11FF) || (character >= 0xD7B0 && character <= 0xD7FF) ||
        CharacterWidth::columns(character) == 0)
        return true;
    switch (QChar::category(character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The character whose UTF-8 starts at `at`, 0 when it is cut short there or
// broken; the engine's checks for disguises do not matter to its kind.
char32_t guardCharacterAt(QByteArrayView bytes, qsizetype at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const int length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (at + length > bytes.size())
        return 0;
    char32_t character = lead & (0x7f >> length);
    for (int next = 1; next < length; ++next) {
        const auto byte = static_cast<unsigned char>(bytes[at + next]);
        if ((byte & 0xc0) != 0x80)
            return 0;
        character = character << 6 | (byte & 0x3f);
    }
    return character;
}

// The length of the select-graphic-rendition sequence (ESC [ … m) that
// `bytes` begin with, when it is whole, within the engine's limits of
// parameters and digits, with no parts written with colons and no underline
// colour; 0 otherwise.
qsizetype guardPlainStyle(QByteArrayView bytes)
{
    if (bytes.size() < 3 || bytes[1] != '[')
        return 0;
    int parameters = 1;
    int digits = 0;
    int value = 0;
    for (qsizetype at = 2; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (byte >= '0' && byte <= '9') {
            if (++digits > EscapeGuard::maxDigits)
                return 0;
            value = value * 10 + (byte - '0');
            continue;
        }
        if (value == guardUnderlineColour)
            return 0;
        if (byte != ';')
            return byte == 'm' ? at + 1 : 0;
        if (++parameters > EscapeGuard::maxParameters)
            return 0;
        digits = 0;
        value = 0;
    }
    return 0;
}

// The switch between 80 and 132 columns (DECCOLM) clears the screen and
// homes the cursor, as tmux does; the grid keeps its width.
void guardColumnMode(QByteArrayView mode, char final, QByteArray& out)
{
    if ((final == 'h' || final == 'l') && mode == "?3")
        out.append("\x1b[H\x1b[2J");
}

} // namespace

qsizetype EscapeGuard::filter(QByteArrayView bytes, QByteArray& out, int repeatLimit, const PlainRuns& plain)
{
    out.reserve(out.size() + std::min(bytes.size(), EscapeGuard::pieceBytes) + guardGlyphBytes);
    m_restores = false;
    m_textEnd = -1;
    m_aligned = false;
    m_erasesScrollback = false;
    m_resets = false;
    m_repeatsMarks = false;
    repeatGlyph(out);
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        // Room is kept for one more character, so that the engine's input is
        // never cut between a character and its marks.
        if (m_restores || m_erasesScrollback || m_glyph.repeats > 0 || m_repeatsMarks ||
            out.size() + m_string.size() > pieceBytes - guardCharacterBytes || !m_glyph.heldMark.isEmpty())
            return at;
        const char byte = bytes[at];
        const auto code = static_cast<unsigned char>(byte);
        // An escape ended the string held: with the backslash after it, the
        // string terminator goes with the string, else the string goes on
        // its own.
        if (m_state == State::escape && !m_string.isEmpty()) {
            if (byte == '\\') {
                m_string.append(byte);
                flushString(out);
                m_state = State::ground;
                continue;
            }
            flushString(out);
        }
        // A mark that would open a run of the engine's text waits for the
        // next call, which the engine starts knowing whether it joins it.
        if (m_state == State::ground && m_pending.toCome == 0 && code >= 0xc2 && opensTextRun(out) &&
            guardJoins(guardCharacterAt(bytes, at)))
            return at;
        // So does ASCII in the line-drawing graphics after a character past
        // ASCII, which the engine would leave untranslated in the same run.
        if (m_state == State::ground && guardPlain(byte) && m_sets.graphics()) {
            flushPending(out);
            if (m_textEnd == out.size() && !m_textAscii)
                return at;
        }
        // Runs of plain text, most of what programs write, pass in one piece.
        if (m_state == State::ground && m_pending.toCome == 0 && guardPlain(byte)) {
            const qsizetype end = guardPlainEnd(bytes, at + 1, std::min(bytes.size(), at + pieceBytes - out.size()));
            printAscii(bytes.sliced(at, end - at), out, plain);
            at = end - 1;
            continue;
        }
        // The engine skips these without a break in a character. Between
        // characters they do nothing but end its run of text, which would
        // part a mark after them from its character: they are left out.
        if (code == 0 || code == 0x7f) {
            if (m_state == State::string)
                m_string.append(byte);
            else if (m_state == State::escape || m_state == State::sequence)
                out.append(byte);
            continue;
        }
        if (m_state != State::ground || code < 0x20)
            flushPending(out);
        // What the engine does with these whatever it is in the middle of.
        if (byte == guardCancel || byte == guardSubstitute) {
            if (m_state != State::ground)
                forgetGlyph();
            m_sequence.bytes.resize(0);
            m_string.resize(0);
            m_state = State::ground;
            closeGlyph();
            out.append(byte);
            continue;
        }
        if (byte == guardEscape) {
            // A change of colours and attributes, most of the escapes a
            // program writes, passes whole as it stands.
            if (const qsizetype length = m_state == State::ground ? guardPlainStyle(bytes.sliced(at)) : 0; length > 0) {
                m_escapeIntermediate = 0;
                styleChanged();
                out.append(bytes.sliced(at, length));
                at += length - 1;
                continue;
            }
            (m_state == State::string ? m_string : out).append(byte);
            m_sequence.bytes.resize(0);
            m_state = State::escape;
            m_escapeIntermediate = 0;
            continue;
        }
        if (m_state == State::string && byte == guardBell) {
            flushString(out);
            m_state = State::ground;
            out.append(byte);
            continue;
        }
        // Inside a swallowed string the other controls do nothing.
        if (m_state == State::ignored) {
            ignoredByte(byte, out);
            continue;
        }
        if (code < 0x20 || code == 0x7f) {
            if (byte == guardShiftOut || byte == guardShiftIn) {
                m_sets.shift(byte == guardShiftOut ? CharacterSets::Set::g1 : CharacterSets::Set::g0);
                m_textModes.shiftedIn();
            }
            // After a control a repeat repeats nothing, as tmux has it.
            forgetGlyph();
            (m_state == State::string ? m_string : out).append(byte);
            continue;
        }
        switch (m_state) {
        case State::ground:
            textByte(byte, out);
            break;
        case State::escape:
            if (byte == '[') {
                m_state = State::sequence;
                m_sequence.parameters = false;
                m_sequence.marked = false;
                m_sequence.intermediates = false;
                m_sequence.parameterCount = 1;
                m_sequence.digits = 0;
                m_sequence.firstValue = 0;
                m_sequence.bytes.resize(0);
            } else if (byte == ']' || byte == 'P') {
                m_state = State::string;
                forgetGlyph();
            } else if (byte == '_' || byte == '^' || byte == 'X') {
                // The engine, left with the escape alone, waits for the
                // byte after the string.
                m_state = State::ignored;
                m_ignoredLead = false;
                forgetGlyph();
                break;
            } else if (code >= 0x30 && code <= 0x7e) {
                m_state = State::ground;
                m_restores = byte == '8';
                forgetGlyph();
                out.append(byte);
                if (m_escapeIntermediate) {
                    m_sets.designate(m_escapeIntermediate, byte);
                    m_aligned = m_escapeIntermediate == '#' && byte == '8';
                    break;
                }
                m_keyRequests.escape(byte);
                m_textModes.escape(byte);
                if (byte == 'c') {
                    m_resets = true;
                    m_sets.reset();
                    out.append("\x1b" "7");
                } else if (byte == '7') {
                    m_sets.save();
                } else if (byte == '8') {
                    out.append(m_sets.restore());
                }
                break;
            } else if (code >= 0x20 && code <= 0x2f && !m_escapeIntermediate) {
                m_escapeIntermediate = byte;
            }
            // Intermediate bytes and bytes past ASCII keep the engine
            // waiting for the escape's end.
            out.append(byte);
            break;
        case State::sequence:
            sequenceByte(byte, out, repeatLimit);
            break;
        case State::string:
            m_string.append(byte);
            // The string terminator written in UTF-8, and a string too long
            // to hold, which the engine keeps none of either way.
            if (m_string.endsWith("\xc2\x9c") || m_string.size() >= guardStringBytes)
                flushString(out);
            break;
        case State::ignored:
            break;
        case State::invalid:
            if (code >= 0x40 && code <= 0x7e)
                m_state = State::ground;
            break;
        }
    }
    return bytes.size();
}

void EscapeGuard::sequenceByte(char byte, QByteArray& out, int repeatLimit)
{
    const auto code = static_cast<unsigned char>(byte);
    if (!m_sequence.parameters && code >= 0x3c && code <= 0x3f) {
        m_sequence.marked = true;
        m_sequence.bytes.append(byte);
        return;
    }
    m_sequence.parameters = true;
    if (!m_sequence.intermediates && byte >= '0' && byte <= '9') {
        // Leading zeros leave the value at zero, however many there are.
        if (m_sequence.digits == 0 && byte == '0') {
            m_sequence.bytes.append(byte);
        } else if (m_sequence.digits < maxDigits) {
            ++m_sequence.digits;
            if (m_sequence.parameterCount == 1)
                m_sequence.firstValue = m_sequence.firstValue * 10 + (byte - '0');
            m_sequence.bytes.append(byte);
        }
        return;
    }
    if (!m_sequence.intermediates && (byte == ';' || byte == ':')) {
        if (m_sequence.parameterCount < readParameters) {
            ++m_sequence.parameterCount;
            m_sequence.digits = 0;
            m_sequence.bytes.append(byte);
        } else {
            // The digits of a parameter left out would join the last one kept.
            m_sequence.digits = maxDigits;
        }
        return;
    }
    if (code >= 0x20 && code <= 0x2f) {
        m_sequence.intermediates = true;
        m_sequence.bytes.append(byte);
        return;
    }
    // What is left of the parameter bytes comes out of its place: a leader
    // after parameters, a parameter after intermediates.
    if (code >= 0x30 && code <= 0x3f) {
        invalidate(out);
        return;
    }
    m_state = State::ground;
    if (byte == 'b') {
        m_sequence.bytes.resize(0);
        // Cancelled, the sequence leaves the engine as it was; the character
        // is printed again in its place.
        out.append(guardCancel);
        // A repeat repeats the character printed, not a repeat before it.
        if (!m_sequence.marked && !m_sequence.intermediates && !m_glyph.bytes.isEmpty() && !m_glyph.repeated) {
            m_glyph.repeats = std::clamp(m_sequence.firstValue, 1, std::max(repeatLimit, 1));
            m_glyph.repeated = true;
            repeatGlyph(out);
        }
        return;
    }
    // A final byte, or one the engine takes as the end of a broken sequence.
    m_restores = byte == 'u' || byte == 'h' || byte == 'l';
    m_erasesScrollback =
        byte == 'J' && !m_sequence.intermediates && m_sequence.parameterCount == 1 && m_sequence.firstValue == 3;
    if (byte == 'm' && !m_sequence.marked && !m_sequence.intermediates)
        styleChanged();
    else
        forgetGlyph();
    endSequence(byte, out);
    m_sequence.bytes.resize(0);
}

void EscapeGuard::invalidate(QByteArray& out)
{
    m_state = State::invalid;
    m_sequence.bytes.resize(0);
    forgetGlyph();
    out.append(guardCancel);
}

void EscapeGuard::endSequence(char final, QByteArray& out)
{
    if (final == 'm' && !m_sequence.marked && !m_sequence.intermediates) {
        out.append(StyleParameters::forEngine(m_sequence.bytes, maxParameters, maxStyleParameters));
        return;
    }
    // Past the engine's parameters, the rest are left out; the intermediate
    // bytes after them stay, as they tell which sequence it is.
    if (m_sequence.parameterCount > maxParameters) {
        const QByteArray& bytes = m_sequence.bytes;
        qsizetype separators = 0;
        const auto cut = std::ranges::find_if(bytes, [&separators](char byte) {
            return (byte == ';' || byte == ':') && ++separators == maxParameters;
        });
        const auto intermediates =
            std::find_if(cut, bytes.end(), [](char byte) { return byte >= 0x20 && byte <= 0x2f; });
        m_sequence.bytes.remove(cut - bytes.begin(), intermediates - cut);
        m_sequence.parameterCount = maxParameters;
    }
    if ((final != 'h' && final != 'l') || m_sequence.intermediates || m_sequence.parameterCount == 1) {
        out.append(m_sequence.bytes);
        out.append(final);
        if (!m_sequence.intermediates) {
            m_keyRequests.sequence(m_sequence.bytes, final);
            guardColumnMode(m_sequence.bytes, final, out);
        }
        m_textModes.sequence(m_sequence.bytes, final);
        return;
    }
    qsizetype marks = 0;
    while (marks < m_sequence.bytes.size() && m_sequence.bytes[marks] >= 0x3c && m_sequence.bytes[marks] <= 0x3f)
        ++marks;
    const QList<QByteArray> modes = m_sequence.bytes.sliced(marks).split(';');
    for (qsizetype i = 0; i < modes.size(); ++i) {
        if (i > 0)
            out.append("\x1b[");
        out.append(m_sequence.bytes.first(marks));
        out.append(modes[i]);
        out.append(final);
        const QByteArray mode = out.last(marks + modes[i].size() + 1).chopped(1);
        m_keyRequests.sequence(mode, final);
        m_textModes.sequence(mode, final);
        guardColumnMode(mode, final, out);
    }
}

void EscapeGuard::flushString(QByteArray& out)
{
    out.append(m_string);
    m_string.resize(0);
}

void EscapeGuard::ignoredByte(char byte, QByteArray& out)
{
    const auto code = static_cast<unsigned char>(byte);
    // The engine still waits on the escape that opened the string, and
    // would take the next byte as its end: it is cancelled.
    if (m_ignoredLead && code == guardStringTerminator) {
        m_state = State::ground;
        out.append(guardCancel);
    }
    m_ignoredLead = code == guardTwoByteLead;
}

void EscapeGuard::printAscii(QByteArrayView run, QByteArray& out, const PlainRuns& plain)
{
    m_glyph.open = true;
    m_glyph.marks = 0;
    const bool asItStands = m_textModes.plain();
    m_textModes.printed();
    if (!m_sets.graphics()) {
        if (plain && asItStands && run.size() >= plainRunBytes && m_sets.ascii())
            plain(out, run);
        else
            out.append(run);
        setGlyph(run.last(1));
        endText(out, Text::ascii);
        return;
    }
    // The engine draws these two graphics as other signs than xterm's less-
    // and greater-than-or-equal; those are written instead, each with a NUL
    // after it, which ends the engine's run of text: it leaves the rest of a
    // run with a character past ASCII in it untranslated.
    for (const char& byte : run) {
        const QByteArrayView shown = byte == 'y'   ? QByteArrayView("\xe2\x89\xa4\x00", 4)
                                     : byte == 'z' ? QByteArrayView("\xe2\x89\xa5\x00", 4)
                                                   : QByteArrayView(&byte, 1);
        out.append(shown);
        setGlyph(shown);
    }
}

void EscapeGuard::repeatGlyph(QByteArray& out)
{
    // A copy is not cut at the piece's end, which would part it from its
    // marks.
    for (; m_glyph.repeats > 0 && out.size() + m_glyph.bytes.size() <= pieceBytes; --m_glyph.repeats) {
        out.append(m_glyph.bytes);
        endText(out, Text::other);
        m_repeatsMarks = !m_glyph.pastEngine.isEmpty();
    }
}

void EscapeGuard::cancel()
{
    m_glyph.repeats = 0;
    m_glyph.heldMark.clear();
    m_state = State::ground;
    m_sequence.bytes.resize(0);
    m_string.resize(0);
    m_pending.toCome = 0;
    m_pending.bytes.clear();
    forgetGlyph();
}

void EscapeGuard::setGlyph(QByteArrayView bytes)
{
    // Nearly every byte of a stream sets the glyph: it reuses its room.
    m_glyph.bytes.resize(0);
    m_glyph.bytes.append(bytes);
    m_glyph.pastEngine.resize(0);
    m_glyph.repeated = false;
}

void EscapeGuard::printReplacement(QByteArray& out)
{
    // Marks join it as they join any character, but no repeat prints it.
    out.append(guardReplacement);
    endText(out, Text::other);
    m_textModes.printed();
    m_glyph.bytes.resize(0);
    m_glyph.open = true;
    m_glyph.marks = 0;
}

void EscapeGuard::joinGlyph(QByteArrayView mark)
{
    if (m_glyph.bytes.isEmpty())
        return;
    if (m_glyph.bytes.size() + mark.size() <= guardGlyphBytes)
        m_glyph.bytes.append(mark);
    else
        forgetGlyph();
}

void EscapeGuard::endText(const QByteArray& out, Text text)
{
    m_textEnd = out.size();
    m_textAscii = text == Text::ascii;
}

bool EscapeGuard::opensTextRun(const QByteArray& out) const
{
    // The engine's runs of text end with its input, at every control and
    // escape, and after ASCII once a character set was designated. A mark
    // at the start of its input is for the screen to decide on.
    return m_glyph.open && !out.isEmpty() &&
           (out.size() != m_textEnd || (m_textAscii && m_sets.designated()));
}

void EscapeGuard::styleChanged()
{
    // The cursor stays: a mark still joins the character, but a repeat
    // repeats none.
    m_glyph.bytes.resize(0);
}

void EscapeGuard::forgetGlyph()
{
    m_glyph.bytes.resize(0);
    closeGlyph();
}

void EscapeGuard::closeGlyph()
{
    m_glyph.open = false;
    m_glyph.marks = -1;
}

void EscapeGuard::flushPending(QByteArray& out)
{
    if (m_pending.toCome == 0)
        return;
    // Cut short, the character prints as a replacement.
    printReplacement(out);
    m_pending.toCome = 0;
}

void EscapeGuard::textByte(char byte, QByteArray& out)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x80 && code < 0xc0 && m_pending.toCome > 0) {
        m_pending.bytes.append(byte);
        m_pending.code = m_pending.code << 6 | (code & 0x3f);
        if (--m_pending.toCome > 0)
            return;
        const bool valid = m_pending.code >= m_pending.minimum && m_pending.code <= 0x10FFFF &&
                           !(m_pending.code >= 0xD800 && m_pending.code <= 0xDFFF);
        // A C1 control written as a character moves the engine's cursor
        // back a column; it prints nothing anywhere, so it is left out. Those
        // that would open a string open none: in text they are mostly
        // characters of another code page decoded wrongly (cp1252's ž, Ÿ,
        // ˜), and taken as openers they hid all that followed.
        if (m_pending.code >= 0x80 && m_pending.code < 0xa0) {
            closeGlyph();
            return;
        }
        if (!valid) {
            printReplacement(out);
            return;
        }
        const bool joins = guardJoins(m_pending.code);
        m_pending.bytes = WidthStandIns::forEngine(m_pending.code, m_pending.bytes);
        if (joins && m_glyph.open && (m_glyph.marks >= engineMarks || (out.isEmpty() && m_wrapPending))) {
            // The screen joins the mark to the character: past the engine's
            // marks, which it drops, and where the mark opens the engine's
            // input while a wrap waits at the margin after the character,
            // where the engine joins it to nothing. Past the cap, it is
            // dropped.
            if (m_glyph.marks < markCap)
                m_glyph.heldMark = QString::fromUcs4(&m_pending.code, 1);
            // A repeat prints the marks the engine keeps; the screen adds
            // those past them to each copy.
            if (m_glyph.marks < engineMarks)
                joinGlyph(m_pending.bytes);
            else if (m_glyph.marks < markCap)
                m_glyph.pastEngine += m_glyph.heldMark;
            m_glyph.marks = std::min(m_glyph.marks + 1, markCap);
            return;
        }
        // A mark with no character to join shows nowhere, as tmux has it;
        // the engine would make a cell of no width of it.
        if (joins && !m_glyph.open)
            return;
        if (joins)
            ++m_glyph.marks;
        out.append(m_pending.bytes);
        endText(out, Text::other);
        m_textModes.printed();
        if (!joins) {
            setGlyph(m_pending.bytes);
            m_glyph.open = true;
            m_glyph.marks = 0;
        } else {
            joinGlyph(m_pending.bytes);
        }
        return;
    }
    flushPending(out);
    if (code < 0x80) {
        printAscii(QByteArrayView(&byte, 1), out, {});
        return;
    }
    // A new character is held until it is whole; a stray byte or one that
    // starts no character prints a replacement.
    m_pending.bytes.resize(0);
    m_pending.bytes.append(byte);
    if (code >= 0xc2 && code < 0xe0) {
        m_pending.code = code & 0x1f;
        m_pending.toCome = 1;
        m_pending.minimum = 0x80;
    } else if (code >= 0xe0 && code < 0xf0) {
        m_pending.code = code & 0x0f;
        m_pending.toCome = 2;
        m_pending.minimum = 0x800;
    } else if (code >= 0xf0 && code < 0xf5) {
        m_pending.code = code & 0x07;
        m_pending.toCome = 3;
        m_pending.minimum = 0x10000;
    } else {
        printReplacement(out);
    }
}
