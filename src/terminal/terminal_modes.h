#pragma once

// What the program in a terminal asked of it, as far as input depends on it.
struct TerminalModes {
    enum class Mouse { off, click, drag, motion };
    Mouse mouse = Mouse::off;
    // As the program asked with DECSCUSR.
    enum class CursorShape { block, underline, bar };
    CursorShape cursorShape = CursorShape::block;
    bool alternateScreen = false;
    bool cursorVisible = true;

    friend bool operator==(const TerminalModes&, const TerminalModes&) = default;
};
