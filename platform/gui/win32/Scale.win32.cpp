#include "win32/Scale.win32.h"

namespace cps::gui::win32 {

Integer ScreenDpi()
{
    // Read once: a system-aware program keeps the resolution it started with.
    static const Integer Dpi = [] {
        const HDC Screen = GetDC(nullptr);
        const Integer Value = Screen ? GetDeviceCaps(Screen, LOGPIXELSY) : 0;
        if (Screen)
            ReleaseDC(nullptr, Screen);
        return Value > 0 ? Value : kDesignPixelsPerInch;
    }();
    return Dpi;
}

}  // namespace cps::gui::win32
