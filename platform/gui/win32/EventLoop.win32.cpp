// On Windows the window system's event loop is the application's message
// loop itself: forms, controls and notification windows share the thread's
// message queue.
#include "Native.h"

#include <windows.h>
#include <commctrl.h>

#include <platform/Application.h>
#include <platform/Errors.h>

namespace cps::gui {

namespace {

bool QuitRequested = false;

}  // namespace

void InitializeWindowSystem()
{
    // Loads the common controls of the manifest's version, whose classes
    // then replace the system's BUTTON and EDIT in this process.
    INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&Controls))
        RaiseLastOSError(u"InitCommonControlsEx");
}

void RunEventLoop()
{
    QuitRequested = false;
    // WM_QUIT (Application->Terminated) ends it too, as it ends any program.
    while (!QuitRequested && !Application->Terminated())
        Application->HandleMessage();
}

void QuitEventLoop()
{
    QuitRequested = true;
}

bool HandleEvents(TGuiApplication::TClock::time_point Deadline)
{
    return Application->HandleMessage(Deadline);
}

void ProcessEvents()
{
    Application->ProcessMessages();
}

void ShowErrorMessage(const String& Title, const String& Message)
{
    MessageBoxW(GetActiveWindow(), reinterpret_cast<const wchar_t*>(Message.c_str()),
                reinterpret_cast<const wchar_t*>(Title.c_str()), MB_OK | MB_ICONERROR);
}

void RingBell()
{
    MessageBeep(MB_ICONWARNING);
}

}  // namespace cps::gui
