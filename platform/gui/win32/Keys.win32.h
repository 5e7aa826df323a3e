// Keys as the layer names them, for the controls that offer keys to their
// objects.
#pragma once

#include <platform/gui/StdCtrls.h>

#include <windows.h>

namespace cps::gui::win32 {

// The layer's code of a virtual key (the same numbers for digits and
// letters); vkOther for keys the layer does not name, 0 for the modifiers.
Word KeyCodeOf(WPARAM VirtualKey);

// The modifiers held down as the current message was posted.
TShiftState ShiftNow();

}  // namespace cps::gui::win32
