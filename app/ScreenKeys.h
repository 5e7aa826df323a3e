// A key pressed in the window's terminal view as the bytes an xterm sends
// the program for it.
#pragma once

#include <string>

#include <platform/gui/StdCtrls.h>
#include <process/TerminalKeys.h>

// Key, Shift and Text as the terminal view reports them; empty for a key
// that sends nothing (a key the layer does not name, typing no text).
std::string ScreenKeyBytes(cps::Word Key, cps::TShiftState Shift, const cps::String& Text,
                           const cps::TTerminalInputModes& Modes);
