#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// Stands between a program's bytes and the engine, and keeps from it the two
// control sequences the engine cannot take: a control sequence with more
// parameters than its array holds, which it writes past the array's end, and
// a repeat (CSI b) while the last thing printed took no column, after which it
// repeats forever. Everything else passes unchanged and in order.
//
// It follows the engine's parser only as far as it must to see every control
// sequence the engine would: an escape may be followed by anything it keeps
// waiting through, and a "[" after it is taken as a control sequence even
// where the engine would not, so none gets past.
class EscapeGuard {
public:
    // The engine's array holds sixteen parameters (and sub-parameters).
    static constexpr int maxParameters = 16;
    // Digits past these are left out, so a parameter's value stays far from
    // the engine's overflow and from its mark for a missing one.
    static constexpr int maxDigits = 5;

    // Appends to `out` the bytes for the engine. A sequence cut between two
    // calls is followed on in the next.
    void filter(QByteArrayView bytes, QByteArray& out);

private:
    enum class State : std::uint8_t { ground, escape, sequence, string };

    void sequenceByte(char byte, QByteArray& out);
    void textByte(unsigned char byte);

    State m_state = State::ground;
    // Inside a control sequence: whether the leader is behind, whether
    // intermediate bytes began, parameters seen, digits of the current one.
    bool m_parameters = false;
    bool m_intermediates = false;
    int m_parameterCount = 1;
    int m_digits = 0;
    // Whether the last thing printed is known to take a column, so that a
    // repeat of it moves on.
    bool m_repeatable = false;
    // The same, as it was when the escape now being read began.
    bool m_heldRepeatable = false;
    // A UTF-8 character in the middle: its code so far, the bytes to come,
    // and the least code its length may carry (less is a disguise).
    char32_t m_character = 0;
    int m_toCome = 0;
    char32_t m_minimum = 0;
};
