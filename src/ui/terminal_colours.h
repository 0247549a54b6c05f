#pragma once

#include "ui/theme.h"

#include <QColor>

#include <array>

// The sixteen colours programs on a terminal name by number (black, red,
// green, yellow, blue, magenta, cyan, white, then their bright kin), one set
// for each look. Each reads at 3:1 at least on the terminal's ground, the
// palette's panel, in both tints: "black" is a grey on the dark look and
// "white" one on the light.
namespace TerminalColours {

const std::array<QColor, 16>& of(Theme theme);

} // namespace TerminalColours
