// How a child's main window is to appear, and the start-up record built from it.
#pragma once

#include <platform/Object.h>
#include <platform/Process.h>
#include <platform/Types.h>

namespace cps {

// The initial show state of the child's window.
enum TCPSShowWindow { swHide, swMinimize, swMaximize, swNormal };

// The show state as the start-up record's wShowWindow value.
std::uint16_t ShowWindowValue(TCPSShowWindow Value);

class TCPSStartupInfo : public TPersistent {
public:
    // Default position, size and window state; swNormal; no desktop, no title.
    TCPSStartupInfo();

    const String& Desktop() const { return FDesktop; }
    void SetDesktop(const String& Value) { FDesktop = Value; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    Integer Left() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer Top() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    // True: Left and Top are not passed to the child.
    bool DefaultPosition() const { return FDefaultPosition; }
    void SetDefaultPosition(bool Value) { FDefaultPosition = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    // True: Width and Height are not passed to the child.
    bool DefaultSize() const { return FDefaultSize; }
    void SetDefaultSize(bool Value) { FDefaultSize = Value; }
    TCPSShowWindow ShowWindow() const { return FShowWindow; }
    void SetShowWindow(TCPSShowWindow Value) { FShowWindow = Value; }
    // True: ShowWindow is not passed to the child.
    bool DefaultWindowState() const { return FDefaultWindowState; }
    void SetDefaultWindowState(bool Value) { FDefaultWindowState = Value; }
    // Force the start-up feedback cursor on, or off.
    bool ForceOnFeedback() const { return FForceOnFeedback; }
    void SetForceOnFeedback(bool Value) { FForceOnFeedback = Value; }
    bool ForceOffFeedback() const { return FForceOffFeedback; }
    void SetForceOffFeedback(bool Value) { FForceOffFeedback = Value; }

    // A new record from the current settings on every call. lpDesktop and
    // lpTitle point into this object's texts (null when empty) and stay valid
    // until the object is changed or destroyed. The standard handles and
    // kStartfUseStdHandles are left to the caller.
    os::STARTUPINFOW StartupInfo() const;

protected:
    // Copies all settings into another TCPSStartupInfo; any other destination
    // gets the inherited EConvertError.
    void AssignTo(TPersistent& Dest) const override;

private:
    String FDesktop;
    String FTitle;
    bool FDefaultPosition = true;
    bool FDefaultWindowState = true;
    bool FDefaultSize = true;
    Integer FHeight = 0;
    Integer FLeft = 0;
    Integer FWidth = 0;
    TCPSShowWindow FShowWindow = swNormal;
    Integer FTop = 0;
    bool FForceOnFeedback = false;
    bool FForceOffFeedback = false;
};

}  // namespace cps
