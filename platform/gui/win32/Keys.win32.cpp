// Keys as the layer names them, for the controls that offer keys to their
// objects (the edit, the terminal view): one translation, as on Qt.
#include "win32/Keys.win32.h"

namespace cps::gui::win32 {

Word KeyCodeOf(WPARAM VirtualKey)
{
    if ((VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z'))
        return static_cast<Word>(VirtualKey);
    if (VirtualKey >= VK_F1 && VirtualKey <= VK_F12)
        return static_cast<Word>(vkF1 + (VirtualKey - VK_F1));
    switch (VirtualKey) {
    case VK_BACK: return vkBack;
    case VK_TAB: return vkTab;
    case VK_RETURN: return vkReturn;
    case VK_ESCAPE: return vkEscape;
    case VK_SPACE: return vkSpace;
    case VK_PRIOR: return vkPrior;
    case VK_NEXT: return vkNext;
    case VK_END: return vkEnd;
    case VK_HOME: return vkHome;
    case VK_LEFT: return vkLeft;
    case VK_UP: return vkUp;
    case VK_RIGHT: return vkRight;
    case VK_DOWN: return vkDown;
    case VK_INSERT: return vkInsert;
    case VK_DELETE: return vkDelete;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN: return 0;
    default: return vkOther;
    }
}

TShiftState ShiftNow()
{
    TShiftState Shift;
    if (GetKeyState(VK_SHIFT) < 0)
        Shift.Include(ssShift);
    if (GetKeyState(VK_MENU) < 0)
        Shift.Include(ssAlt);
    if (GetKeyState(VK_CONTROL) < 0)
        Shift.Include(ssCtrl);
    return Shift;
}

}  // namespace cps::gui::win32
