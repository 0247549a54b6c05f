#pragma once

#include <QByteArrayView>

// The engine's modes that change how it prints plain text, seen in a
// program's output: insert (CSI 4 h), protected cells (DECSCA, ESC V), the
// origin and the left and right margins (CSI ? 6 h, CSI ? 69 h), and the
// single and locking shifts to G2 and G3 (ESC N, ESC O, ESC n, ESC o). While
// none of them is on, a run of ASCII prints one narrow character after the
// other from the cursor on, which the screen can then write itself.
class TextModes {
public:
    bool plain() const
    {
        return !m_insert && !m_protected && !m_origin && !m_margins && !m_singleShift && !m_otherSet;
    }

    // An escape sequence of one byte after ESC.
    void escape(char final);
    // A control sequence: its leader, parameters and intermediate bytes, and
    // its final byte; a list of modes comes one mode at a time.
    void sequence(QByteArrayView held, char final);
    // SI or SO shifted G0 or G1 in.
    void shiftedIn() { m_otherSet = false; }
    // A character was printed, the one a single shift applies to.
    void printed() { m_singleShift = false; }

private:
    bool m_insert = false;
    bool m_protected = false;
    bool m_origin = false;
    bool m_margins = false;
    bool m_singleShift = false;
    bool m_otherSet = false;
};
