// What the window tests need of the window system: real key events into a
// form's focused control, and which interpreters the program starts.
// One implementation per backend.
#pragma once

#include <vector>

#include <platform/gui/Forms.h>

using namespace cps;

namespace guitest {

// Key presses for each character of Text, sent to the control that has the
// keyboard focus in Form, as typing does.
void TypeText(TForm& Form, const String& Text);
// Enter, sent the same way.
void PressEnter(TForm& Form);
// One key (a code of the window layer: vkUp, 'C'...) with Shift held.
void PressKey(TForm& Form, Word Key, TShiftState Shift = {});
// A click of the mouse on Button, as the user gives it.
void ClickButton(TForm& Form, TButton& Button);
// The text on the system's clipboard; empty when it holds none.
String ClipboardText();
void SetClipboardText(const String& Text);
// What the focused edit of Form shows (a password's dots for a hidden text).
String FocusedEditDisplay(TForm& Form);

// The environment variable the program reads its interpreter from, and the
// value that makes it start the test child's interpreter mode.
String InterpreterVariable();
String TestInterpreterValue();
// A value that names a program that does not exist.
String MissingInterpreterValue();
// What the test interpreter's "startup" command shows when it was started
// hidden ("show none" where a start has no window to hide).
String HiddenStartReport();
// A command for the system's interpreter that runs a program until it is
// interrupted; a line that shows only if the command went on after it (empty:
// the command is the program alone).
struct TLongRunning {
    String Command;
    String AfterIt;
};
TLongRunning LongRunningCommand();
// Resizes Form's window as the user does, to a client area of Width x Height.
void ResizeWindow(TForm& Form, Integer Width, Integer Height);
// Whether a program the interpreter with process id InterpreterId started
// is there to take a Ctrl+C: Windows: it is on the interpreter's console
// beside it (a program joins the console a moment after it shows among the
// processes); elsewhere always.
bool ProgramOnTheConsole(Cardinal InterpreterId);
// Whether the system's interpreter ends with a Ctrl+C that interrupts the
// program in front of it: Wine's cmd.exe has no handler for the Ctrl+C
// event, which reaches every program on the console (Windows' own takes it
// and goes on); elsewhere never.
bool InterpreterEndsWithCtrlC();
// Makes the test program one without a console of its own, as the window
// program is (Windows; elsewhere there is nothing to do).
void DropConsole();
// The system's own interpreters for the end-to-end tests (as values of
// InterpreterVariable()), those installed only.
std::vector<String> SystemInterpreters();

}  // namespace guitest
