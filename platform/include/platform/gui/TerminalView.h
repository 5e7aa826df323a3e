/// @file
/// TTerminalView: a grid of character cells as a terminal shows a full-screen
/// program (an editor, a pager), with colours, bold, italic, underline and a
/// cursor, drawn in the control's font (a fixed-pitch one). It reports every
/// key pressed in it, Tab and the Ctrl keys included, and pastes.
#pragma once

#include <cstdint>
#include <vector>

#include <platform/gui/StdCtrls.h>

namespace cps {

namespace gui {
class TNativeTerminalView;
}

/// A style of a cell's text.
enum TCellStyle { csBold, csItalic, csUnderline };
/// The styles of a cell's text.
using TCellStyles = TSet<TCellStyle>;

/// A cell's colour that is the view's own: its font's colour for the text,
/// its Color() for the background.
constexpr TColor clViewDefault = kSystemColor | 0xFF;

/// One cell. A wide character takes two: the first has Width 2 and the
/// character, the second Width 0 and no text.
struct TViewCell {
    /// The character and its combining marks.
    String Text = u" ";
    /// The text's colour.
    TColor Foreground = clViewDefault;
    /// The cell's background.
    TColor Background = clViewDefault;
    /// Bold, italic, underline.
    TCellStyles Style;
    /// Cells the character takes: 1, 2 for a wide one, 0 for the second cell of one.
    std::uint8_t Width = 1;
    /// Whether every field is the same.
    bool operator==(const TViewCell&) const = default;
};

/// A key pressed in a TTerminalView. Key: a code of the layer (vkUp, 'C',
/// vkF1...); Shift: the modifiers held; Text: what the key types as Shift
/// makes it, also with Ctrl or Alt held ("x" for Ctrl+X), empty for the keys
/// that type nothing.
using TCellKeyEvent = std::function<void(TObject* Sender, Word Key, TShiftState Shift, const String& Text)>;
/// Text pasted into a control.
using TPasteEvent = std::function<void(TObject* Sender, const String& Text)>;

/// A grid of character cells with a cursor; see the file's description.
class TTerminalView : public TWinControl {
public:
    /// A view of 80 x 24 blank cells, owned by AOwner.
    explicit TTerminalView(TComponent* AOwner);
    ~TTerminalView() override;

    /// The grid: Columns x Rows cells (each at least 1). Cells that were not
    /// there before are blank; those that stay keep what they hold.
    Integer Columns() const { return FColumns; }
    /// The number of rows.
    Integer Rows() const { return static_cast<Integer>(FRows.size()); }
    /// Sets the grid's size (see Columns).
    void SetGridSize(Integer Columns, Integer Rows);
    /// A row's cells (0 is the top one); std::out_of_range beyond the grid.
    const std::vector<TViewCell>& Row(Integer Row) const;
    /// Replaces a row's cells: a shorter list leaves the rest blank, a longer
    /// one is cut; std::out_of_range beyond the grid.
    void SetRow(Integer Row, std::vector<TViewCell> Cells);
    /// The cursor's column (0 is the first).
    Integer CursorColumn() const { return FCursorColumn; }
    /// The cursor's row (0 is the top one).
    Integer CursorRow() const { return FCursorRow; }
    /// Whether the cursor shows: its cell drawn inverted (while the view has
    /// the focus; framed while it has not).
    bool CursorVisible() const { return FCursorVisible; }
    /// Moves the cursor (kept on the grid) and shows or hides it.
    void SetCursor(Integer Column, Integer Row, bool Visible);
    /// The size of one cell in pixels of the screen in the control's font:
    /// Columns its width, Rows its height (1 x 1 before the view has a window).
    TTextCells CellSize() const;
    /// The blank space left of and above the grid (pixels), in the view's
    /// colour: the grid's first cell starts at (X, Y). None unless set.
    TPoint Padding() const { return FPadding; }
    /// Sets the padding (negative values count as 0).
    void SetPadding(TPoint Value);
    /// The colour a cell's Foreground stands for.
    TColor CellForeground(const TViewCell& Cell) const;
    /// The colour a cell's Background stands for.
    TColor CellBackground(const TViewCell& Cell) const;

    /// Every key pressed while the view has the focus, but the paste keys.
    /// An exception from the handler goes to the application's handler.
    TCellKeyEvent OnKey;
    /// Shift+Insert or Ctrl+Shift+V: the clipboard's text, when it holds one.
    TPasteEvent OnPaste;
    /// Raises OnKey; called by the backend.
    void KeyPressed(Word Key, TShiftState Shift, const String& Text);
    /// Raises OnPaste; called by the backend.
    void Pasted(const String& Text);

protected:
    std::unique_ptr<gui::TNativeControl> CreateNative(gui::TNativeControl* ParentNative) override;
    void ApplySettings() override;
    void FontChanged() override;

private:
    gui::TNativeTerminalView* NativeView() const;
    void RowsChanged(Integer First, Integer Count);

    Integer FColumns = 80;
    std::vector<std::vector<TViewCell>> FRows;
    Integer FCursorColumn = 0;
    Integer FCursorRow = 0;
    bool FCursorVisible = true;
    TPoint FPadding;
};

}  // namespace cps
