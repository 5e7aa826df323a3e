// Terminal mode's line assembly: the escape interpreter in front of the line
// assembler, whose cells are then UTF-8 characters rather than bytes. Text
// goes to the assembler as in pipe mode; the interpreter's line edits are
// applied by columns (one per character); a clear and a title go to the
// reader's publisher.
#pragma once

#include <cstddef>
#include <string_view>

#include "EscapeInterpreter.h"
#include "LineAssembler.h"

namespace cps {

// What becomes of a clear and a title.
class TTerminalEvents {
public:
    // The output so far is gone (ConsoleOutput, the owner's view).
    virtual void OutputCleared() = 0;
    virtual void TitleChanged(std::string_view Title) = 0;

protected:
    ~TTerminalEvents() = default;
};

class TTerminalLine final : private TTerminalActions {
public:
    TTerminalLine(TLineAssembler& Assembler, TTerminalEvents& Events) : FAssembler(Assembler), FEvents(Events) {}
    TTerminalLine(const TTerminalLine&) = delete;
    TTerminalLine& operator=(const TTerminalLine&) = delete;

    // As TLineAssembler::Feed: the bytes of Data from Position to Count,
    // Position following them; false when a handler stopped the assembler.
    bool Feed(char* Data, std::size_t Count, std::size_t& Position);
    // The stream has ended (a byte held for what follows it is text).
    void End();
    // A new stream starts: a sequence begun is forgotten.
    void Reset() { FInterpreter.Reset(); }

private:
    bool Text(char* Data, std::size_t Size, std::size_t& Done) override;
    void EraseInLine(int Mode) override;
    void CursorForward(Cardinal Count) override;
    void CursorBack(Cardinal Count) override;
    void CursorToColumn(Cardinal Column) override;
    bool ClearOutput() override;
    bool Title(const char* Data, std::size_t Size) override;

    // Whether the assembler was stopped since the feed began.
    bool Stopped() const { return FAssembler.Stops() != FStops; }
    // The column of byte Offset of the line, and the byte of a column.
    std::size_t ColumnOf(std::size_t Offset) const;
    std::size_t OffsetOf(std::size_t Column, std::size_t& Beyond) const;
    // Count blanks at the cursor.
    void PutBlanks(std::size_t Count);
    // The cursor to the line's end and Count blanks there.
    void ExtendBy(std::size_t Count);

    TEscapeInterpreter FInterpreter;
    TLineAssembler& FAssembler;
    TTerminalEvents& FEvents;
    unsigned FStops = 0;
};

}  // namespace cps
