#include <platform/gui/TerminalView.h>

#include <algorithm>

#include <platform/Application.h>

#include "Native.h"

namespace cps {

namespace {

// A view without cells would have nowhere to put the cursor.
Integer AtLeastOne(Integer Value)
{
    return std::max(Value, 1);
}

}  // namespace

TTerminalView::TTerminalView(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 320, 240);
    SetGridSize(80, 24);
}

TTerminalView::~TTerminalView() = default;

void TTerminalView::SetGridSize(Integer Columns, Integer Rows)
{
    FColumns = AtLeastOne(Columns);
    FRows.resize(static_cast<std::size_t>(AtLeastOne(Rows)));
    for (std::vector<TViewCell>& Row : FRows)
        Row.resize(static_cast<std::size_t>(FColumns), TViewCell{});
    FCursorColumn = std::min(FCursorColumn, FColumns - 1);
    FCursorRow = std::min(FCursorRow, this->Rows() - 1);
    RowsChanged(0, this->Rows());
}

const std::vector<TViewCell>& TTerminalView::Row(Integer Row) const
{
    return FRows.at(static_cast<std::size_t>(Row));
}

void TTerminalView::SetRow(Integer Row, std::vector<TViewCell> Cells)
{
    std::vector<TViewCell>& Kept = FRows.at(static_cast<std::size_t>(Row));
    Cells.resize(static_cast<std::size_t>(FColumns), TViewCell{});
    if (Cells == Kept)
        return;
    Kept = std::move(Cells);
    RowsChanged(Row, 1);
}

void TTerminalView::SetCursor(Integer Column, Integer Row, bool Visible)
{
    Column = std::clamp(Column, 0, FColumns - 1);
    Row = std::clamp(Row, 0, Rows() - 1);
    if (Column == FCursorColumn && Row == FCursorRow && Visible == FCursorVisible)
        return;
    const Integer OldRow = FCursorRow;
    FCursorColumn = Column;
    FCursorRow = Row;
    FCursorVisible = Visible;
    RowsChanged(OldRow, 1);
    if (Row != OldRow)
        RowsChanged(Row, 1);
}

TTextCells TTerminalView::CellSize() const
{
    return NativeView() != nullptr ? NativeView()->CellSize() : TTextCells{};
}

void TTerminalView::SetPadding(TPoint Value)
{
    Value = {std::max(Value.X, 0), std::max(Value.Y, 0)};
    if (Value == FPadding)
        return;
    FPadding = Value;
    RowsChanged(0, Rows());
}

TColor TTerminalView::CellForeground(const TViewCell& Cell) const
{
    return Cell.Foreground == clViewDefault ? Font().Color() : Cell.Foreground;
}

TColor TTerminalView::CellBackground(const TViewCell& Cell) const
{
    return Cell.Background == clViewDefault ? Color() : Cell.Background;
}

void TTerminalView::KeyPressed(Word Key, TShiftState Shift, const String& Text)
{
    try {
        if (OnKey)
            OnKey(this, Key, Shift, Text);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TTerminalView::Pasted(const String& Text)
{
    try {
        if (OnPaste && !Text.empty())
            OnPaste(this, Text);
    } catch (...) {
        Application->HandleException(this);
    }
}

std::unique_ptr<gui::TNativeControl> TTerminalView::CreateNative(gui::TNativeControl* ParentNative)
{
    return gui::CreateNativeTerminalView(*this, *ParentNative);
}

void TTerminalView::ApplySettings()
{
    TWinControl::ApplySettings();
    RowsChanged(0, Rows());
}

void TTerminalView::FontChanged()
{
    TWinControl::FontChanged();
    RowsChanged(0, Rows());
}

gui::TNativeTerminalView* TTerminalView::NativeView() const
{
    return static_cast<gui::TNativeTerminalView*>(Native());
}

void TTerminalView::RowsChanged(Integer First, Integer Count)
{
    if (NativeView() != nullptr)
        NativeView()->RowsChanged(First, Count);
}

}  // namespace cps
