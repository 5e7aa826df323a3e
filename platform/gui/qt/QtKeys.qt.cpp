#include "qt/QtKeys.qt.h"

#include <algorithm>

namespace cps::gui {

Word KeyCodeOf(int Key)
{
    if ((Key >= Qt::Key_0 && Key <= Qt::Key_9) || (Key >= Qt::Key_A && Key <= Qt::Key_Z))
        return static_cast<Word>(Key);  // Qt's codes for them are their ASCII capitals
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F12)
        return static_cast<Word>(vkF1 + (Key - Qt::Key_F1));
    switch (Key) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: return 0;
    default: return vkOther;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers)
{
    TShiftState Shift;
    if (Modifiers & Qt::ShiftModifier)
        Shift.Include(ssShift);
    if (Modifiers & Qt::AltModifier)
        Shift.Include(ssAlt);
    if (Modifiers & Qt::ControlModifier)
        Shift.Include(ssCtrl);
    return Shift;
}

QString TypedText(const QKeyEvent& Event)
{
    const QString Text = Event.text();
    const bool Printable = !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](QChar C) {
        return C.unicode() >= 0x20 && C.unicode() != 0x7F;
    });
    if (Printable)
        return Text;
    const int Key = Event.key();
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return QChar(Event.modifiers() & Qt::ShiftModifier ? Key : Key - Qt::Key_A + 'a');
    // Qt's codes of the other ASCII keys are the characters they type.
    if (Key >= Qt::Key_Space && Key <= Qt::Key_AsciiTilde)
        return QChar(Key);
    return QString();
}

}  // namespace cps::gui
