#pragma once

#include <QRgb>
#include <QString>

#include <cstdint>

// How a cell is drawn. Colours that the program left at the terminal's
// default are marked as such, so the view paints them in its own colours and a
// change of look reaches text already on the screen.
struct TerminalStyle {
    enum Flag : std::uint8_t {
        defaultForeground = 1 << 0,
        defaultBackground = 1 << 1,
        bold = 1 << 2,
        italic = 1 << 3,
        underline = 1 << 4,
        reverse = 1 << 5,
        strike = 1 << 6,
    };
    QRgb foreground = 0;
    QRgb background = 0;
    // The palette entry a colour came from (0 … 255), −1 for a colour given
    // as red, green and blue or left at the default.
    std::int16_t foregroundIndex = -1;
    std::int16_t backgroundIndex = -1;
    std::uint8_t flags = defaultForeground | defaultBackground;

    bool has(Flag flag) const { return flags & flag; }
    friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// One cell of the grid as a view or a test reads it: the characters (a base
// character and what combines with it; empty for a blank cell), and how many
// columns it covers: 2 for a wide character, 0 for the column a wide character
// to its left covers.
struct TerminalCell {
    QString text;
    int width = 1;
    TerminalStyle style;
};
