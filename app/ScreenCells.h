// The component's screen as the window's terminal view draws it: each cell's
// text, its colours as xterm shows them, and its style.
#pragma once

#include <vector>

#include <platform/gui/TerminalView.h>
#include <process/Screen.h>

// The 256 colours of xterm's palette, and direct colours, as the window's
// colours; a default colour is Default.
cps::TColor ColorOf(const cps::TScreenColor& Color, cps::TColor Default);
// Row Row of Screen as the view's cells, Foreground and Background the
// terminal's default colours (inverse swaps them too).
std::vector<cps::TViewCell> ViewRow(const cps::TScreenView& Screen, cps::Cardinal Row, cps::TColor Foreground,
                                    cps::TColor Background);
