#pragma once

// Which of a terminal's two screens is shown: the main one, whose lines
// scroll into the scrollback, or the alternate one that full-screen programs
// draw on.
enum class ShownScreen { main, alternate };
