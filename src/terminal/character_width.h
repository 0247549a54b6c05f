#pragma once

// How many columns a character takes on the terminal's grid: the widths of
// the C library that the programs on the terminal count with (glibc's
// `wcwidth` in a UTF-8 locale), so that a shell's line editor and the grid
// agree on where the cursor is. A character that the C library gives no width
// (one not yet assigned, a control) takes one column, as terminals show it.
namespace CharacterWidth {

// 0 for a character that joins the one before it, 1, or 2.
int columns(char32_t character);

} // namespace CharacterWidth
