// One native window of the Win32 backend: the window handle and what every
// control does with it (bounds, text, font, colours, focus). The form's
// window procedure hands each child's notifications back to the child's
// object, which it finds through the child window's GWLP_USERDATA.
#pragma once

// The window layer's headers come first: they use names that <windows.h>
// defines as macros.
#include "Native.h"

#include <windows.h>

namespace cps::gui::win32 {

class TWin32Window {
public:
    TWin32Window() = default;
    virtual ~TWin32Window();
    TWin32Window(const TWin32Window&) = delete;
    TWin32Window& operator=(const TWin32Window&) = delete;

    HWND Handle() const { return FHandle; }
    // The object behind one of this backend's windows; nullptr for others.
    static TWin32Window* FromHandle(HWND Window);
    // The window of a native control of this backend.
    static HWND HandleOf(const TNativeControl& Control);

    // A WM_COMMAND notification from this control (BN_CLICKED, EN_CHANGE...).
    virtual void Command(WORD /*Code*/) {}
    // WM_CTLCOLOR*: puts the control's colours into Dc and returns its
    // background brush; nullptr leaves the system's colours.
    HBRUSH ControlColor(HDC Dc) const;

protected:
    // Creates a child window (Parent given) or a top-level one; CreateParam
    // reaches WM_NCCREATE. Raises EOSError when the window cannot be made.
    void CreateHandle(DWORD ExStyle, const wchar_t* ClassName, DWORD Style, HWND Parent, void* CreateParam = nullptr);
    // Replaces the window by a new one with another style (edit controls fix
    // wrapping and scroll bars at creation), keeping text, font, place in the
    // tab order, visibility and focus.
    void RecreateHandle(DWORD Style);
    // A top-level window stores its handle itself during creation.
    void AttachHandle(HWND Window);

    void SetWindowBounds(const TRect& Bounds);
    void SetHandleText(const String& Text);
    String HandleText() const;
    void SetWindowFont(const TFont& Font);
    // clWindow etc. are the system's colours, anything else a plain colour.
    void SetWindowColor(TColor Color);
    void SetWindowVisible(bool Visible);
    void SetWindowEnabled(bool Enabled);
    void FocusWindow();
    bool WindowFocused() const;

    HBRUSH BackgroundBrush() const { return FBrush; }
    // The font the window draws with; nullptr before SetWindowFont.
    HFONT WindowFont() const { return FFont; }

private:
    void ReleaseBrush();

    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    HBRUSH FBrush = nullptr;
    bool FOwnsBrush = false;
    COLORREF FBackColor = 0;
    COLORREF FTextColor = 0;
    bool FHasColors = false;
};

// The TNativeControl operations of every control, on top of TWin32Window.
template <class TBase>
class TWin32Control : public TBase, public TWin32Window {
public:
    void SetBounds(const TRect& Bounds) override { SetWindowBounds(Bounds); }
    void SetText(const String& Text) override { SetHandleText(Text); }
    String Text() const override { return HandleText(); }
    void SetFont(const TFont& Font) override { SetWindowFont(Font); }
    void SetColor(TColor Color) override { SetWindowColor(Color); }
    void SetVisible(bool Visible) override { SetWindowVisible(Visible); }
    void SetEnabled(bool Enabled) override { SetWindowEnabled(Enabled); }
    void SetFocus() override { FocusWindow(); }
    bool Focused() const override { return WindowFocused(); }
};

// Resolves a TColor to a Win32 colour.
COLORREF ToColorRef(TColor Color);

// Routes an exception escaping a handler to the application's handler: no
// C++ exception may cross the system's dispatch code.
void HandleCallbackException();

}  // namespace cps::gui::win32
