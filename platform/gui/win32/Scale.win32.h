// Design pixels (96 dpi) to the screen's pixels and back. The program
// declares itself dpi aware, so the system does not stretch its windows: the
// layout and the fonts are scaled here instead.
#pragma once

#include <platform/gui/Controls.h>

#include <windows.h>

namespace cps::gui::win32 {

// The screen's resolution in dots per inch (96 for a program that is not
// dpi aware, which the system then scales as a bitmap).
Integer ScreenDpi();

inline Integer ToScreen(Integer Design)
{
    return MulDiv(Design, ScreenDpi(), kDesignPixelsPerInch);
}

inline Integer ToDesign(Integer Screen)
{
    return MulDiv(Screen, kDesignPixelsPerInch, ScreenDpi());
}

inline RECT ToScreen(const TRect& Design)
{
    return RECT{ToScreen(Design.Left), ToScreen(Design.Top), ToScreen(Design.Right), ToScreen(Design.Bottom)};
}

}  // namespace cps::gui::win32
