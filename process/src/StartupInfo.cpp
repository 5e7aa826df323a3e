#include <process/StartupInfo.h>

namespace cps {

std::uint16_t ShowWindowValue(TCPSShowWindow Value)
{
    switch (Value) {
    case swHide:
        return os::kSwHide;
    case swMinimize:
        return os::kSwShowMinimized;
    case swMaximize:
        return os::kSwShowMaximized;
    case swNormal:
        break;
    }
    return os::kSwShowNormal;
}

TCPSStartupInfo::TCPSStartupInfo() = default;

os::STARTUPINFOW TCPSStartupInfo::StartupInfo() const
{
    os::STARTUPINFOW Result{};
    Result.cb = sizeof(Result);
    // The record's text members are non-const as in the OS declaration; the
    // process start only reads them.
    if (!FDesktop.empty())
        Result.lpDesktop = const_cast<char16_t*>(FDesktop.c_str());
    if (!FTitle.empty())
        Result.lpTitle = const_cast<char16_t*>(FTitle.c_str());
    if (!FDefaultPosition) {
        Result.dwX = static_cast<Cardinal>(FLeft);
        Result.dwY = static_cast<Cardinal>(FTop);
        Result.dwFlags |= os::kStartfUsePosition;
    }
    if (!FDefaultSize) {
        Result.dwXSize = static_cast<Cardinal>(FWidth);
        Result.dwYSize = static_cast<Cardinal>(FHeight);
        Result.dwFlags |= os::kStartfUseSize;
    }
    if (!FDefaultWindowState) {
        Result.wShowWindow = ShowWindowValue(FShowWindow);
        Result.dwFlags |= os::kStartfUseShowWindow;
    }
    if (FForceOnFeedback)
        Result.dwFlags |= os::kStartfForceOnFeedback;
    if (FForceOffFeedback)
        Result.dwFlags |= os::kStartfForceOffFeedback;
    return Result;
}

void TCPSStartupInfo::AssignTo(TPersistent& Dest) const
{
    auto* Target = dynamic_cast<TCPSStartupInfo*>(&Dest);
    if (!Target) {
        TPersistent::AssignTo(Dest);
        return;
    }
    Target->FDesktop = FDesktop;
    Target->FTitle = FTitle;
    Target->FLeft = FLeft;
    Target->FTop = FTop;
    Target->FDefaultPosition = FDefaultPosition;
    Target->FWidth = FWidth;
    Target->FHeight = FHeight;
    Target->FDefaultSize = FDefaultSize;
    Target->FShowWindow = FShowWindow;
    Target->FDefaultWindowState = FDefaultWindowState;
    Target->FForceOnFeedback = FForceOnFeedback;
    Target->FForceOffFeedback = FForceOffFeedback;
}

}  // namespace cps
