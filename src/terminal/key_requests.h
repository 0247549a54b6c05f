#pragma once

#include <QByteArrayView>

#include <vector>

// What a program asked about the keys it reads, seen in its output: the
// application keypad (ESC =, ESC >), application cursor keys (CSI ? 1 h/l),
// and keys reported as CSI … u, asked for with xterm's CSI > 4 ; n m or with
// the pushed flags of CSI > n u (CSI < u pops them, CSI = n u sets the top).
// A program that asked for none gets the bytes xterm sends.
class KeyRequests {
public:
    bool applicationKeypad() const { return m_applicationKeypad; }
    bool applicationCursor() const { return m_applicationCursor; }
    bool reportsKeys() const { return m_otherKeys > 0 || (!m_flags.empty() && m_flags.back() != 0); }

    // An escape sequence of one byte after ESC.
    void escape(char final);
    // A control sequence: its leader and parameters, and its final byte; a
    // list of modes comes one mode at a time.
    void sequence(QByteArrayView held, char final);
    // A full reset forgets every request.
    void reset();

private:
    bool m_applicationKeypad = false;
    bool m_applicationCursor = false;
    int m_otherKeys = 0;
    std::vector<int> m_flags;
};
