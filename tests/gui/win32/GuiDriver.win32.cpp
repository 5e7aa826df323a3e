// Win32: key messages posted to the form's focused control, as the keyboard
// driver queues them, and handled by the application's message loop before
// returning (as the other backends deliver keys at once); the interpreter is
// COMSPEC. The tests run on Wine's
// null graphics driver, which needs no display.
#include "GuiDriver.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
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
    if (Focus && IsChild(Window, Focus))
        return Focus;
    // Another program's window is in front (the test programs share Wine's
    // desktop): the keys go where they would once the form is in front
    // again, to its active control, not to the form, where Enter would
    // press the default button with whatever the edit holds.
    if (const TWinControl* Active = Form.ActiveControl())
        return testsupport::win32::ControlWindow(*Active);
    return Window;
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

void PressKey(TForm& Form, Word Key, TShiftState Shift)
{
    // Posted keys do not change the keyboard's state, which the window (and
    // the making of characters) reads the modifiers from: it is set for the
    // time the key is handled.
    BYTE Saved[256];
    GetKeyboardState(Saved);
    BYTE Held[256];
    std::copy(std::begin(Saved), std::end(Saved), std::begin(Held));
    const auto Hold = [&](int VirtualKey, bool Down) { Held[VirtualKey] = Down ? 0x80 : 0; };
    Hold(VK_SHIFT, Shift.Contains(ssShift));
    Hold(VK_MENU, Shift.Contains(ssAlt));
    Hold(VK_CONTROL, Shift.Contains(ssCtrl));
    Hold(VK_LCONTROL, Shift.Contains(ssCtrl));
    SetKeyboardState(Held);
    // The layer's codes are the virtual keys.
    testsupport::win32::PostKey(FocusedWindow(Form), Key);
    Application->ProcessMessages();
    SetKeyboardState(Saved);
}

void ClickButton(TForm&, TButton& Button)
{
    // Pressed and released in its middle, as the mouse driver queues them;
    // the button takes the focus on the press, as it does for a real click.
    const HWND Window = testsupport::win32::ControlWindow(Button);
    if (!Window)
        throw std::runtime_error("no window of the button");
    const RECT Area = testsupport::win32::ChildRect(Window);
    const LPARAM Middle = MAKELPARAM((Area.right - Area.left) / 2, (Area.bottom - Area.top) / 2);
    PostMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, Middle);
    PostMessageW(Window, WM_LBUTTONUP, 0, Middle);
    Application->ProcessMessages();
}

String ClipboardText()
{
    String Text;
    if (!OpenClipboard(nullptr))
        return Text;
    if (const HANDLE Data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* Chars = static_cast<const char16_t*>(GlobalLock(Data))) {
            Text = Chars;
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    return Text;
}

void SetClipboardText(const String& Text)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const std::size_t Bytes = (Text.size() + 1) * sizeof(char16_t);
    if (const HGLOBAL Data = GlobalAlloc(GMEM_MOVEABLE, Bytes)) {
        std::copy_n(Text.c_str(), Text.size() + 1, static_cast<char16_t*>(GlobalLock(Data)));
        GlobalUnlock(Data);
        if (!SetClipboardData(CF_UNICODETEXT, Data))
            GlobalFree(Data);
    }
    CloseClipboard();
}

String FocusedEditDisplay(TForm& Form)
{
    const HWND Edit = FocusedWindow(Form);
    const int Length = GetWindowTextLengthW(Edit);
    String Text(static_cast<std::size_t>(Length) + 1, u'\0');
    Text.resize(static_cast<std::size_t>(
        std::max(GetWindowTextW(Edit, reinterpret_cast<wchar_t*>(Text.data()), Length + 1), 0)));
    // The control draws each character of a hidden text as its password character.
    if (const auto PasswordChar = static_cast<char16_t>(SendMessageW(Edit, EM_GETPASSWORDCHAR, 0, 0)))
        return String(Text.size(), PasswordChar);
    return Text;
}

TLongRunning LongRunningCommand()
{
    // Wine's ping has no -t (ping until stopped): a thousand pings take as
    // long.
    return {u"ping -n 1000 127.0.0.1", u""};
}

void ResizeWindow(TForm& Form, Integer Width, Integer Height)
{
    const HWND Window = testsupport::win32::FormWindow(Form);
    RECT Frame{0, 0, Width, Height};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongW(Window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(Window, GWL_EXSTYLE)));
    SetWindowPos(Window, nullptr, 0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Application->ProcessMessages();
}

bool ProgramOnTheConsole(Cardinal InterpreterId)
{
    // This program joins the console for the moment, as the interrupt does.
    if (!AttachConsole(InterpreterId))
        return false;
    DWORD List[64];
    const DWORD Count = GetConsoleProcessList(List, static_cast<DWORD>(std::size(List)));
    FreeConsole();
    // On it: the interpreter, this program and the program in front.
    return Count >= 3;
}

bool InterpreterEndsWithCtrlC()
{
    const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll != nullptr && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

void DropConsole()
{
    // The standard handles stay: the test's output goes on to where it went.
    FreeConsole();
}

String InterpreterVariable()
{
    return u"COMSPEC";
}

String TestInterpreterValue()
{
    return testsupport::ChildCommandLine({u"interpreter"});
}

String MissingInterpreterValue()
{
    return u"C:\\nonexistent\\interpreter.exe";
}

String HiddenStartReport()
{
    // SW_HIDE
    return u"show 0";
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
