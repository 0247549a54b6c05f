#pragma once

#include "terminal/terminal_cell.h"

#include <QByteArray>

// The engine measures characters by tables of its own, older than the C
// library's: newer emoji take one column in it and two for the programs,
// newer marks take a column of their own instead of joining the character
// before them. A character it measures otherwise than `CharacterWidth` reaches
// it as a stand-in that it measures as the table does (an unassigned code
// point, or a pair of variation selectors for a mark), so the grid, the wrap
// at the margin and the cursor follow the programs' count; reading a cell
// turns the stand-in back into the character.
namespace WidthStandIns {

// What the engine is given for a character whose UTF-8 is `utf8`: the same
// bytes, or its stand-in's.
QByteArray forEngine(char32_t character, const QByteArray& utf8);
// The cell as the program wrote it.
TerminalCell shown(TerminalCell cell);

} // namespace WidthStandIns
