// A multi-line text: the system's EDIT class with ES_MULTILINE; lines end
// with CR LF. Wrapping and scroll bars are fixed when an edit control is
// created, so changing them makes a new window.
//
// Every change to a visible edit control with scroll bars costs several
// milliseconds whatever its size (the control updates its scroll bars each
// time), and each new line costs more, so a flood of lines applied one by
// one would hold the message loop for seconds. The memo therefore answers
// from its own copy of the text (TMemoText) and brings the window up to date
// from a message it posts to itself once per loop turn: one replacement of
// everything after the first changed character, at most 64K characters of
// it per turn. Before the window handles a key, a click or a query of its
// text (also another program's WM_GETTEXT) it gets all of it, so it never
// acts on an old text; what the user types comes back through EN_CHANGE.
#include <algorithm>

#include <platform/Errors.h>

#include "win32/MemoText.win32.h"
#include "win32/Scale.win32.h"
#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

const String kLineBreak = u"\r\n";
// Posted to the memo's own window: bring it up to date.
constexpr UINT kSyncMessage = WM_APP + 0x100;
// New text given to the window in one turn at most (about 650 lines of 100).
constexpr Integer kSyncChunk = 64 * 1024;

// Messages that act on the text or report it: the window must hold all of
// it first (keys, clicks, text and selection queries, clipboard).
bool NeedsWholeText(UINT Msg)
{
    return (Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST) ||
           (Msg >= WM_LBUTTONDOWN && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Msg != WM_MOUSEHWHEEL) ||
           Msg == WM_GETTEXT || Msg == WM_GETTEXTLENGTH || (Msg >= EM_GETSEL && Msg <= EM_GETIMESTATUS) ||
           (Msg >= WM_CUT && Msg <= WM_UNDO) || Msg == WM_SETTEXT;
}

bool IsTabKey(const MSG* Message)
{
    // The key and its character have the same code.
    return Message != nullptr && (Message->message == WM_KEYDOWN || Message->message == WM_CHAR) &&
           Message->wParam == VK_TAB;
}

class TWin32Memo final : public TWin32Control<TNativeMemo> {
public:
    explicit TWin32Memo(HWND Parent)
    {
        CreateHandle(WS_EX_CLIENTEDGE, L"EDIT", WS_VISIBLE | WS_TABSTOP | Style(), Parent);
        PrepareWindow();
    }

    ~TWin32Memo() override
    {
        // The control's own procedure sees its window's end, and frees what it holds.
        RestoreWindowProc();
    }

    void SetText(const String& Text) override
    {
        FText.SetText(Text);
        FCaret = 0;
        Changed(0);
    }

    String Text() const override { return FText.Text(); }

    const String& LineBreak() const override { return kLineBreak; }
    Integer TextLength() const override { return FText.Length(); }
    Integer LineCount() const override { return FText.LineCount(); }
    Integer LineStart(Integer Index) const override { return FText.LineStart(Index); }
    Integer LineLength(Integer Index) const override { return FText.LineLength(Index); }
    String Line(Integer Index) const override { return FText.Line(Index); }

    void Replace(Integer Start, Integer Length, const String& Text) override
    {
        ReadSelection();
        Start = std::clamp<Integer>(Start, 0, FText.Length());
        Length = std::clamp<Integer>(Length, 0, FText.Length() - Start);
        const Integer LinesBefore = FText.LineCount();
        const bool AboveView = FText.LineAt(Start + Length) < FirstVisibleLine();
        const Integer End = FText.Replace(Start, Length, Text);
        // The caret and the selection stay with the text around them.
        const auto Moved = [&](Integer Position) {
            if (Position <= Start)
                return Position;
            if (Position >= Start + Length)
                return Position + End - (Start + Length);
            return std::min(Position, End);
        };
        const Integer SelEnd = Moved(FCaret + FSelLength);
        FCaret = Moved(FCaret);
        FSelLength = SelEnd - FCaret;
        // Lines that went or came above the rows in view move them.
        if (AboveView)
            FViewShift += FText.LineCount() - LinesBefore;
        Changed(Start);
    }

    bool EndInView() const override
    {
        SCROLLINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = SIF_ALL;
        if (!GetScrollInfo(Handle(), SB_VERT, &Info) || Info.nPage == 0)
            return true;
        return Info.nPos + static_cast<int>(Info.nPage) > Info.nMax;
    }

    Integer SelStart() const override
    {
        ReadSelection();
        return FCaret;
    }

    Integer SelLength() const override
    {
        ReadSelection();
        return FSelLength;
    }

    void SetCaret(Integer Position) override
    {
        FCaret = std::clamp<Integer>(Position, 0, FText.Length());
        FSelLength = 0;
        FScrollToCaret = true;
        Changed(FText.Length());
    }

    void SetScrollBars(TScrollStyle ScrollBars) override
    {
        FScrollBars = ScrollBars;
        Restyle();
    }

    void SetWordWrap(bool WordWrap) override
    {
        FWordWrap = WordWrap;
        Restyle();
    }

    void SetReadOnly(bool ReadOnly) override { SendMessageW(Handle(), EM_SETREADONLY, ReadOnly, 0); }

    void SetWantTabs(bool WantTabs) override { FWantTabs = WantTabs; }

    void CopyToClipboard() override { SendMessageW(Handle(), WM_COPY, 0, 0); }

    TTextCells VisibleCells() const override
    {
        // The control's formatting rectangle, in lines as high as its font's
        // characters.
        RECT Area{};
        CallWindowProcW(FOriginalProc, Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
        TEXTMETRICW Metrics{};
        if (const HDC Dc = GetDC(Handle())) {
            const HGDIOBJ Old = SelectObject(Dc, WindowFont() ? WindowFont() : GetStockObject(SYSTEM_FONT));
            GetTextMetricsW(Dc, &Metrics);
            SelectObject(Dc, Old);
            ReleaseDC(Handle(), Dc);
        }
        const LONG Width = std::max<LONG>(Metrics.tmAveCharWidth, 1);
        const LONG Height = std::max<LONG>(Metrics.tmHeight, 1);
        return {std::max<Integer>((Area.right - Area.left) / Width, 1),
                std::max<Integer>((Area.bottom - Area.top) / Height, 1)};
    }

    TPoint TextOrigin() const override
    {
        // The formatting rectangle is in client coordinates; the client area
        // sits inside the control's border.
        RECT Area{};
        CallWindowProcW(FOriginalProc, Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Area));
        POINT Origin{Area.left, Area.top};
        ClientToScreen(Handle(), &Origin);
        RECT Window{};
        GetWindowRect(Handle(), &Window);
        return {ToDesign(Origin.x - Window.left), ToDesign(Origin.y - Window.top)};
    }

    void Command(WORD Code) override
    {
        // The user changed the text in the window: take it over.
        if (Code == EN_CHANGE && !FSyncing) {
            FText.SetText(HandleText());
            FShownLength = FText.Length();
            FChangedFrom = FShownLength;
            ReadSelection();
        }
    }

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        auto* Memo = static_cast<TWin32Memo*>(FromHandle(Window));
        if (!Memo)
            return DefWindowProcW(Window, Msg, WParam, LParam);
        const WNDPROC Original = Memo->FOriginalProc;
        try {
            if (Msg == kSyncMessage) {
                Memo->FSyncPosted = false;
                Memo->Sync(true);
                return 0;
            }
            if (Msg == WM_GETDLGCODE && !Memo->FWantTabs && IsTabKey(reinterpret_cast<const MSG*>(LParam))) {
                // A multi-line edit asks for every key; Tab is left to the
                // dialog handling, which moves the focus on.
                const LRESULT Code = CallWindowProcW(Original, Window, Msg, WParam, LParam);
                return Code & ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS);
            }
            if (!Memo->FSyncing && (Msg == WM_PAINT || NeedsWholeText(Msg)))
                Memo->Sync(Msg == WM_PAINT);
        } catch (...) {
            HandleCallbackException();
        }
        return CallWindowProcW(Original, Window, Msg, WParam, LParam);
    }

    DWORD Style() const
    {
        DWORD Value = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL;
        const bool Horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
        const bool Vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
        // A horizontal scroll bar means long lines scroll instead of wrapping.
        if (!FWordWrap || Horizontal)
            Value |= ES_AUTOHSCROLL;
        if (Horizontal)
            Value |= WS_HSCROLL;
        if (Vertical)
            Value |= WS_VSCROLL;
        return Value;
    }

    // A new window: no text limit (the default is about 32K characters, a
    // memo collects all output), our window procedure in front of the
    // control's, and the whole text to show.
    void PrepareWindow()
    {
        SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
        FOriginalProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWin32Memo::WindowProc)));
        FSyncPosted = false;
        FShownLength = 0;
        Changed(0);
    }

    void Restyle()
    {
        const DWORD Mask = ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL;
        const DWORD Current = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
        if ((Current & Mask) == (Style() & Mask))
            return;
        ReadSelection();
        const bool ReadOnly = (Current & ES_READONLY) != 0;
        RestoreWindowProc();
        RecreateHandle(Style() | (ReadOnly ? ES_READONLY : 0));
        PrepareWindow();
        FScrollToCaret = true;
    }

    void RestoreWindowProc()
    {
        if (Handle() && FOriginalProc)
            SetWindowLongPtrW(Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOriginalProc));
    }

    // The text from From on differs from the window's; the window catches
    // up in this loop turn.
    void Changed(Integer From)
    {
        FChangedFrom = std::min(FChangedFrom, From);
        FDirty = true;
        if (!FSyncPosted && PostMessageW(Handle(), kSyncMessage, 0, 0))
            FSyncPosted = true;
    }

    // Brings the window up to date. Partial: at most kSyncChunk characters of
    // new text (up to a line break), the rest in later turns, as the control
    // takes long for many lines at once; the window then follows the end.
    void Sync(bool Partial)
    {
        if (!FDirty)
            return;
        FSyncing = true;
        const Integer ViewTop = FirstVisibleLine() + FViewShift;
        FViewShift = 0;
        const Integer From = std::min(FChangedFrom, FShownLength);
        const String& Text = FText.Text();
        Integer Until = FText.Length();
        if (Partial && Until - From > kSyncChunk) {
            const auto Break = Text.rfind(u"\r\n", static_cast<std::size_t>(From + kSyncChunk));
            if (Break != String::npos && static_cast<Integer>(Break) >= From)
                Until = static_cast<Integer>(Break) + 2;
        }
        if (From == 0 && Until == FText.Length()) {
            SetWindowTextW(Handle(), reinterpret_cast<const wchar_t*>(Text.c_str()));
        } else if (From < Until || From < FShownLength) {
            // EM_REPLACESEL takes a text that ends with a NUL.
            const String Piece = Until == FText.Length() ? String() : Text.substr(From, Until - From);
            const char16_t* New = Until == FText.Length() ? Text.c_str() + From : Piece.c_str();
            CallWindowProcW(FOriginalProc, Handle(), EM_SETSEL, From, FShownLength);
            CallWindowProcW(FOriginalProc, Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(New));
        }
        FShownLength = Until;
        FChangedFrom = Until;
        const bool Complete = Until == FText.Length();
        const Integer Caret = std::min(FCaret, Until);
        CallWindowProcW(FOriginalProc, Handle(), EM_SETSEL, Caret, Complete ? FCaret + FSelLength : Caret);
        if (FScrollToCaret) {
            CallWindowProcW(FOriginalProc, Handle(), EM_SCROLLCARET, 0, 0);
        } else if (const Integer Now = FirstVisibleLine(); Now != ViewTop) {
            // The replacement scrolled to its end: the rows the user looked
            // at come back.
            CallWindowProcW(FOriginalProc, Handle(), EM_LINESCROLL, 0, ViewTop - Now);
        }
        FSyncing = false;
        if (!Complete) {
            Changed(Until);
            return;
        }
        FScrollToCaret = false;
        FDirty = false;
    }

    Integer FirstVisibleLine() const
    {
        return static_cast<Integer>(CallWindowProcW(FOriginalProc, Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
    }

    // The caret as the user left it, while the window is up to date.
    void ReadSelection() const
    {
        if (FDirty)
            return;
        DWORD Start = 0;
        DWORD End = 0;
        CallWindowProcW(FOriginalProc, Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                        reinterpret_cast<LPARAM>(&End));
        FCaret = static_cast<Integer>(Start);
        FSelLength = static_cast<Integer>(End - Start);
    }

    TMemoText FText;
    WNDPROC FOriginalProc = nullptr;
    Integer FShownLength = 0;         // length of the text the window holds
    Integer FChangedFrom = 0;         // first character the window shows wrong
    bool FDirty = false;
    bool FSyncPosted = false;
    bool FSyncing = false;
    bool FScrollToCaret = false;
    // Lines added (removed: less than 0) above the rows in view since the
    // window was last brought up to date.
    Integer FViewShift = 0;
    mutable Integer FCaret = 0;
    mutable Integer FSelLength = 0;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FWantTabs = false;
};

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo& /*Memo*/, TNativeControl& Parent)
{
    return std::make_unique<win32::TWin32Memo>(win32::TWin32Window::HandleOf(Parent));
}

}  // namespace cps::gui
