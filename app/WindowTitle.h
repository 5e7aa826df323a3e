// A title a program on the terminal set, as the window's caption shows it.
// The program's output is outside input: it chooses the text, not what the
// window system does with it.
#pragma once

#include <platform/Types.h>

// The most UTF-16 units of a program's title the caption shows.
constexpr std::size_t kMaxWindowTitle = 256;

// Title without control characters (C0, DEL, C1, the line and paragraph
// separators and the bidirectional embeddings, overrides and isolates, which
// would reorder the rest of the caption); a tab or line break becomes a
// blank, blanks at either end go, and at most kMaxWindowTitle units are
// kept, never half of a surrogate pair.
cps::String CleanWindowTitle(const cps::String& Title);
