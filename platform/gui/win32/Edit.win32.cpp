// A one-line edit: the system's EDIT class, with our window procedure in
// front of the control's, which offers each key to the TEdit first.
//
// The form's dialog keyboard handling would take Enter and Escape before the
// edit sees them; the edit asks for them (WM_GETDLGCODE) and, when its TEdit
// leaves them, hands them to the form as the dialog handling does (IDOK,
// IDCANCEL). A key the TEdit took also loses the character that the message
// loop made of it (to the control Ctrl+C is a character, on which it copies).
#include "win32/Keys.win32.h"
#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

bool IsDialogKey(const MSG* Message)
{
    return Message != nullptr && Message->message == WM_KEYDOWN &&
           (Message->wParam == VK_RETURN || Message->wParam == VK_ESCAPE);
}

class TWin32Edit final : public TWin32Control<TNativeEdit> {
public:
    TWin32Edit(TEdit& Edit, HWND Parent) : FEdit(Edit)
    {
        CreateHandle(WS_EX_CLIENTEDGE, L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, Parent);
        FOriginalProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWin32Edit::WindowProc)));
    }

    ~TWin32Edit() override
    {
        // The control's own procedure sees its window's end.
        if (Handle() && FOriginalProc)
            SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOriginalProc));
    }

    void SetPasswordChar(char16_t PasswordChar) override
    {
        SendMessageW(Handle(), EM_SETPASSWORDCHAR, PasswordChar, 0);
        InvalidateRect(Handle(), nullptr, TRUE);
    }

    Integer SelStart() const override
    {
        DWORD Start = 0;
        SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), 0);
        return static_cast<Integer>(Start);
    }

    Integer SelLength() const override
    {
        DWORD Start = 0;
        DWORD End = 0;
        SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
        return static_cast<Integer>(End - Start);
    }

    void SetCaret(Integer Position) override
    {
        SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(Position), Position);
        SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
    }

    void SelectAll() override { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        auto* Edit = static_cast<TWin32Edit*>(FromHandle(Window));
        if (!Edit)
            return DefWindowProcW(Window, Msg, WParam, LParam);
        try {
            return Edit->HandleMessage(Msg, WParam, LParam);
        } catch (...) {
            HandleCallbackException();
            return 0;
        }
    }

    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        switch (Msg) {
        case WM_GETDLGCODE: {
            const LRESULT Code = CallOriginal(Msg, WParam, LParam);
            return IsDialogKey(reinterpret_cast<const MSG*>(LParam)) ? Code | DLGC_WANTMESSAGE : Code;
        }
        case WM_KEYDOWN: {
            const Word Key = KeyCodeOf(WParam);
            if (Key != 0 && FEdit.KeyDown(Key, ShiftNow())) {
                DropCharacterOf(LParam);
                return 0;
            }
            if (WParam == VK_RETURN || WParam == VK_ESCAPE) {
                DropCharacterOf(LParam);
                SendMessageW(GetParent(Handle()), WM_COMMAND, WParam == VK_RETURN ? IDOK : IDCANCEL, 0);
                return 0;
            }
            break;
        }
        default:
            break;
        }
        return CallOriginal(Msg, WParam, LParam);
    }

    // The message loop has already queued the character of a key press
    // (same scan code); it goes with the key.
    void DropCharacterOf(LPARAM KeyData)
    {
        const LPARAM ScanCode = (KeyData >> 16) & 0xFF;
        MSG Character;
        if (ScanCode != 0 && PeekMessageW(&Character, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
            ((Character.lParam >> 16) & 0xFF) == ScanCode)
            PeekMessageW(&Character, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    }

    LRESULT CallOriginal(UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        return CallWindowProcW(FOriginalProc, Handle(), Msg, WParam, LParam);
    }

    TEdit& FEdit;
    WNDPROC FOriginalProc = nullptr;
};

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeEdit> CreateNativeEdit(TEdit& Edit, TNativeControl& Parent)
{
    return std::make_unique<win32::TWin32Edit>(Edit, win32::TWin32Window::HandleOf(Parent));
}

}  // namespace cps::gui
