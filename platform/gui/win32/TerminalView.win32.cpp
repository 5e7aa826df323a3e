// The window behind TTerminalView on Windows: a child window of our own class
// that paints the view's cells with the control's font and hands every key,
// Tab and Enter included, back to the view with the text it types.
#include <platform/Errors.h>
#include <platform/gui/TerminalView.h>

#include "win32/Keys.win32.h"
#include "win32/Scale.win32.h"
#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

constexpr wchar_t kViewClassName[] = L"CpsTerminalView";

// What the key types with Shift alone (Ctrl and Alt would make a control
// character or nothing of it); empty for keys that type nothing.
String TypedText(WPARAM VirtualKey, LPARAM KeyData)
{
    BYTE State[256] = {};
    if (GetKeyState(VK_SHIFT) < 0)
        State[VK_SHIFT] = 0x80;
    if (GetKeyState(VK_CAPITAL) & 1)
        State[VK_CAPITAL] = 0x01;
    wchar_t Text[8] = {};
    const UINT ScanCode = (static_cast<UINT>(KeyData) >> 16) & 0xFF;
    // Flag 4: leave the keyboard's dead-key state as it is.
    const int Count = ToUnicode(static_cast<UINT>(VirtualKey), ScanCode, State, Text, 8, 4);
    if (Count <= 0 || Text[0] < 0x20 || Text[0] == 0x7F)
        return String();
    return String(reinterpret_cast<const char16_t*>(Text), static_cast<std::size_t>(Count));
}

// Whether the key, with every modifier held now, makes a character message.
bool MakesCharacter(WPARAM VirtualKey, LPARAM KeyData)
{
    BYTE State[256] = {};
    if (!GetKeyboardState(State))
        return false;
    wchar_t Text[8] = {};
    const UINT ScanCode = (static_cast<UINT>(KeyData) >> 16) & 0xFF;
    return ToUnicode(static_cast<UINT>(VirtualKey), ScanCode, State, Text, 8, 4) > 0;
}

String ClipboardText(HWND Owner)
{
    String Text;
    if (!OpenClipboard(Owner))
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

class TWin32TerminalView final : public TWin32Control<TNativeTerminalView> {
public:
    TWin32TerminalView(TTerminalView& View, HWND Parent) : FView(View)
    {
        RegisterViewClass();
        CreateHandle(0, kViewClassName, WS_VISIBLE | WS_TABSTOP, Parent);
    }

    void SetText(const String&) override {}
    String Text() const override { return String(); }
    void RowsChanged(Integer First, Integer Count) override
    {
        // The first row takes the padding above it, the last the space below.
        const TTextCells Cell = CellSize();
        const POINT At = Origin();
        RECT Rows{0, First == 0 ? 0 : At.y + First * Cell.Rows, 32767,
                  First + Count >= FView.Rows() ? 32767 : At.y + (First + Count) * Cell.Rows};
        InvalidateRect(Handle(), &Rows, FALSE);
    }
    TTextCells CellSize() const override
    {
        const HDC Dc = GetDC(Handle());
        const HGDIOBJ Old = SelectObject(Dc, WindowFont() ? WindowFont() : GetStockObject(ANSI_FIXED_FONT));
        TEXTMETRICW Metrics{};
        GetTextMetricsW(Dc, &Metrics);
        SIZE M{};
        GetTextExtentPoint32W(Dc, L"M", 1, &M);
        SelectObject(Dc, Old);
        ReleaseDC(Handle(), Dc);
        return {std::max<Integer>(M.cx, 1), std::max<Integer>(Metrics.tmHeight, 1)};
    }

private:
    static void RegisterViewClass()
    {
        static const bool Registered = [] {
            WNDCLASSEXW Class{};
            Class.cbSize = sizeof Class;
            Class.lpfnWndProc = &TWin32TerminalView::WindowProc;
            Class.hInstance = GetModuleHandleW(nullptr);
            Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
            Class.lpszClassName = kViewClassName;
            if (!RegisterClassExW(&Class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                RaiseLastOSError(u"RegisterClassEx");
            return true;
        }();
        (void)Registered;
    }

    static LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        auto* View = dynamic_cast<TWin32TerminalView*>(FromHandle(Window));
        if (!View)
            return DefWindowProcW(Window, Msg, WParam, LParam);
        try {
            return View->HandleMessage(Msg, WParam, LParam);
        } catch (...) {
            HandleCallbackException();
            return 0;
        }
    }

    LRESULT HandleMessage(UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        switch (Msg) {
        case WM_GETDLGCODE:
            // Every key is the program's: no Tab to the next control, no
            // Enter for the default button.
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const Word Key = KeyCodeOf(WParam);
            const TShiftState Shift = ShiftNow();
            if (Key == 0)
                return 0;
            if ((Key == vkInsert && Shift == TShiftState{ssShift}) ||
                (Key == 'V' && Shift == TShiftState{ssCtrl, ssShift})) {
                FView.Pasted(ClipboardText(Handle()));
                FSwallowCharacter = MakesCharacter(WParam, LParam);
                return 0;
            }
            const String Text = TypedText(WParam, LParam);
            // A key that types text without Ctrl or Alt is reported with its
            // character (WM_CHAR), which also comes without a key press
            // (an input method, a posted character).
            if (!Text.empty() && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
                return 0;
            FView.KeyPressed(Key, Shift, Text);
            FSwallowCharacter = MakesCharacter(WParam, LParam);
            return 0;
        }
        case WM_CHAR:
        case WM_SYSCHAR: {
            const auto Character = static_cast<char16_t>(WParam);
            if (FSwallowCharacter || Msg == WM_SYSCHAR || Character < 0x20 || Character == 0x7F) {
                // The key press reported it already.
                FSwallowCharacter = false;
                return 0;
            }
            if (Character >= 0xD800 && Character <= 0xDBFF) {
                FHighSurrogate = Character;
                return 0;
            }
            String Text(1, Character);
            if (Character >= 0xDC00 && Character <= 0xDFFF && FHighSurrogate != 0)
                Text.insert(Text.begin(), FHighSurrogate);
            FHighSurrogate = 0;
            const SHORT Scan = VkKeyScanW(static_cast<wchar_t>(Text[0]));
            const Word Key = Scan == -1 ? vkOther : KeyCodeOf(static_cast<WPARAM>(Scan & 0xFF));
            FView.KeyPressed(Key == 0 ? vkOther : Key, ShiftNow(), Text);
            return 0;
        }
        case WM_LBUTTONDOWN:
            SetFocus();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            RowsChanged(FView.CursorRow(), 1);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        default:
            return DefWindowProcW(Handle(), Msg, WParam, LParam);
        }
    }

    // The grid's first cell in the window's pixels.
    POINT Origin() const { return {ToScreen(FView.Padding().X), ToScreen(FView.Padding().Y)}; }

    // Each cell drawn in its own place with its colours; bold, italic and
    // underline by fonts made once per style for the current font.
    void Paint()
    {
        PAINTSTRUCT Ps;
        const HDC Dc = BeginPaint(Handle(), &Ps);
        const TTextCells Cell = CellSize();
        const HGDIOBJ Old = SelectObject(Dc, WindowFont() ? WindowFont() : GetStockObject(ANSI_FIXED_FONT));
        const HBRUSH Back = CreateSolidBrush(ToColorRef(FView.Color()));
        FillRect(Dc, &Ps.rcPaint, Back);
        DeleteObject(Back);
        const POINT At = Origin();
        const Integer First = std::max<Integer>((Ps.rcPaint.top - At.y) / Cell.Rows, 0);
        const Integer Last = std::min<Integer>((Ps.rcPaint.bottom - At.y) / Cell.Rows, FView.Rows() - 1);
        const bool Focused = GetFocus() == Handle();
        for (Integer Row = First; Row <= Last; ++Row) {
            const std::vector<TViewCell>& Cells = FView.Row(Row);
            for (Integer C = 0; C < static_cast<Integer>(Cells.size()); ++C) {
                const TViewCell& Each = Cells[C];
                if (Each.Width == 0)
                    continue;
                const bool Inverted =
                    Focused && FView.CursorVisible() && FView.CursorRow() == Row && FView.CursorColumn() == C;
                SelectObject(Dc, StyledFont(Each.Style));
                SetTextColor(Dc, ToColorRef(Inverted ? FView.CellBackground(Each) : FView.CellForeground(Each)));
                SetBkColor(Dc, ToColorRef(Inverted ? FView.CellForeground(Each) : FView.CellBackground(Each)));
                RECT Box{At.x + C * Cell.Columns, At.y + Row * Cell.Rows, At.x + (C + Each.Width) * Cell.Columns,
                         At.y + (Row + 1) * Cell.Rows};
                ExtTextOutW(Dc, Box.left, Box.top, ETO_OPAQUE | ETO_CLIPPED, &Box,
                            reinterpret_cast<const wchar_t*>(Each.Text.c_str()), static_cast<UINT>(Each.Text.size()),
                            nullptr);
            }
        }
        SelectObject(Dc, Old);
        EndPaint(Handle(), &Ps);
    }

    HGDIOBJ StyledFont(TCellStyles Style)
    {
        const HFONT Base = WindowFont();
        if (Base == nullptr || Style.Empty())
            return Base ? static_cast<HGDIOBJ>(Base) : GetStockObject(ANSI_FIXED_FONT);
        if (FFontsOf != Base) {
            ReleaseFonts();
            FFontsOf = Base;
        }
        HFONT& Font = FFonts[Style.Bits() & 7];
        if (Font == nullptr) {
            LOGFONTW Log{};
            GetObjectW(Base, sizeof Log, &Log);
            Log.lfWeight = Style.Contains(csBold) ? FW_BOLD : FW_NORMAL;
            Log.lfItalic = Style.Contains(csItalic);
            Log.lfUnderline = Style.Contains(csUnderline);
            Font = CreateFontIndirectW(&Log);
        }
        return Font ? static_cast<HGDIOBJ>(Font) : static_cast<HGDIOBJ>(Base);
    }
    void ReleaseFonts()
    {
        for (HFONT& Font : FFonts)
            if (Font != nullptr) {
                DeleteObject(Font);
                Font = nullptr;
            }
    }

public:
    ~TWin32TerminalView() override { ReleaseFonts(); }

private:
    TTerminalView& FView;
    HFONT FFonts[8] = {};
    HFONT FFontsOf = nullptr;
    // A key press reported the character its WM_CHAR brings.
    bool FSwallowCharacter = false;
    char16_t FHighSurrogate = 0;
};

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeTerminalView> CreateNativeTerminalView(TTerminalView& View, TNativeControl& Parent)
{
    return std::make_unique<win32::TWin32TerminalView>(View, win32::TWin32Window::HandleOf(Parent));
}

}  // namespace cps::gui
