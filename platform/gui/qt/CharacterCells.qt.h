// How many cells of a fixed-pitch text a character takes, as terminals count
// them: two for the wide East Asian characters, none for combining marks
// and invisible format characters, one for the others.
#pragma once

namespace cps::gui {

// Whether Character is East Asian Wide or Fullwidth (WideCharacters.qt.cpp).
bool IsWide(char32_t Character);
int CellsOf(char32_t Character);

}  // namespace cps::gui
