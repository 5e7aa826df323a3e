/// @file
/// How many cells of a terminal a character takes, as the terminal's wcwidth
/// gives it: two for East Asian wide and fullwidth characters and emoji
/// presentation, none for combining marks, format characters and the Hangul
/// jamo that join a syllable, one for the rest. The one table of widths for
/// the component's terminal and the window's text area, generated from the
/// Unicode Character Database (platform/src/UnicodeWidthTable.inc), the same
/// on every system.
#pragma once

namespace cps {

/// The cells Code takes: 0, 1 or 2; Code is no control character.
int CharacterWidth(char32_t Code);

}  // namespace cps
