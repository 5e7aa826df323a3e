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

os::TWindowStart TCPSStartupInfo::WindowStart() const
{
    os::TWindowStart Result;
    if (!FDesktop.empty())
        Result.Desktop = FDesktop.c_str();
    if (!FTitle.empty())
        Result.Title = FTitle.c_str();
    if (!FDefaultPosition) {
        Result.Left = static_cast<Cardinal>(FLeft);
        Result.Top = static_cast<Cardinal>(FTop);
        Result.Flags |= os::kStartfUsePosition;
    }
    if (!FDefaultSize) {
        Result.Width = static_cast<Cardinal>(FWidth);
        Result.Height = static_cast<Cardinal>(FHeight);
        Result.Flags |= os::kStartfUseSize;
    }
    if (!FDefaultWindowState) {
        Result.ShowWindow = ShowWindowValue(FShowWindow);
        Result.Flags |= os::kStartfUseShowWindow;
    }
    if (FForceOnFeedback)
        Result.Flags |= os::kStartfForceOnFeedback;
    if (FForceOffFeedback)
        Result.Flags |= os::kStartfForceOffFeedback;
    return Result;
}

STARTUPINFOW TCPSStartupInfo::StartupInfo() const
{
    STARTUPINFOW Result{};
    Result.cb = sizeof(Result);
    os::SetWindowMembers(Result, WindowStart());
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
