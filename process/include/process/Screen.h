/// @file
/// The screen of terminal mode: what a full-screen program (an editor, a
/// pager, top) shows while it holds the terminal, as rows of character cells.
/// The component keeps it while the program is on the alternate screen, or
/// while a program other than the session's leader addresses the rows of the
/// main screen; the owner reads it through TConsoleProcess::Screen().
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include <platform/Object.h>
#include <platform/Set.h>
#include <platform/Types.h>

namespace cps {

/// What a cell's colour is: the terminal's default, one of the 256 indexed
/// colours (0-7 the normal eight, 8-15 their bright forms, 16-255 the cube
/// and the greys as xterm has them), or a direct RGB colour.
enum TScreenColorKind : std::uint8_t { ckDefault, ckIndexed, ckRgb };

/// A cell's foreground or background colour, in four bytes (cells are kept
/// by the ten thousand and written for each character).
struct TScreenColor {
    /// Default, indexed or RGB.
    TScreenColorKind Kind = ckDefault;
    /// ckIndexed: the index first; ckRgb: red, green and blue.
    std::uint8_t Value[3] = {0, 0, 0};

    ///@{
    /// An indexed colour, a direct one.
    static constexpr TScreenColor Indexed(std::uint8_t I) { return {ckIndexed, {I, 0, 0}}; }
    static constexpr TScreenColor Rgb(std::uint8_t R, std::uint8_t G, std::uint8_t B) { return {ckRgb, {R, G, B}}; }
    ///@}
    ///@{
    /// The index of an indexed colour; the parts of an RGB one.
    constexpr std::uint8_t Index() const { return Value[0]; }
    constexpr std::uint8_t Red() const { return Value[0]; }
    constexpr std::uint8_t Green() const { return Value[1]; }
    constexpr std::uint8_t Blue() const { return Value[2]; }
    ///@}
    /// The same colour.
    bool operator==(const TScreenColor&) const = default;
};

/// How a cell's character is drawn beside its colours.
enum TCellAttribute : std::uint8_t { caBold, caFaint, caItalic, caUnderline, caInverse };
/// A set of TCellAttribute values, one byte.
using TCellAttributes = TSet<TCellAttribute, std::uint8_t>;

/// One cell, sixteen bytes. A wide character takes two: the first has Width
/// 2 and the character, the second Width 0 and no character. Combining marks
/// join the cell of the character before them (TScreenView::CellText has
/// them).
struct TScreenCell {
    /// The character (its first code point); a blank is a space.
    char32_t Char = U' ';
    ///@{
    /// The colours (inverse not applied).
    TScreenColor Foreground;
    TScreenColor Background;
    ///@}
    /// 0: no combining marks; else the screen's own reference to them.
    std::uint16_t Marks = 0;
    /// Bold, faint, italic, underline, inverse.
    TCellAttributes Attributes;
    /// 1, 2 (a wide character's first cell) or 0 (its second).
    std::uint8_t Width = 1;

    /// The same cell.
    bool operator==(const TScreenCell&) const = default;
};
static_assert(sizeof(TScreenCell) == 16);

/// Where the cursor is and whether it shows.
struct TScreenCursor {
    /// 0 = the top row.
    Cardinal Row = 0;
    /// 0 = the first column.
    Cardinal Column = 0;
    /// False while the program hides it (DECRST 25).
    bool Visible = true;
};

/// What the owner reads of the screen; valid while the screen is on, in the
/// owner's thread, between its events.
class TScreenView {
public:
    ///@{
    /// The size: the terminal's.
    virtual Cardinal Rows() const = 0;
    virtual Cardinal Columns() const = 0;
    ///@}
    /// The cells of a row, Columns() of them; row 0 is the top one.
    virtual std::span<const TScreenCell> Row(Cardinal Row) const = 0;
    /// The UTF-8 text of a cell: its character and its combining marks;
    /// empty for the second cell of a wide character.
    virtual std::string CellText(Cardinal Row, Cardinal Column) const = 0;
    /// The text of a row, cell by cell, without the blanks at its end.
    virtual std::string RowText(Cardinal Row) const = 0;
    /// The cursor.
    virtual TScreenCursor Cursor() const = 0;
    /// Whether the program is on the alternate screen (an editor, a pager)
    /// rather than on the main one (top).
    virtual bool Alternate() const = 0;

protected:
    ~TScreenView() = default;
};

/// Rows FirstRow to FirstRow + RowCount - 1 of the screen changed (their
/// cells, or the cursor on them), once per batch of output read.
using TCPSScreenChangeEvent = std::function<void(TObject* Sender, Cardinal FirstRow, Cardinal RowCount)>;

}  // namespace cps
