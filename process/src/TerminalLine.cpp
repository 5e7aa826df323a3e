#include "TerminalLine.h"

#include <algorithm>
#include <string>

#include "Utf8.h"

namespace cps {

bool TTerminalLine::Feed(const char* Data, std::size_t Count, std::size_t& Position)
{
    FStops = FAssembler.Stops();
    return FParser.Feed(Data, Count, Position, *this);
}

void TTerminalLine::End()
{
    FStops = FAssembler.Stops();
    FParser.End(*this);
}

void TTerminalLine::Reset()
{
    FParser.Reset();
    FCursorHome = false;
    FCleared = false;
    FSavedColumn = 0;
}

bool TTerminalLine::Print(std::string_view Text)
{
    FCursorHome = false;
    FCleared = false;
    FAssembler.FlushRun(Text.data(), Text.size());
    return !Stopped();
}

bool TTerminalLine::Execute(unsigned char Control)
{
    switch (Control) {
    case '\r': FAssembler.CarriageReturn(); break;
    case '\n':
    case '\v':
    case '\f': return NewLine();
    case '\b': FAssembler.Backspace(); break;
    case '\t': FAssembler.PutTab(); break;
    case '\a': FEvents.Bell(); break;
    default: break;  // the controls a terminal does not act on show nothing
    }
    return !Stopped();
}

bool TTerminalLine::NewLine()
{
    FCursorHome = false;
    FCleared = false;
    return FAssembler.EmitLine(true);
}

bool TTerminalLine::CsiDispatch(const TTerminalSequence& Sequence)
{
    const bool WasHome = FCursorHome;
    FCursorHome = false;
    if (Sequence.Private != 0 || Sequence.IntermediateCount != 0)
        return true;  // modes, reports: nothing on a line
    const Cardinal First = Sequence.Parameter(0, 0);
    const Cardinal Steps = std::max<Cardinal>(First, 1);
    switch (Sequence.Final) {
    case 'K':
        if (First <= 2)
            EraseInLine(First);
        break;
    case 'C': CursorForward(Steps); break;
    case 'D': CursorBack(Steps); break;
    case 'G': CursorToColumn(Steps - 1); break;
    case 'J':
        // All of the screen, the scroll-back too, or all below the cursor
        // once it is home.
        if (First == 2 || First == 3 || (First == 0 && WasHome))
            return Clear();
        break;
    case 'H':
    case 'f': FCursorHome = Sequence.Parameter(0, 1) == 1 && Sequence.Parameter(1, 1) == 1; break;
    case 'm': FCursorHome = WasHome; break;  // colours do not move the cursor
    case 's':
        if (Sequence.ParameterCount == 0)
            FSavedColumn = ColumnOf(FAssembler.Cursor());
        break;
    case 'u': CursorToColumn(static_cast<Cardinal>(FSavedColumn)); break;
    default: break;  // rows, scrolling, reports: nothing on a line
    }
    return !Stopped();
}

bool TTerminalLine::EscDispatch(const TTerminalSequence& Sequence)
{
    if (Sequence.IntermediateCount != 0)
        return true;  // character sets, line sizes
    switch (Sequence.Final) {
    case 'c': return Clear();  // a reset
    case 'D':                  // index at the bottom: the line scrolls up
    case 'E': return NewLine();
    case '7': FSavedColumn = ColumnOf(FAssembler.Cursor()); break;
    case '8': CursorToColumn(static_cast<Cardinal>(FSavedColumn)); break;
    default: break;
    }
    return !Stopped();
}

bool TTerminalLine::OscDispatch(std::string_view Data)
{
    // "0;title" and "2;title" set the window title; the icon name (1) and
    // the other commands show nothing.
    const std::size_t Separator = Data.find(';');
    const std::string_view Number = Data.substr(0, Separator);
    if (Separator == std::string_view::npos || (Number != "0" && Number != "2"))
        return true;
    FCursorHome = false;
    FEvents.TitleChanged(Data.substr(Separator + 1));
    return !Stopped();
}

std::size_t TTerminalLine::ColumnOf(std::size_t Offset) const
{
    const std::string_view Line = FAssembler.Line().substr(0, Offset);
    return static_cast<std::size_t>(std::count_if(Line.begin(), Line.end(), [](char C) { return !utf8::IsTrail(C); }));
}

std::size_t TTerminalLine::OffsetOf(std::size_t Column, std::size_t& Beyond) const
{
    const std::string_view Line = FAssembler.Line();
    std::size_t Offset = 0;
    for (; Column > 0 && Offset < Line.size(); --Column) {
        ++Offset;
        while (Offset < Line.size() && utf8::IsTrail(Line[Offset]))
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
    for (; Count > 0 && Offset > 0; --Count)
        Offset = utf8::Previous(Line.data(), Offset);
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

void TTerminalLine::EraseInLine(Cardinal Mode)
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
        while (End < FAssembler.Line().size() && utf8::IsTrail(FAssembler.Line()[End]))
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

bool TTerminalLine::Clear()
{
    FCursorHome = false;
    if (FCleared)
        return true;  // nothing came since the last clear
    FCleared = true;
    FAssembler.Restart();
    FEvents.OutputCleared();
    return !Stopped();
}

}  // namespace cps
