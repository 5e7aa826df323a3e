#include "TerminalLine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <platform/CharacterWidth.h>
#include <platform/Utf8Step.h>

namespace cps {

namespace {

// The width of a terminal that has none: the line does not wrap.
constexpr std::size_t kUnbounded = std::size_t{1} << 20;
constexpr std::size_t kDefaultColumns = 80;
constexpr std::size_t kTabWidth = 8;

std::size_t WidthOf(Cardinal Columns) { return Columns == 0 ? kUnbounded : Columns; }

// Bytes that form no character go into the line as U+FFFD, as a terminal
// shows them: kept as they came, they could join the bytes of a cell beside
// them into a character when the line is edited.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsInvalid(std::string_view Character, char32_t Code)
{
    return Code == utf8::kReplacement && Character != kReplacementCharacter;
}

}  // namespace

TTerminalLine::TTerminalLine(TLineAssembler& Assembler, TTerminalEvents& Events)
    : FAssembler(Assembler), FEvents(Events), FWidth(kDefaultColumns)
{
}

bool TTerminalLine::Feed(const char* Data, std::size_t Count, std::size_t& Position)
{
    FStops = FAssembler.Stops();
    return FParser.Feed(Data, Count, Position, *FPerformer);
}

void TTerminalLine::End()
{
    FStops = FAssembler.Stops();
    FParser.End(*FPerformer);
}

void TTerminalLine::Reset()
{
    FParser.Reset();
    StartLine();
    FSavedRow = 0;
    FSavedColumn = 0;
    FTabStops.clear();
    FCursorHome = false;
    FCleared = false;
}

void TTerminalLine::StartLine()
{
    FRow = 0;
    FColumn = 0;
    FLineColumns = 0;
    FKnownRow = 0;
    FKnownOffset = 0;
}

void TTerminalLine::SetColumns(Cardinal Columns)
{
    const std::size_t Width = WidthOf(Columns);
    if (Width == FWidth)
        return;
    // The cursor keeps its cell of the line; the rows are cut anew.
    const bool AtRowEnd = FColumn == FWidth;
    const std::size_t Column = FRow * FWidth + FColumn;
    FWidth = Width;
    if (AtRowEnd) {
        CursorBehindText(Column);
    } else {
        FRow = Column / FWidth;
        FColumn = Column % FWidth;
    }
    FKnownRow = 0;
    FKnownOffset = 0;
    if (!FTabStops.empty()) {
        const std::size_t Old = FTabStops.size();
        FTabStops.resize(FWidth);
        for (std::size_t Stop = Old; Stop < FWidth; ++Stop)
            FTabStops[Stop] = Stop % kTabWidth == 0;
    }
}

bool TTerminalLine::Print(std::string_view Text)
{
    FCursorHome = false;
    FCleared = false;
    if (FRow * FWidth + FColumn == FLineColumns)
        Append(Text);
    else
        Overwrite(Text);
    return !Stopped();
}

void TTerminalLine::Append(std::string_view Text)
{
    // Text at the line's end goes in as it is, but for a wide character that
    // does not fit in its row (a blank fills the row first) and a mark with
    // no character to go with.
    FAssembler.MoveCursor(FAssembler.Line().size());
    // ASCII, most text, takes a cell a byte: its run is counted eight bytes
    // at a time.
    std::size_t I = 0;
    for (std::uint64_t Word = 0; Text.size() - I >= 8; I += 8) {
        std::memcpy(&Word, Text.data() + I, sizeof Word);
        if ((Word & 0x8080808080808080ull) != 0)
            break;
    }
    while (I < Text.size() && static_cast<unsigned char>(Text[I]) < 0x80)
        ++I;
    std::size_t Columns = FLineColumns + I;
    std::size_t Taken = 0;  // the start of the bytes not yet written
    // A mark goes with the character before it in its row, if any.
    bool AfterCharacter = FColumn > 0 || I > 0;
    while (I < Text.size()) {
        if (static_cast<unsigned char>(Text[I]) < 0x80) {
            ++I;
            ++Columns;
            AfterCharacter = true;
            continue;
        }
        char32_t Code = 0;
        const std::size_t Length = utf8::Next(Text.data() + I, Text.size() - I, Code);
        if (IsInvalid(Text.substr(I, Length), Code)) {
            FAssembler.FlushRun(Text.data() + Taken, I - Taken);
            FAssembler.FlushRun(kReplacementCharacter.data(), kReplacementCharacter.size());
            I += Length;
            Taken = I;
            ++Columns;
            AfterCharacter = true;
            continue;
        }
        const int Width = CharacterWidth(Code);
        if ((Width == 0 && !AfterCharacter) || (Width == 2 && FWidth < 2)) {
            // A mark with no character to go with, and a wide character no
            // row can hold, are not shown.
            FAssembler.FlushRun(Text.data() + Taken, I - Taken);
            I += Length;
            Taken = I;
            continue;
        }
        if (Width == 2 && Columns % FWidth == FWidth - 1) {
            FAssembler.FlushRun(Text.data() + Taken, I - Taken);
            FAssembler.FlushRun(" ", 1);
            Taken = I;
            ++Columns;
        }
        Columns += static_cast<std::size_t>(Width);
        AfterCharacter = AfterCharacter || Width > 0;
        I += Length;
    }
    FAssembler.FlushRun(Text.data() + Taken, Text.size() - Taken);
    // The cursor moves on from where it was, without a division for the
    // short texts that are most of them.
    const std::size_t Cells = Columns - FLineColumns;
    FLineColumns = Columns;
    if (Cells == 0)
        return;
    if (FColumn == FWidth) {
        ++FRow;
        FColumn = 0;
    }
    const std::size_t Column = FColumn + Cells;
    if (Column <= FWidth) {
        FColumn = Column;
        return;
    }
    const std::size_t Rows = (Column - 1) / FWidth;
    FRow += Rows;
    FColumn = Column - Rows * FWidth;
}

void TTerminalLine::CursorBehindText(std::size_t Column)
{
    // Text that fills its row leaves the cursor behind the row's last cell;
    // the next text starts the next row.
    if (Column > 0 && Column % FWidth == 0) {
        FRow = Column / FWidth - 1;
        FColumn = FWidth;
    } else {
        FRow = Column / FWidth;
        FColumn = Column % FWidth;
    }
}

void TTerminalLine::Overwrite(std::string_view Text)
{
    TRowCells Cells;
    std::size_t Loaded = 0;
    bool Any = false;
    std::size_t Offset = 0;
    std::size_t Size = 0;
    const auto Load = [&] {
        if (Any && Loaded == FRow)
            return;
        if (Any)
            StoreRow(Loaded, Cells, Offset, Size);
        LoadRow(FRow, Cells, Offset, Size);
        Loaded = FRow;
        Any = true;
    };
    for (std::size_t I = 0; I < Text.size();) {
        char32_t Code = 0;
        const std::size_t Length = utf8::Next(Text.data() + I, Text.size() - I, Code);
        std::string_view Character = Text.substr(I, Length);
        if (IsInvalid(Character, Code))
            Character = kReplacementCharacter;
        I += Length;
        const auto Width = static_cast<std::size_t>(CharacterWidth(Code));
        if (Width > FWidth)
            continue;  // a wide character no row can hold is not shown
        if (Width == 0) {
            // A mark goes with the character before the cursor in its row.
            if (FColumn > 0) {
                Load();
                Cells.Attach(FColumn - 1, Character);
            }
            continue;
        }
        if (FColumn + Width > FWidth) {
            // The row is full, or a wide character does not fit: the next
            // row, the last cell left as it is (a blank if it had none).
            if (FColumn < FWidth) {
                Load();
                Cells.Extend(FWidth);
            }
            ++FRow;
            FColumn = 0;
        }
        Load();
        Cells.Put(FColumn, Character, Width);
        FColumn += Width;
    }
    if (Any)
        StoreRow(Loaded, Cells, Offset, Size);
}

std::size_t TTerminalLine::RowOffset(std::size_t Row)
{
    if (Row < FKnownRow) {
        FKnownRow = 0;
        FKnownOffset = 0;
    }
    const std::string_view Line = FAssembler.Line();
    while (FKnownRow < Row) {
        // Over a whole row: its cells and the marks after the last.
        std::size_t Columns = 0;
        std::size_t Offset = FKnownOffset;
        while (Offset < Line.size()) {
            if (static_cast<unsigned char>(Line[Offset]) < 0x80) {
                if (Columns == FWidth)
                    break;
                ++Columns;
                ++Offset;
                continue;
            }
            char32_t Code = 0;
            const std::size_t Length = utf8::Next(Line.data() + Offset, Line.size() - Offset, Code);
            const auto Width = static_cast<std::size_t>(CharacterWidth(Code));
            if (Width > 0 && Columns + Width > FWidth)
                break;
            Columns += Width;
            Offset += Length;
        }
        if (Offset == Line.size() && Columns < FWidth)
            return Line.size();  // the line ends inside this row: the next starts nowhere yet
        ++FKnownRow;
        FKnownOffset = Offset;
    }
    return FKnownOffset;
}

void TTerminalLine::LoadRow(std::size_t Row, TRowCells& Cells, std::size_t& Offset, std::size_t& Size)
{
    Offset = RowOffset(Row);
    Cells.Load(FAssembler.Line().substr(Offset), FWidth, Size);
}

void TTerminalLine::StoreRow(std::size_t Row, const TRowCells& Cells, std::size_t Offset, std::size_t Size)
{
    const std::string Bytes = Cells.Text();
    FAssembler.Replace(Offset, Size, Bytes.data(), Bytes.size());
    if (Offset + Bytes.size() == FAssembler.Line().size())
        FLineColumns = Row * FWidth + Cells.Size();  // the last row
    if (FKnownRow > Row) {
        FKnownRow = Row;
        FKnownOffset = Offset;
    }
}

template <class TEdit>
void TTerminalLine::EditRow(TEdit Edit)
{
    TRowCells Cells;
    std::size_t Offset = 0;
    std::size_t Size = 0;
    const bool Last = OnLastRow();
    LoadRow(FRow, Cells, Offset, Size);
    Edit(Cells, Last);
    StoreRow(FRow, Cells, Offset, Size);
    FillToCursor();
}

bool TTerminalLine::OnLastRow() const { return (FRow + 1) * FWidth >= FLineColumns; }

void TTerminalLine::FillToCursor()
{
    const std::size_t Target = FRow * FWidth + std::min(FColumn, FWidth);
    if (Target <= FLineColumns)
        return;
    static constexpr char kBlanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    FAssembler.MoveCursor(FAssembler.Line().size());
    for (std::size_t Count = Target - FLineColumns; Count > 0; Count -= std::min(Count, sizeof kBlanks))
        FAssembler.FlushRun(kBlanks, std::min(Count, sizeof kBlanks));
    FLineColumns = Target;
}

std::size_t TTerminalLine::NextTabStop(std::size_t Column) const
{
    if (FTabStops.empty())
        return std::min((Column / kTabWidth + 1) * kTabWidth, FWidth - 1);
    for (std::size_t Stop = Column + 1; Stop < FWidth; ++Stop) {
        if (FTabStops[Stop])
            return Stop;
    }
    return FWidth - 1;
}

std::size_t TTerminalLine::PreviousTabStop(std::size_t Column) const
{
    if (Column == 0)
        return 0;
    if (FTabStops.empty())
        return (Column - 1) / kTabWidth * kTabWidth;
    for (std::size_t Stop = Column - 1; Stop > 0; --Stop) {
        if (FTabStops[Stop])
            return Stop;
    }
    return 0;
}

void TTerminalLine::SetTabStop(std::size_t Column, bool Value)
{
    if (FTabStops.empty()) {
        FTabStops.resize(FWidth);
        for (std::size_t Stop = 0; Stop < FWidth; Stop += kTabWidth)
            FTabStops[Stop] = true;
    }
    if (Column < FWidth)
        FTabStops[Column] = Value;
}

bool TTerminalLine::Execute(unsigned char Control)
{
    switch (Control) {
    case '\r': FColumn = 0; break;
    case '\n':
    case '\v':
    case '\f': return NewLine();
    case '\b':
        // Back over the row's start into the row before, which the line
        // wrapped from.
        if (FColumn > 0) {
            --FColumn;
        } else if (FRow > 0) {
            --FRow;
            FColumn = FWidth - 1;
        }
        break;
    case '\t':
        if (FColumn < FWidth) {
            FColumn = NextTabStop(FColumn);
            FillToCursor();
        }
        break;
    case '\a': FEvents.Bell(); break;
    default: break;  // the controls a terminal does not act on show nothing
    }
    return !Stopped();
}

bool TTerminalLine::NewLine()
{
    FCursorHome = false;
    FCleared = false;
    StartLine();
    return FAssembler.EmitLine(true);
}

bool TTerminalLine::CsiDispatch(const TTerminalSequence& Sequence)
{
    const bool WasHome = FCursorHome;
    FCursorHome = false;
    if (Sequence.Private != 0 || Sequence.IntermediateCount != 0)
        return true;  // modes, reports: nothing on a line
    const Cardinal First = Sequence.Parameter(0, 0);
    const std::size_t Count = std::max<Cardinal>(First, 1);
    switch (Sequence.Final) {
    case 'K':
        if (First <= 2)
            EraseInLine(First);
        break;
    case 'C':
    case 'a':
        FColumn = std::min(FColumn + Count, FWidth - 1);
        FillToCursor();
        break;
    case 'D': FColumn -= std::min(Count, FColumn); break;
    case 'G':
    case '`':
        FColumn = std::min(Count - 1, FWidth - 1);
        FillToCursor();
        break;
    case 'I':
        for (std::size_t I = 0; I < Count && FColumn < FWidth - 1; ++I)
            FColumn = NextTabStop(FColumn);
        FillToCursor();
        break;
    case 'Z':
        for (std::size_t I = 0; I < Count && FColumn > 0; ++I)
            FColumn = PreviousTabStop(std::min(FColumn, FWidth - 1));
        break;
    case '@':
        EditRow([&](TRowCells& Cells, bool) { Cells.Insert(std::min(FColumn, FWidth - 1), Count, FWidth); });
        break;
    case 'P':
        EditRow([&](TRowCells& Cells, bool Last) {
            Cells.Delete(std::min(FColumn, FWidth - 1), Count, Last ? 0 : FWidth);
        });
        break;
    case 'X': EditRow([&](TRowCells& Cells, bool) { Cells.Blank(FColumn, FColumn + Count); }); break;
    case 'g':
        if (First == 0)
            SetTabStop(FColumn, false);
        else if (First == 3)
            FTabStops.assign(FWidth, false);
        break;
    case 'J':
        // All of the screen, the scroll-back too, or all below the cursor
        // once it is home.
        if (First == 2 || First == 3 || (First == 0 && WasHome))
            return Clear(WasHome);
        break;
    case 'H':
    case 'f': FCursorHome = Sequence.Parameter(0, 1) == 1 && Sequence.Parameter(1, 1) == 1; break;
    case 'm': FCursorHome = WasHome; break;  // colours do not move the cursor
    case 's':
        if (Sequence.ParameterCount == 0)
            SaveCursor();
        break;
    case 'u':
        if (Sequence.ParameterCount == 0)
            RestoreCursor();
        break;
    default: break;  // rows, scrolling, reports: nothing on a line
    }
    return !Stopped();
}

void TTerminalLine::EraseInLine(Cardinal Mode)
{
    // From the line's end on there is nothing to erase: the row is not
    // loaded as cells for it (a full-screen redraw ends most rows so).
    if (Mode == 0 && FRow * FWidth + std::min(FColumn, FWidth) >= FLineColumns) {
        FillToCursor();
        return;
    }
    // Cells erased at the line's end are gone; before it they are blanks.
    EditRow([&](TRowCells& Cells, bool Last) {
        const std::size_t From = Mode == 0 ? FColumn : 0;
        if (Mode == 1)
            Cells.Blank(0, std::min(FColumn, FWidth - 1) + 1);
        else if (Last)
            Cells.Truncate(From);
        else
            Cells.Blank(From, FWidth);
    });
}

void TTerminalLine::SaveCursor()
{
    FSavedRow = FRow;
    FSavedColumn = FColumn;
}

void TTerminalLine::RestoreCursor()
{
    // In a later line the saved row may not exist: the line's last row.
    const std::size_t LastRow = FLineColumns == 0 ? 0 : (FLineColumns - 1) / FWidth;
    FRow = std::min(FSavedRow, std::max(LastRow, FRow));
    FColumn = std::min(FSavedColumn, FWidth);
    FillToCursor();
}

bool TTerminalLine::EscDispatch(const TTerminalSequence& Sequence)
{
    if (Sequence.IntermediateCount != 0)
        return true;  // character sets, line sizes
    switch (Sequence.Final) {
    case 'c':
        // A reset: the screen, the saved cursor and the tab stops.
        FTabStops.clear();
        FSavedRow = 0;
        FSavedColumn = 0;
        return Clear(true);
    case 'D':  // index at the bottom: the line scrolls up
    case 'E': return NewLine();
    case 'H': SetTabStop(FColumn, true); break;
    case '7': SaveCursor(); break;
    case '8': RestoreCursor(); break;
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

bool TTerminalLine::Clear(bool Home)
{
    FCursorHome = false;
    if (FCleared)
        return true;  // nothing came since the last clear
    FCleared = true;
    // An erase of the display leaves the cursor in its column.
    const std::size_t Column = Home ? 0 : std::min(FColumn, FWidth - 1);
    FAssembler.Restart();
    StartLine();
    FEvents.OutputCleared();
    if (Stopped())
        return false;
    FColumn = Column;
    FillToCursor();
    return true;
}

}  // namespace cps
