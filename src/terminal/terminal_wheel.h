#pragma once

#include <QString>

// The wheel over a terminal whose program drew a full screen, and text typed
// into a terminal from outside.
//
// A wheel over a full-screen program (one that asked for mouse reports or
// switched to the alternate screen) goes to the program as wheel reports or
// cursor keys instead of scrolling the scrollback. Slow trackpad movement is
// gathered per terminal until it makes a whole line.
class TerminalWheel {
public:
    // At most this many lines go to the program for one wheel event.
    static constexpr int mostSteps = 12;

    // The whole lines of a movement of `amount` lines (positive: up), with
    // the fraction kept for the next; never more than `mostSteps` either way.
    int take(double amount);
    double pending() const { return m_pending; }

    enum class LineBreaks { asSpaces, kept, asReturns };
    // `text` made fit to type into a terminal: CR LF becomes one break; every
    // break (LF, CR, NEL, LS, PS) becomes a space, a line feed (kept) or a
    // carriage return; other controls (C0 but tab, DEL, C1) are dropped.
    static QString cleanInput(const QString& text, LineBreaks lineBreaks);

private:
    double m_pending = 0;
};
