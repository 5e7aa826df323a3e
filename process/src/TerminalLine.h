// Terminal mode's line view: the performer of the terminal parser that shows
// a terminal's output as lines. A line is one line however long it is, but it
// wraps as a terminal of the given width wraps it: it has rows of that many
// cells (wide characters take two, combining marks none), and CR, BS, TAB,
// the cursor moves, erase, insert and delete work on the row the cursor is
// in. Its text is the line assembler's line; a clear, a title and the bell go
// to the reader's publisher. What a line cannot show (other rows, scrolling,
// colours, modes) shows nothing.
#pragma once

#include <cstddef>
#include <vector>

#include <platform/Types.h>

#include "LineAssembler.h"
#include "RowCells.h"
#include "TerminalEvents.h"
#include "TerminalParser.h"

namespace cps {

class TTerminalLine final : public TTerminalPerformer {
public:
    TTerminalLine(TLineAssembler& Assembler, TTerminalEvents& Events);
    TTerminalLine(const TTerminalLine&) = delete;
    TTerminalLine& operator=(const TTerminalLine&) = delete;

    // As TLineAssembler::Feed: the bytes of Data from Position to Count,
    // Position following them; false when a handler stopped the assembler.
    bool Feed(const char* Data, std::size_t Count, std::size_t& Position);
    // The stream has ended (a character cut short is text as it is).
    void End();
    // A new stream starts: a sequence begun, the saved cursor and the tab
    // stops set are forgotten.
    void Reset();
    // The terminal's width in cells (0: no margin); the line wraps at it.
    void SetColumns(Cardinal Columns);
    // The performer Feed's parser calls: this line view unless set, or one
    // that passes it what is the line's (TerminalViews.h).
    void SetPerformer(TTerminalPerformer& Performer) { FPerformer = &Performer; }
    // The cursor's column in its row (the width when the row is full), and
    // whether the line has nothing yet.
    std::size_t CursorColumn() const { return FColumn; }
    bool LineEmpty() const { return FAssembler.Line().empty(); }

    bool Print(std::string_view Text) override;
    bool Execute(unsigned char Control) override;
    bool CsiDispatch(const TTerminalSequence& Sequence) override;
    bool EscDispatch(const TTerminalSequence& Sequence) override;
    bool OscDispatch(std::string_view Data) override;

private:

    // Whether the assembler was stopped since the feed began.
    bool Stopped() const { return FAssembler.Stops() != FStops; }
    // Text at the line's end, and over the line's cells.
    void Append(std::string_view Text);
    void Overwrite(std::string_view Text);
    // The cursor after text that ends at line column Column.
    void CursorBehindText(std::size_t Column);
    // The byte where row Row of the line starts (the line's size past its
    // last row).
    std::size_t RowOffset(std::size_t Row);
    // The row's cells, and back into the line after an edit.
    void LoadRow(std::size_t Row, TRowCells& Cells, std::size_t& Offset, std::size_t& Size);
    void StoreRow(std::size_t Row, const TRowCells& Cells, std::size_t Offset, std::size_t Size);
    // An edit of the cursor's row.
    template <class TEdit>
    void EditRow(TEdit Edit);
    bool OnLastRow() const;
    // The line holds every cell up to the cursor: blanks where it had none.
    void FillToCursor();
    // The next tab stop after the cursor, or the row's last column.
    std::size_t NextTabStop(std::size_t Column) const;
    std::size_t PreviousTabStop(std::size_t Column) const;
    void SetTabStop(std::size_t Column, bool Value);
    void EraseInLine(Cardinal Mode);
    void SaveCursor();
    void RestoreCursor();
    // The screen and its scroll-back go, the cursor home or in its column;
    // false as the feed.
    bool Clear(bool Home);
    // The line ends and the next starts at its first column (LF, NEL).
    bool NewLine();
    // An empty line, the cursor at its start.
    void StartLine();

    TTerminalParser FParser;
    TTerminalPerformer* FPerformer = this;
    TLineAssembler& FAssembler;
    TTerminalEvents& FEvents;
    unsigned FStops = 0;
    std::size_t FWidth;
    // The cursor: its row in the line and its column in the row; FColumn is
    // FWidth after text reached the row's end (the next text wraps first).
    std::size_t FRow = 0;
    std::size_t FColumn = 0;
    // The cells the line has (its rows but the last have FWidth each).
    std::size_t FLineColumns = 0;
    // The start of a row found last, so that the next edit of the same row
    // does not walk the line again.
    std::size_t FKnownRow = 0;
    std::size_t FKnownOffset = 0;
    // The cursor saved by ESC 7 or CSI s.
    std::size_t FSavedRow = 0;
    std::size_t FSavedColumn = 0;
    // Tab stops set or cleared by ESC H and CSI g; empty: every eighth column.
    std::vector<bool> FTabStops;
    // The cursor went home (CSI H with no row and column) and nothing came
    // since: an erase below it clears the whole screen.
    bool FCursorHome = false;
    // The screen was cleared and nothing came since: clearing it again (its
    // scroll-back, as `clear` does next) clears nothing more.
    bool FCleared = false;
};

}  // namespace cps
