// The layer's key codes and shift states of Qt's key events.
#pragma once

#include <QKeyEvent>

#include <platform/gui/StdCtrls.h>

namespace cps::gui {

// The layer's code of a Qt key; vkOther for keys the layer does not name, 0
// for the modifiers.
Word KeyCodeOf(int Key);
TShiftState ShiftOf(Qt::KeyboardModifiers Modifiers);
// What the key types, as Shift makes it: Qt's text, or with Ctrl or Alt held
// (which make Qt's text a control character or nothing) the character of
// the key itself; empty for keys that type nothing.
QString TypedText(const QKeyEvent& Event);

}  // namespace cps::gui
