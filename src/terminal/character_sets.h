#pragma once

#include <QByteArray>

// The character sets a program designated as G0 and G1 (ESC ( and ESC ) with
// a final byte, "B" for ASCII and "0" for the line-drawing graphics) and the
// one shifted in (SI for G0, SO for G1), as the cursor saves them with
// DECSC: the engine saves only the cursor's place and pen, and a program
// that draws lines in graphics, saves, switches to ASCII and restores got
// letters for its lines.
class CharacterSets {
public:
    enum class Set { g0, g1 };

    void designate(char intermediate, char final);
    void shift(Set shiftedIn) { m_now.shifted = shiftedIn == Set::g1; }
    void save() { m_saved = m_now; }
    // Brings back the saved sets; returns the sequences that tell the
    // engine.
    QByteArray restore();
    void reset() { *this = CharacterSets{}; }
    // Whether ASCII prints as the line-drawing graphics.
    bool graphics() const { return shown() == '0'; }
    // Whether ASCII prints as itself.
    bool ascii() const { return shown() == 'B'; }
    // Whether a set was designated since the reset, ASCII too: the engine
    // then reads ASCII in a run of its own, apart from the characters
    // after it.
    bool designated() const { return m_designated; }

private:
    char shown() const { return m_now.shifted ? m_now.g1 : m_now.g0; }

    struct Sets {
        char g0 = 'B';
        char g1 = 'B';
        bool shifted = false;
    };
    Sets m_now;
    Sets m_saved;
    bool m_designated = false;
};
