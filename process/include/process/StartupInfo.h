/// @file
/// How a child's main window is to appear, and the start-up record built from it.
#pragma once

#include <cstdint>

#include <platform/Object.h>
#include <platform/Process.h>
#include <platform/Types.h>

namespace cps {

/// The Windows start-up record, member for member and byte for byte the
/// system's STARTUPINFOW (68 bytes on 32-bit Windows, 104 on 64-bit), as
/// TCPSStartupInfo hands it to its callers; the flags are the os::kStartf*
/// values, plus STARTF_USESTDHANDLES (0x100) for the three handles.
struct STARTUPINFOW {
    Cardinal cb;  ///< the record's size in bytes
    char16_t* lpReserved;  ///< reserved, null
    char16_t* lpDesktop;  ///< the desktop, or null
    char16_t* lpTitle;  ///< a new console's title, or null
    Cardinal dwX;  ///< the window's left edge (STARTF_USEPOSITION)
    Cardinal dwY;  ///< its top edge
    Cardinal dwXSize;  ///< its width (STARTF_USESIZE)
    Cardinal dwYSize;  ///< its height
    Cardinal dwXCountChars;  ///< a new console's width in characters
    Cardinal dwYCountChars;  ///< its height in characters
    Cardinal dwFillAttribute;  ///< a new console's colours
    Cardinal dwFlags;  ///< which members count (os::kStartf* and STARTF_USESTDHANDLES)
    std::uint16_t wShowWindow;  ///< the show state (STARTF_USESHOWWINDOW)
    std::uint16_t cbReserved2;  ///< reserved, 0
    std::uint8_t* lpReserved2;  ///< reserved, null
    std::uintptr_t hStdInput;  ///< the child's standard input
    std::uintptr_t hStdOutput;  ///< its standard output
    std::uintptr_t hStdError;  ///< its standard error
};

/// The initial show state of the child's window.
enum TCPSShowWindow { swHide, swMinimize, swMaximize, swNormal };

/// The show state as the start-up record's wShowWindow value.
std::uint16_t ShowWindowValue(TCPSShowWindow Value);

/// How the child's first window starts: desktop, title, position, size
/// and show state (Windows; Linux children have no window to place).
class TCPSStartupInfo : public TPersistent {
public:
    /// Default position, size and window state; swNormal; no desktop, no title.
    TCPSStartupInfo();

    ///@{
    /// The desktop the child's windows appear on (Windows); empty: this
    /// program's.
    const String& Desktop() const { return FDesktop; }
    void SetDesktop(const String& Value) { FDesktop = Value; }
    ///@}
    ///@{
    /// The title of a new console window of the child (Windows); empty: the
    /// program's name.
    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    ///@}
    ///@{
    /// The position of the child's first window, in pixels, unless
    /// DefaultPosition.
    Integer Left() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer Top() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    ///@}
    ///@{
    /// True: Left and Top are not passed to the child.
    bool DefaultPosition() const { return FDefaultPosition; }
    void SetDefaultPosition(bool Value) { FDefaultPosition = Value; }
    ///@}
    ///@{
    /// The size of the child's first window, in pixels, unless DefaultSize.
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    ///@}
    ///@{
    /// True: Width and Height are not passed to the child.
    bool DefaultSize() const { return FDefaultSize; }
    void SetDefaultSize(bool Value) { FDefaultSize = Value; }
    ///@}
    ///@{
    /// How the child's first window is shown, unless DefaultWindowState.
    TCPSShowWindow ShowWindow() const { return FShowWindow; }
    void SetShowWindow(TCPSShowWindow Value) { FShowWindow = Value; }
    ///@}
    ///@{
    /// True: ShowWindow is not passed to the child.
    bool DefaultWindowState() const { return FDefaultWindowState; }
    void SetDefaultWindowState(bool Value) { FDefaultWindowState = Value; }
    ///@}
    ///@{
    /// Force the start-up feedback cursor on, or off.
    bool ForceOnFeedback() const { return FForceOnFeedback; }
    void SetForceOnFeedback(bool Value) { FForceOnFeedback = Value; }
    bool ForceOffFeedback() const { return FForceOffFeedback; }
    void SetForceOffFeedback(bool Value) { FForceOffFeedback = Value; }
    ///@}

    /// The settings as a process start takes them. Desktop and Title point
    /// into this object's texts (null when empty) and stay valid until the
    /// object is changed or destroyed.
    os::TWindowStart WindowStart() const;
    /// The same as a new Windows start-up record, on every call; its texts
    /// point into this object as WindowStart's do. The standard handles are
    /// left to the caller.
    STARTUPINFOW StartupInfo() const;

protected:
    /// Copies all settings into another TCPSStartupInfo; any other destination
    /// gets the inherited EConvertError.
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
