#include "TerminalLine.h"

#include <algorithm>
#include <string>

namespace cps {

namespace {

bool IsTrailByte(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80; }

}  // namespace

bool TTerminalLine::Feed(char* Data, std::size_t Count, std::size_t& Position)
{
    FStops = FAssembler.Stops();
    return FInterpreter.Feed(Data, Count, Position, *this);
}

void TTerminalLine::End()
{
    FStops = FAssembler.Stops();
    FInterpreter.End(*this);
}

bool TTerminalLine::Text(char* Data, std::size_t Size, std::size_t& Done)
{
    return !Stopped() && FAssembler.Feed(Data, Size, Done);
}

std::size_t TTerminalLine::ColumnOf(std::size_t Offset) const
{
    const std::string_view Line = FAssembler.Line().substr(0, Offset);
    return static_cast<std::size_t>(std::count_if(Line.begin(), Line.end(), [](char C) { return !IsTrailByte(C); }));
}

std::size_t TTerminalLine::OffsetOf(std::size_t Column, std::size_t& Beyond) const
{
    const std::string_view Line = FAssembler.Line();
    std::size_t Offset = 0;
    for (; Column > 0 && Offset < Line.size(); --Column) {
        ++Offset;
        while (Offset < Line.size() && IsTrailByte(Line[Offset]))
            ++Offset;
    }
    Beyond = Column;
    return Offset;
}

void TTerminalLine::PutBlanks(std::size_t Count)
{
    static constexpr char kBlanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (; Count > 0; Count -= std::min(Count, sizeof kBlanks))
        FAssembler.FlushRun(kBlanks, std::min(Count, sizeof kBlanks));
}

void TTerminalLine::ExtendBy(std::size_t Count)
{
    // The line holds every column up to the cursor: the cells passed over
    // beyond its end become blanks.
    FAssembler.MoveCursor(FAssembler.Line().size());
    PutBlanks(Count);
}

void TTerminalLine::CursorForward(Cardinal Count)
{
    std::size_t Beyond = 0;
    const std::size_t Offset = OffsetOf(ColumnOf(FAssembler.Cursor()) + Count, Beyond);
    FAssembler.MoveCursor(Offset);
    if (Beyond > 0)
        ExtendBy(Beyond);
}

void TTerminalLine::CursorBack(Cardinal Count)
{
    const std::string_view Line = FAssembler.Line();
    std::size_t Offset = FAssembler.Cursor();
    for (; Count > 0 && Offset > 0; --Count) {
        --Offset;
        while (Offset > 0 && IsTrailByte(Line[Offset]))
            --Offset;
    }
    FAssembler.MoveCursor(Offset);
}

void TTerminalLine::CursorToColumn(Cardinal Column)
{
    std::size_t Beyond = 0;
    const std::size_t Offset = OffsetOf(Column, Beyond);
    FAssembler.MoveCursor(Offset);
    if (Beyond > 0)
        ExtendBy(Beyond);
}

void TTerminalLine::EraseInLine(int Mode)
{
    const std::size_t Cursor = FAssembler.Cursor();
    if (Mode == 0) {
        FAssembler.EraseToEnd();
        return;
    }
    const std::size_t Column = ColumnOf(Cursor);
    std::string Rest;
    std::size_t Blanks = Column;
    if (Mode == 1 && Cursor < FAssembler.Line().size()) {
        // The character under the cursor goes too.
        std::size_t End = Cursor + 1;
        while (End < FAssembler.Line().size() && IsTrailByte(FAssembler.Line()[End]))
            ++End;
        Rest = FAssembler.Line().substr(End);
        ++Blanks;
    }
    // The line becomes blanks up to the cursor (and the rest after it); the
    // cursor stays in its column.
    FAssembler.MoveCursor(0);
    FAssembler.EraseToEnd();
    PutBlanks(Blanks);
    FAssembler.FlushRun(Rest.data(), Rest.size());
    std::size_t Beyond = 0;
    FAssembler.MoveCursor(OffsetOf(Column, Beyond));
}

bool TTerminalLine::ClearOutput()
{
    FAssembler.Restart();
    FEvents.OutputCleared();
    return !Stopped();
}

bool TTerminalLine::Title(const char* Data, std::size_t Size)
{
    FEvents.TitleChanged(std::string_view(Data, Size));
    return !Stopped();
}

}  // namespace cps
