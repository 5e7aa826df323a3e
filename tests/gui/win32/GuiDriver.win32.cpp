// Win32: key messages posted to the form's focused control, as the keyboard
// driver queues them, and handled by the application's message loop before
// returning (as the other backends deliver keys at once); the interpreter is
// COMSPEC. The tests run on Wine's
// null graphics driver, which needs no display.
#include "GuiDriver.h"

#include <windows.h>

#include <stdexcept>

#include "support/TestChild.h"
#include "Win32Windows.win32.h"

namespace guitest {

namespace {

HWND FocusedWindow(TForm& Form)
{
    const HWND Window = testsupport::win32::FormWindow(Form);
    if (!Window || !IsWindowVisible(Window))
        throw std::runtime_error("no visible window of the form");
    const HWND Focus = GetFocus();
    return Focus && IsChild(Window, Focus) ? Focus : Window;
}

}  // namespace

void TypeText(TForm& Form, const String& Text)
{
    testsupport::win32::PostText(FocusedWindow(Form), std::wstring(Text.begin(), Text.end()));
    Application->ProcessMessages();
}

void PressEnter(TForm& Form)
{
    testsupport::win32::PostKey(FocusedWindow(Form), VK_RETURN);
    Application->ProcessMessages();
}

String InterpreterVariable()
{
    return u"COMSPEC";
}

String TestInterpreterValue()
{
    return testsupport::ChildCommandLine({u"interpreter"});
}

std::vector<String> SystemInterpreters()
{
    wchar_t Path[MAX_PATH];
    const UINT Length = GetSystemDirectoryW(Path, MAX_PATH);
    if (Length == 0 || Length >= MAX_PATH)
        return {};
    String Interpreter(reinterpret_cast<const char16_t*>(Path), Length);
    Interpreter += u"\\cmd.exe";
    if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(Interpreter.c_str())) == INVALID_FILE_ATTRIBUTES)
        return {};
    return {Interpreter};
}

}  // namespace guitest
