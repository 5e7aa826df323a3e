#include <platform/gui/StdCtrls.h>

#include <algorithm>

#include "Native.h"
#include "TextMemo.h"

namespace cps {

Integer TMemoLines::Count() const
{
    const gui::TNativeMemo& Memo = FMemo.NativeMemo();
    const Integer Lines = Memo.LineCount();
    // The empty line after a final line break is not a line of the text.
    if (Lines > 0 && Memo.LineLength(Lines - 1) == 0)
        return Lines - 1;
    return Lines;
}

String TMemoLines::Get(Integer Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    return FMemo.NativeMemo().Line(Index);
}

void TMemoLines::Put(Integer Index, const String& S)
{
    gui::TNativeMemo& Memo = FMemo.NativeMemo();
    if (Index == 0 && Count() == 0) {
        Memo.Replace(0, Memo.TextLength(), S);
        return;
    }
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    Memo.Replace(Memo.LineStart(Index), Memo.LineLength(Index), S);
}

void TMemoLines::Insert(Integer Index, const String& S)
{
    gui::TNativeMemo& Memo = FMemo.NativeMemo();
    const Integer Lines = Count();
    if (Index < 0 || Index > Lines)
        RaiseListIndexError(Index);
    const String& Break = Memo.LineBreak();
    if (Index < Lines) {
        Memo.Replace(Memo.LineStart(Index), 0, S + Break);
        return;
    }
    // Appending: after a last line without a line break, one goes first.
    const Integer End = Memo.TextLength();
    const bool EndsWithBreak = End == 0 || Memo.LineLength(Memo.LineCount() - 1) == 0;
    Memo.Replace(End, 0, EndsWithBreak ? S + Break : Break + S + Break);
    FMemo.KeepMaxLines();
}

void TMemoLines::Delete(Integer Index)
{
    gui::TNativeMemo& Memo = FMemo.NativeMemo();
    if (Index < 0 || Index >= Count())
        RaiseListIndexError(Index);
    const Integer Start = Memo.LineStart(Index);
    const Integer Next = Index + 1 < Memo.LineCount() ? Memo.LineStart(Index + 1) : Memo.TextLength();
    Memo.Replace(Start, Next - Start, String());
}

void TMemoLines::Clear()
{
    FMemo.Clear();
}

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(*this)
{
    SetBounds(0, 0, 185, 89);
    CreateHandle(nullptr);
}

TMemo::~TMemo() = default;

void TMemo::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    NativeMemo().SetScrollBars(Value);
}

void TMemo::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    NativeMemo().SetWordWrap(Value);
}

void TMemo::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    NativeMemo().SetReadOnly(Value);
}

void TMemo::SetWantTabs(bool Value)
{
    FWantTabs = Value;
    NativeMemo().SetWantTabs(Value);
}

void TMemo::SetMaxLines(Integer Value)
{
    FMaxLines = std::max<Integer>(Value, 0);
    KeepMaxLines();
}

void TMemo::KeepMaxLines()
{
    if (FMaxLines == 0 || FLines.Count() <= FMaxLines)
        return;
    const Integer Keep = std::max<Integer>(FMaxLines - FMaxLines / 32, 1);
    gui::TNativeMemo& Memo = NativeMemo();
    Memo.Replace(0, Memo.LineStart(FLines.Count() - Keep), String());
}

bool TMemo::EndInView() const { return NativeMemo().EndInView(); }

Integer TMemo::GetTextLen() const { return NativeMemo().TextLength(); }

Integer TMemo::SelStart() const { return NativeMemo().SelStart(); }

void TMemo::SetSelStart(Integer Value)
{
    NativeMemo().SetCaret(std::clamp<Integer>(Value, 0, GetTextLen()));
}

Integer TMemo::SelLength() const { return NativeMemo().SelLength(); }

void TMemo::CopyToClipboard() { NativeMemo().CopyToClipboard(); }

TTextCells TMemo::VisibleCells() const { return NativeMemo().VisibleCells(); }

TPoint TMemo::TextOrigin() const { return NativeMemo().TextOrigin(); }

std::unique_ptr<gui::TNativeControl> TMemo::CreateNative(gui::TNativeControl* ParentNative)
{
    if (ParentNative == nullptr)
        return std::make_unique<gui::TTextMemo>();
    return gui::CreateNativeMemo(*this, *ParentNative);
}

void TMemo::ApplySettings()
{
    TWinControl::ApplySettings();
    gui::TNativeMemo& Memo = NativeMemo();
    Memo.SetScrollBars(FScrollBars);
    Memo.SetWordWrap(FWordWrap);
    Memo.SetReadOnly(FReadOnly);
    Memo.SetWantTabs(FWantTabs);
}

gui::TNativeMemo& TMemo::NativeMemo() const
{
    // Taken out of its parent, the memo goes back to a detached text.
    if (Native() == nullptr)
        const_cast<TMemo*>(this)->CreateHandle(nullptr);
    return *static_cast<gui::TNativeMemo*>(Native());
}

}  // namespace cps
