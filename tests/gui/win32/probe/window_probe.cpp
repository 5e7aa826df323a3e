// Looks at the console window of another process from outside, as a person
// at the screen would: used by scripts/run-windows to know when the window
// shows the interpreter's prompt, and where it is for the screenshot.
//
//   window_probe wait-prompt SECONDS [DESKTOP]
//     waits until a console window (on the named desktop, default the
//     probe's own) has a text area that ends with a prompt (a last line ending
//     in '>'), then prints the window's frame as "X Y WIDTH HEIGHT" and exits
//     0; exits 1 if that does not happen in time.
//   window_probe close-shown SECONDS
//     waits the same way on the probe's desktop, then says whether the
//     window has an icon of its program ("icon", "no icon", or "icon not
//     told" where the system does not answer that across processes), asks
//     the window to close (as its close button does) and exits 0 unless it
//     had no icon or no window showed the prompt in time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kFormClassName[] = L"CpsForm";

struct TFound {
    HWND Form = nullptr;
    HWND Memo = nullptr;
};

BOOL CALLBACK FindMemo(HWND Child, LPARAM Param)
{
    wchar_t ClassName[32];
    if (GetClassNameW(Child, ClassName, 32) && _wcsicmp(ClassName, L"Edit") == 0 &&
        (GetWindowLongW(Child, GWL_STYLE) & ES_MULTILINE)) {
        reinterpret_cast<TFound*>(Param)->Memo = Child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindForm(HWND Window, LPARAM Param)
{
    wchar_t ClassName[32];
    // The style bit, not IsWindowVisible: a window on another desktop never
    // counts as visible from here.
    if (!(GetWindowLongW(Window, GWL_STYLE) & WS_VISIBLE) || !GetClassNameW(Window, ClassName, 32) ||
        std::wcscmp(ClassName, kFormClassName) != 0)
        return TRUE;
    auto& Found = *reinterpret_cast<TFound*>(Param);
    Found.Form = Window;
    EnumChildWindows(Window, FindMemo, Param);
    return Found.Memo ? FALSE : TRUE;
}

// The other process's text through WM_GETTEXT, which the system copies
// across; false when the window does not answer within a second.
bool ReadText(HWND Window, std::wstring& Text)
{
    DWORD_PTR Length = 0;
    if (!SendMessageTimeoutW(Window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &Length))
        return false;
    Text.assign(Length + 1, L'\0');
    DWORD_PTR Copied = 0;
    if (!SendMessageTimeoutW(Window, WM_GETTEXT, Length + 1, reinterpret_cast<LPARAM>(Text.data()),
                             SMTO_ABORTIFHUNG, 1000, &Copied))
        return false;
    Text.resize(Copied);
    return true;
}

bool EndsWithPrompt(std::wstring Text)
{
    while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L' '))
        Text.pop_back();
    return !Text.empty() && Text.back() == L'>';
}

// Waits until a console window shows the prompt; false after Seconds.
bool FindPromptWindow(DWORD Seconds, const wchar_t* DesktopName, TFound& Result)
{
    HDESK Desktop = nullptr;
    const ULONGLONG Deadline = GetTickCount64() + Seconds * 1000ULL;
    for (;;) {
        // The desktop appears when the program that asked for it starts.
        if (DesktopName && !Desktop)
            Desktop = OpenDesktopW(DesktopName, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
        TFound Found;
        if (Desktop)
            EnumDesktopWindows(Desktop, FindForm, reinterpret_cast<LPARAM>(&Found));
        else if (!DesktopName)
            EnumWindows(FindForm, reinterpret_cast<LPARAM>(&Found));
        std::wstring Text;
        if (Found.Memo && ReadText(Found.Memo, Text) && EndsWithPrompt(Text)) {
            Result = Found;
            return true;
        }
        if (GetTickCount64() >= Deadline) {
            std::fprintf(stderr, "window_probe: no console window showed a prompt within %lu s\n",
                         static_cast<unsigned long>(Seconds));
            return false;
        }
        // Another process's window sends no events here: look again shortly.
        Sleep(100);
    }
}

int WaitPrompt(DWORD Seconds, const wchar_t* DesktopName)
{
    TFound Found;
    if (!FindPromptWindow(Seconds, DesktopName, Found))
        return 1;
    RECT Frame;
    GetWindowRect(Found.Form, &Frame);
    std::printf("%ld %ld %ld %ld\n", Frame.left, Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top);
    return 0;
}

// Whether the window shows an icon of its program in its frame and task bar
// (the one it was given, WM_SETICON, not the class's default): tiYes, tiNo,
// or tiUnknown when the window does not answer another process's question
// (Wine fails WM_GETICON across processes).
enum TIconAnswer { tiYes, tiNo, tiUnknown };

TIconAnswer HasIcon(HWND Window)
{
    for (WPARAM Kind : {WPARAM(ICON_BIG), WPARAM(ICON_SMALL)}) {
        DWORD_PTR Icon = 0;
        if (!SendMessageTimeoutW(Window, WM_GETICON, Kind, 0, SMTO_ABORTIFHUNG, 1000, &Icon))
            return tiUnknown;
        if (Icon == 0)
            return tiNo;
    }
    return tiYes;
}

int CloseShown(DWORD Seconds)
{
    TFound Found;
    if (!FindPromptWindow(Seconds, nullptr, Found))
        return 1;
    const TIconAnswer Icon = HasIcon(Found.Form);
    std::printf("%s\n", Icon == tiYes ? "icon" : Icon == tiNo ? "no icon" : "icon not told");
    std::fflush(stdout);
    PostMessageW(Found.Form, WM_CLOSE, 0, 0);
    return Icon == tiNo ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "wait-prompt") {
        std::wstring Desktop;
        if (argc == 4)
            Desktop.assign(argv[3], argv[3] + std::strlen(argv[3]));
        return WaitPrompt(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)),
                          argc == 4 ? Desktop.c_str() : nullptr);
    }
    if (argc == 3 && std::string(argv[1]) == "close-shown")
        return CloseShown(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
    std::fprintf(stderr, "usage: window_probe wait-prompt SECONDS [DESKTOP]\n"
                         "       window_probe close-shown SECONDS\n");
    return 2;
}
