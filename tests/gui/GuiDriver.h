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

// The environment variable the program reads its interpreter from, and the
// value that makes it start the test child's interpreter mode.
String InterpreterVariable();
String TestInterpreterValue();
// The system's own interpreters for the end-to-end tests (as values of
// InterpreterVariable()), those installed only.
std::vector<String> SystemInterpreters();

}  // namespace guitest
