#pragma once

#include "terminal/character_sets.h"
#include "terminal/key_requests.h"
#include "terminal/text_modes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

// Stands between a program's bytes and the engine, and keeps from it what the
// engine cannot take: a control sequence with more parameters than its array
// holds, which it writes past the array's end (a change of colours and
// attributes is cut into several instead, its colours written as the engine
// reads them, StyleParameters says how); the repeat (CSI b), which spins
// for ever after a character of no width and writes past the line after a
// wide one; the application, privacy and start-of-string strings (ESC _,
// ESC ^, ESC X), which the engine does not know and prints as text, C1
// controls among it included, one of which moves its cursor off the grid's
// left edge; and C1 controls written in UTF-8, which the engine would print
// as a step back. The repeat is carried out here instead, as xterm does
// it: the last character printed is printed again, up to a line's width of
// times; the three strings are swallowed up to their string terminator. A
// list of modes set or reset at once (CSI ? 1006;1000 h), of which the engine
// applies only the first, is passed on as one sequence per mode. After a full
// reset the cursor is saved, as it is when the screen starts, so that bringing
// back one never saved gives the reset's pen and place. Bringing back a saved
// cursor brings back its character sets, which the engine does not save; the
// line graphics' y and z are written as xterm draws them; marks past those
// the engine keeps on a character, and those it would join to nothing while
// a wrap waits at the margin, are held back for the screen, and so is the
// erase of the lines scrolled away (CSI 3 J), which the engine ignores. A
// title or other string reaches the engine whole, which keeps nothing of one
// cut between two of its inputs; a mark with no character to join is left
// out, as are NUL and DEL between characters. Everything
// else passes unchanged and in order, in pieces the engine can take, but for
// long runs of ASCII, which the screen may be handed to write itself while
// the engine's modes print them as they stand.
//
// It follows the engine's parser only as far as it must to see every control
// sequence the engine would: an escape may be followed by anything it keeps
// waiting through, and a "[" after it is taken as a control sequence even
// where the engine would not, so none gets past.
class EscapeGuard {
public:
    // The engine's array holds sixteen parameters (and sub-parameters).
    static constexpr int maxParameters = 16;
    // A change of colours and attributes keeps this many, as xterm.js does,
    // handed to the engine in as many sequences as it takes; a colour that
    // does not fit whole among them is left out, so the guard reads as many
    // more as the longest colour has parts past its first.
    static constexpr int maxStyleParameters = 32;
    static constexpr int readParameters = maxStyleParameters + 5;
    // Digits past these are left out, so a parameter's value stays far from
    // the engine's overflow and from its mark for a missing one.
    static constexpr int maxDigits = 5;
    // The most bytes the engine is handed in one call. Its text handler
    // keeps four bytes on the stack for each byte of the call's input, so a
    // long call (a repeat of a marked character, expanded by this guard, or a
    // large read) overflows the stack and ends the whole app. The guard stops
    // its output near this, and the screen cuts what it hands over at it.
    static constexpr qsizetype pieceBytes = 4096;
    // The engine keeps this many marks on a character and drops the rest;
    // the guard holds back those after them, up to `markCap` in all, for
    // the screen to keep.
    static constexpr int engineMarks = 5;
    static constexpr int markCap = 16;
    // Runs of ASCII at least this long go to `PlainRuns` rather than `out`.
    static constexpr qsizetype plainRunBytes = 8;

    // Takes a run of ASCII that prints as it stands, with the bytes in `out`
    // before it, which it passes on first and empties; what it leaves in
    // `out` goes to the engine with what follows.
    using PlainRuns = std::function<void(QByteArray& out, QByteArrayView run)>;

    // Appends to `out` the bytes for the engine; a repeat prints its
    // character `repeatLimit` times at most. A sequence cut between two calls
    // is followed on in the next. Stops after a sequence that may bring back
    // a saved cursor (which the engine does not keep on a grid made smaller
    // since) or erases the scrollback, and once `out` holds `pieceBytes` or
    // more (a repeat goes on in the next call), and returns how many bytes
    // it took. Long runs of ASCII that the engine's modes print as they
    // stand go to `plain` instead, when it is given.
    qsizetype filter(QByteArrayView bytes, QByteArray& out, int repeatLimit, const PlainRuns& plain = {});
    // A repeat is still to be printed: the next filter() goes on with it,
    // even given no bytes.
    bool repeating() const { return m_glyph.repeats > 0; }
    // What the program asked about its keys, as far as its output went.
    const KeyRequests& keyRequests() const { return m_keyRequests; }
    // The last call printed copies of a character with marks past the
    // engine's, and nothing after them: the screen adds those marks to each
    // character the engine puts in it.
    bool repeatsMarks() const { return m_repeatsMarks; }
    const QString& repeatedMarks() const { return m_glyph.pastEngine; }
    // A mark that joins the character last printed, past the engine's or
    // where the engine would not join it (setWrapPending), held
    // back by the last call, which stopped after it; empty for none. Taking
    // it clears it.
    QString takeMark() { return std::exchange(m_glyph.heldMark, QString()); }
    // The last call ended on the screen alignment test (ESC # 8), which the
    // engine fills in the pen; the screen fills it in the default colours.
    bool aligned() const { return m_aligned; }
    // The last call ended on the erase of the lines scrolled off the top
    // (CSI 3 J), which the engine leaves to the screen.
    bool erasesScrollback() const { return m_erasesScrollback; }
    // The last call held a full reset (ESC c).
    bool resets() const { return m_resets; }
    // Whether the engine waits at the margin after the last character
    // printed, with the wrap not yet made: it then joins no mark that opens
    // its next input to that character, and the guard holds the mark back
    // for the screen (takeMark).
    void setWrapPending(bool pending) { m_wrapPending = pending; }
    // The engine was sent a cancel (CAN) of its own: what follows starts
    // afresh, and no character is known to repeat.
    void cancel();

private:
    // `ignored` is inside one of the strings swallowed whole; `invalid` inside
    // a control sequence that a byte out of its place made invalid, swallowed
    // up to its final byte.
    enum class State : std::uint8_t { ground, escape, sequence, string, ignored, invalid };

    void sequenceByte(char byte, QByteArray& out, int repeatLimit);
    // A parameter or leader byte where the sequence allows none: the engine,
    // which already has its "ESC [", is sent a cancel, and the rest of the
    // sequence is swallowed.
    void invalidate(QByteArray& out);
    void ignoredByte(char byte, QByteArray& out);
    // Passes on the string held so far.
    void flushString(QByteArray& out);
    // Passes on the control sequence held in `m_sequence.bytes` with its final
    // byte; one that sets or resets several modes as one per mode.
    void endSequence(char final, QByteArray& out);
    void textByte(char byte, QByteArray& out);
    // Prints a run of ASCII, the last of it the glyph a repeat prints.
    void printAscii(QByteArrayView run, QByteArray& out, const PlainRuns& plain);
    // Passes on a character cut short, which the engine replaces.
    void flushPending(QByteArray& out);
    // Prints the replacement character for a broken one.
    void printReplacement(QByteArray& out);
    void setGlyph(QByteArrayView bytes);
    // A sequence other than a repeat ended: what it did may change what the
    // last character would print as.
    void forgetGlyph();
    // No mark is known to join the last character any more.
    void closeGlyph();
    // A change of colours and attributes ended.
    void styleChanged();
    // Text was put in `out`, ASCII or other, up to its end.
    enum class Text : std::uint8_t { ascii, other };
    void endText(const QByteArray& out, Text text);
    // Whether a mark put in `out` now would open a run of the engine's
    // text, where it joins no character waiting at the margin.
    bool opensTextRun(const QByteArray& out) const;
    // A mark joined the last character: a repeat prints it with it, up to
    // a bound.
    void joinGlyph(QByteArrayView mark);

    // Prints the repeated character while there is room in `out`.
    void repeatGlyph(QByteArray& out);

    KeyRequests m_keyRequests;
    TextModes m_textModes;
    CharacterSets m_sets;
    // The first intermediate byte of an escape sequence, 0 for none.
    char m_escapeIntermediate = 0;
    bool m_aligned = false;
    bool m_erasesScrollback = false;
    bool m_resets = false;
    bool m_repeatsMarks = false;
    State m_state = State::ground;
    bool m_restores = false;
    bool m_wrapPending = false;
    // Where the text last put in `out` by this call ends, −1 for none yet,
    // and whether it was ASCII.
    qsizetype m_textEnd = -1;
    bool m_textAscii = false;
    // A control sequence in the middle: whether the leader is behind,
    // whether a leader was seen, whether intermediate bytes began,
    // parameters seen, digits of the current one, and the first one's value;
    // and its bytes after its "ESC [", held until its final byte. Emptied by
    // resize(0), which keeps its room for the next: a stream holds millions
    // of them.
    struct Sequence {
        bool parameters = false;
        bool marked = false;
        bool intermediates = false;
        int parameterCount = 1;
        int digits = 0;
        int firstValue = 0;
        QByteArray bytes;
    };
    // The last character printed with the marks that joined it, empty when
    // not known, and whether a mark may still join it; the marks that joined
    // it, −1 when not known; a mark held back for the screen; how many more
    // times a repeat prints it, and whether a repeat came after it.
    struct Glyph {
        QByteArray bytes;
        bool open = false;
        int marks = -1;
        QString heldMark;
        // The marks past the engine's that joined it, which the screen adds
        // to each copy a repeat prints.
        QString pastEngine;
        int repeats = 0;
        bool repeated = false;
    };
    // A UTF-8 character in the middle, held until it is whole: its bytes and
    // code so far, the bytes to come, and the least code its length may carry
    // (less is a disguise).
    struct PartialCharacter {
        QByteArray bytes;
        char32_t code = 0;
        int toCome = 0;
        char32_t minimum = 0;
    };

    Sequence m_sequence;
    // The text of an operating-system command or a device control string
    // so far, held until its end: the engine keeps nothing of one whose
    // text it is handed across two inputs.
    QByteArray m_string;
    // Inside a swallowed string: the last byte began a two-byte character,
    // which the C1 string terminator is in UTF-8.
    bool m_ignoredLead = false;
    Glyph m_glyph;
    PartialCharacter m_pending;
};
