// Terminal mode's line view: the performer of the terminal parser that shows
// a terminal's output as lines. Text goes into the line assembler's line,
// whose cells are then characters rather than bytes; the controls and
// sequences a line can show are applied there (CR, LF, BS, TAB, erase in
// line, cursor moves within the line, save and restore of the cursor); a
// clear, a title and the bell go to the reader's publisher.
#pragma once

#include <cstddef>

#include "LineAssembler.h"
#include "TerminalEvents.h"
#include "TerminalParser.h"

namespace cps {

class TTerminalLine final : private TTerminalPerformer {
public:
    TTerminalLine(TLineAssembler& Assembler, TTerminalEvents& Events) : FAssembler(Assembler), FEvents(Events) {}
    TTerminalLine(const TTerminalLine&) = delete;
    TTerminalLine& operator=(const TTerminalLine&) = delete;

    // As TLineAssembler::Feed: the bytes of Data from Position to Count,
    // Position following them; false when a handler stopped the assembler.
    bool Feed(const char* Data, std::size_t Count, std::size_t& Position);
    // The stream has ended (a character cut short is text as it is).
    void End();
    // A new stream starts: a sequence begun and the saved cursor are forgotten.
    void Reset();

private:
    bool Print(std::string_view Text) override;
    bool Execute(unsigned char Control) override;
    bool CsiDispatch(const TTerminalSequence& Sequence) override;
    bool EscDispatch(const TTerminalSequence& Sequence) override;
    bool OscDispatch(std::string_view Data) override;

    // Whether the assembler was stopped since the feed began.
    bool Stopped() const { return FAssembler.Stops() != FStops; }
    // The column of byte Offset of the line, and the byte of a column.
    std::size_t ColumnOf(std::size_t Offset) const;
    std::size_t OffsetOf(std::size_t Column, std::size_t& Beyond) const;
    // Count blanks at the cursor.
    void PutBlanks(std::size_t Count);
    // The cursor to the line's end and Count blanks there.
    void ExtendBy(std::size_t Count);
    void EraseInLine(Cardinal Mode);
    void CursorForward(Cardinal Count);
    void CursorBack(Cardinal Count);
    void CursorToColumn(Cardinal Column);
    // The screen and its scroll-back go; false as the feed.
    bool Clear();
    // The line ends and the next starts at its first column (LF, NEL).
    bool NewLine();

    TTerminalParser FParser;
    TLineAssembler& FAssembler;
    TTerminalEvents& FEvents;
    unsigned FStops = 0;
    // The cursor went home (CSI H with no row and column) and nothing came
    // since: an erase below it clears the whole screen.
    bool FCursorHome = false;
    // The screen was cleared and nothing came since: clearing it again (its
    // scroll-back, as `clear` does next) clears nothing more.
    bool FCleared = false;
    // The column saved by ESC 7 or CSI s.
    std::size_t FSavedColumn = 0;
};

}  // namespace cps
