// A terminal's screen as xterm keeps it: a main and an alternate buffer of
// rows x columns cells, the cursor with its pending wrap, the scroll region,
// tab stops, the graphic rendition and character sets, the modes full-screen
// programs set, and the rows changed since the owner last looked. Pure:
// operations in, cells out; what a byte stream means is decided by its
// caller (ScreenPerformer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <process/Screen.h>

namespace cps {

// Told of the rows that scroll off the top of the main screen (its scroll
// region the whole screen), as a terminal keeps them in its history.
class TScreenHistory {
public:
    virtual void RowScrolledOff(const std::string& Text) = 0;

protected:
    ~TScreenHistory() = default;
};

class TTerminalScreen final : public TScreenView {
public:
    TTerminalScreen(Cardinal Columns, Cardinal Rows);

    // TScreenView
    Cardinal Rows() const override { return FRows; }
    Cardinal Columns() const override { return FColumns; }
    std::span<const TScreenCell> Row(Cardinal Row) const override { return FActive->Lines[Row]; }
    std::string CellText(Cardinal Row, Cardinal Column) const override;
    std::string RowText(Cardinal Row) const override;
    TScreenCursor Cursor() const override { return {FCursor.Row, FCursor.Column, FCursorVisible}; }
    bool Alternate() const override { return FActive == &FAlternate; }

    // Where the rows scrolled off the main screen go; none: they are gone.
    void SetHistory(TScreenHistory* History) { FHistory = History; }
    // A new size: rows and columns keep their cells from the top left, the
    // cursor and the region stay inside (0 counts as 1).
    void Resize(Cardinal Columns, Cardinal Rows);
    // Everything back as at the start (RIS): both buffers blank, the main one
    // in use, modes, tab stops, rendition and character sets reset.
    void Reset();
    // Both buffers blank, the main one in use, the cursor home, the region
    // the whole screen; the modes, rendition and character sets stay (a
    // screen starts).
    void Clear();
    // DECSTR: modes, rendition, region, character sets and the saved cursor
    // reset; the cells and the cursor's place stay.
    void SoftReset();

    // Text. Width 1 or 2 cells; 0: a combining mark, which joins the cell
    // before the cursor. The DEC line-drawing set maps
    // the ASCII it replaces while it is the one in use.
    void Put(char32_t Char, int Width);
    // Count characters of printable ASCII (0x20 to 0x7E) as Put would put
    // them, while AsciiAsIs: the run at once.
    void PutAscii(const char* Text, std::size_t Count);
    // Whether ASCII shows as itself (no line-drawing set in use) and
    // overwrites (no insert mode): what PutAscii needs.
    bool AsciiAsIs() const { return !FInsert && !FCursor.LineDrawing[FCursor.Shift]; }
    // The C0 controls a screen acts on.
    void CarriageReturn();
    void LineFeed();  // also VT and FF
    void Backspace();
    void Tab(Cardinal Count = 1);       // HT, CHT
    void BackTab(Cardinal Count = 1);   // CBT
    void Index();         // IND: down, scrolling the region at its bottom
    void ReverseIndex();  // RI: up, scrolling the region down at its top
    void NextLine();      // NEL: CR LF

    // Cursor moves. Counts of 0 count as 1 (the caller passes them as sent);
    // rows and columns here are 0-based. Up and down stop at the region's
    // margins when the cursor is inside it, at the screen's edges otherwise.
    void CursorUp(Cardinal Count);
    void CursorDown(Cardinal Count);
    void CursorForward(Cardinal Count);
    void CursorBack(Cardinal Count);
    // CUP/HVP: relative to the region's top in origin mode.
    void CursorTo(Cardinal Row, Cardinal Column);
    void CursorToColumn(Cardinal Column);  // CHA, HPA
    void CursorToRow(Cardinal Row);        // VPA

    // Erase with the current background (0 from the cursor on, 1 up to the
    // cursor, 2 all; ED 3, the scroll-back, has nothing here to erase).
    void EraseInDisplay(int Mode);
    void EraseInLine(int Mode);
    void EraseCharacters(Cardinal Count);
    void InsertCharacters(Cardinal Count);
    void DeleteCharacters(Cardinal Count);
    // IL, DL: at the cursor's row within the region; nothing outside it.
    void InsertLines(Cardinal Count);
    void DeleteLines(Cardinal Count);
    // SU, SD: the region's lines up or down.
    void ScrollUp(Cardinal Count);
    void ScrollDown(Cardinal Count);
    // DECSTBM with 1-based margins as sent (0: the screen's edge); a region
    // of less than two rows is refused. The cursor goes home.
    void SetScrollRegion(Cardinal Top, Cardinal Bottom);

    void SetTabStop();              // HTS
    void ClearTabStop(int Mode);    // TBC: 0 at the cursor, 3 all

    // DECSC, DECRC: the place, rendition, character sets, origin mode and
    // pending wrap; a restore without a save goes home with defaults.
    void SaveCursor();
    void RestoreCursor();

    // The modes full-screen programs set.
    void SetAutoWrap(bool On) { FAutoWrap = On; if (!On) FCursor.WrapPending = false; }
    void SetOriginMode(bool On);
    void SetInsertMode(bool On) { FInsert = On; }
    void SetCursorVisible(bool On);
    // DECSET 1049 (with the cursor saved and the alternate screen cleared),
    // 1047 (cleared on leaving) and 47 (neither).
    void SetAlternateScreen(bool On, int Variant);

    // SGR with its parameters as sent; bit I of Sub: parameter I came after
    // a ':' (38:2::R:G:B).
    void SelectGraphicRendition(const std::uint16_t* Parameters, std::uint32_t Sub, int Count);
    // ESC ( ESC ) ...: Set 0 or 1 (G0, G1), Final '0' the line-drawing set,
    // anything else ASCII. SO and SI shift between them.
    void DesignateCharset(int Set, char Final);
    void ShiftOut() { FCursor.Shift = 1; }
    void ShiftIn() { FCursor.Shift = 0; }
    // DECALN: the screen filled with E, the region reset.
    void AlignmentTest();

    // The rows changed since the last call (cells, or the cursor on or off
    // them); false when none did.
    bool TakeChanges(Cardinal& First, Cardinal& Count);
    bool AutoWrap() const { return FAutoWrap; }
    bool OriginMode() const { return FOrigin; }
    bool InsertMode() const { return FInsert; }
    // The cursor's row as a report gives it: relative to the region in
    // origin mode.
    Cardinal ReportedRow() const { return FOrigin ? FCursor.Row - FTop : FCursor.Row; }

private:
    using TLine = std::vector<TScreenCell>;
    struct TBuffer {
        std::vector<TLine> Lines;
    };
    struct TCursorState {
        Cardinal Row = 0;
        Cardinal Column = 0;
        bool WrapPending = false;  // the last column was written: the next character wraps first
        TScreenColor Foreground, Background;
        TCellAttributes Attributes;
        bool LineDrawing[2] = {false, false};  // G0, G1
        int Shift = 0;                          // the set in use
        bool Origin = false;                    // the origin mode, as saved
    };

    TScreenCell Blank() const;
    void ClearBuffer(TBuffer& Buffer);
    void ResetTabStops();
    void MarkRow(Cardinal Row);
    void MarkRows(Cardinal First, Cardinal Last);
    // The cursor moves: its old and new rows change (it is drawn on them).
    void MoveCursor(Cardinal Row, Cardinal Column);
    // Lines Top to Bottom (inclusive) move up (Count > 0) or down by Count;
    // the lines that come in are blank.
    void ScrollLines(Cardinal Top, Cardinal Bottom, Cardinal Count, bool Up);
    // Blanks cells First to Last - 1 of a row; a wide character cut by either
    // edge goes whole.
    void EraseCells(Cardinal Row, Cardinal First, Cardinal Last);
    // Before a cell is overwritten: the other half of a wide character there
    // becomes blank.
    void SplitWide(TLine& Line, Cardinal Column);
    std::uint16_t AddMark(std::uint16_t Marks, char32_t Mark);
    void CompactMarks();
    static void SetColor(TScreenColor& Color, const std::uint16_t* Parameters, std::uint32_t Sub, int Count, int& I);
    Cardinal RegionTop() const { return FCursor.Row >= FTop && FCursor.Row <= FBottom ? FTop : 0; }
    Cardinal RegionBottom() const { return FCursor.Row >= FTop && FCursor.Row <= FBottom ? FBottom : FRows - 1; }

    Cardinal FColumns;
    Cardinal FRows;
    TBuffer FMain;
    TBuffer FAlternate;
    TBuffer* FActive = &FMain;
    TScreenHistory* FHistory = nullptr;
    TCursorState FCursor;
    TCursorState FSaved;          // DECSC
    TCursorState FSavedMain;      // DECSET 1049, kept apart from DECSC
    bool FHasSaved = false;
    Cardinal FTop = 0;            // the scroll region, inclusive
    Cardinal FBottom = 0;
    std::vector<bool> FTabStops;
    bool FAutoWrap = true;
    bool FOrigin = false;
    bool FInsert = false;
    bool FCursorVisible = true;
    // Combining marks: Marks of a cell is 1 + an index into FMarks.
    std::vector<std::u32string> FMarks;
    // Changed rows, FChangedFirst > FChangedLast when none.
    Cardinal FChangedFirst;
    Cardinal FChangedLast = 0;
};

}  // namespace cps
