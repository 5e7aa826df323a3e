// How many cells of a terminal a character takes, as the terminal's wcwidth
// gives it: two for East Asian wide and fullwidth characters and emoji
// presentation, none for combining marks and format characters, one for the
// rest. From a table generated from the Unicode Character Database
// (UnicodeWidthTable.inc), the same on every system.
#pragma once

namespace cps {

// 0, 1 or 2 cells; Code is no control character.
int CharacterWidth(char32_t Code);

}  // namespace cps
