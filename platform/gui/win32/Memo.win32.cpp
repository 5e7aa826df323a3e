// A multi-line text: the system's EDIT class with ES_MULTILINE. Wrapping and
// scroll bars are fixed when an edit control is created, so changing them
// makes a new window. Lines end with CR LF.
#include <platform/Errors.h>

#include "win32/Window.win32.h"

namespace cps::gui {

namespace win32 {

namespace {

const String kLineBreak = u"\r\n";

class TWin32Memo final : public TWin32Control<TNativeMemo> {
public:
    explicit TWin32Memo(HWND Parent)
    {
        CreateHandle(WS_EX_CLIENTEDGE, L"EDIT", WS_VISIBLE | WS_TABSTOP | Style(), Parent);
        RemoveTextLimit();
    }

    const String& LineBreak() const override { return kLineBreak; }

    Integer TextLength() const override { return GetWindowTextLengthW(Handle()); }

    Integer LineCount() const override { return static_cast<Integer>(Send(EM_GETLINECOUNT)); }

    Integer LineStart(Integer Index) const override { return static_cast<Integer>(Send(EM_LINEINDEX, Index)); }

    Integer LineLength(Integer Index) const override
    {
        const Integer Start = LineStart(Index);
        return Start < 0 ? 0 : static_cast<Integer>(Send(EM_LINELENGTH, Start));
    }

    String Line(Integer Index) const override
    {
        const Integer Length = LineLength(Index);
        if (Length <= 0)
            return String();
        if (Length < 0xFFFF) {
            // EM_GETLINE takes the buffer's size in its first character.
            String Text(static_cast<std::size_t>(Length) + 1, u'\0');
            Text[0] = static_cast<char16_t>(Length + 1);
            const auto Copied = Send(EM_GETLINE, Index, reinterpret_cast<LPARAM>(Text.data()));
            Text.resize(static_cast<std::size_t>(Copied));
            return Text;
        }
        // Too long for EM_GETLINE's size field.
        return HandleText().substr(static_cast<std::size_t>(LineStart(Index)), static_cast<std::size_t>(Length));
    }

    void Replace(Integer Start, Integer Length, const String& Text) override
    {
        Send(EM_SETSEL, Start, Start + Length);
        Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Text.c_str()));
    }

    Integer SelStart() const override
    {
        DWORD Start = 0;
        DWORD End = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
        return static_cast<Integer>(Start);
    }

    Integer SelLength() const override
    {
        DWORD Start = 0;
        DWORD End = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
        return static_cast<Integer>(End - Start);
    }

    void SetCaret(Integer Position) override
    {
        Send(EM_SETSEL, Position, Position);
        Send(EM_SCROLLCARET);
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

    void SetReadOnly(bool ReadOnly) override { Send(EM_SETREADONLY, ReadOnly); }

private:
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) const
    {
        return SendMessageW(Handle(), Msg, WParam, LParam);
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

    void Restyle()
    {
        const DWORD Mask = ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL;
        const DWORD Current = static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE));
        if ((Current & Mask) == (Style() & Mask))
            return;
        DWORD Start = 0;
        DWORD End = 0;
        Send(EM_GETSEL, reinterpret_cast<WPARAM>(&Start), reinterpret_cast<LPARAM>(&End));
        const bool ReadOnly = (Current & ES_READONLY) != 0;
        RecreateHandle(Style() | (ReadOnly ? ES_READONLY : 0));
        RemoveTextLimit();
        Send(EM_SETSEL, Start, End);
    }

    // The default limit is about 32K characters; a memo collects all output.
    void RemoveTextLimit() { Send(EM_SETLIMITTEXT, 0); }

    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
};

}  // namespace

}  // namespace win32

std::unique_ptr<TNativeMemo> CreateNativeMemo(TMemo& /*Memo*/, TNativeControl& Parent)
{
    return std::make_unique<win32::TWin32Memo>(win32::TWin32Window::HandleOf(Parent));
}

}  // namespace cps::gui
