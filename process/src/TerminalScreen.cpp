#include "TerminalScreen.h"

#include <algorithm>
#include <cstring>

#include <platform/Utf8Step.h>

namespace cps {

namespace {

// The DEC special graphics set over ASCII 0x60 to 0x7E.
constexpr char32_t kLineDrawing[] = {
    U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0', U'\u00B1',
    U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C', U'\u23BA',
    U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534', U'\u252C',
    U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7',
};

Cardinal AtLeastOne(Cardinal Count) { return Count == 0 ? 1 : Count; }

// Cells First to Last become Value. The first is written, the rest are
// copied from it: a cell the compiler assembles afresh on the stack for each
// store waits for its own bytes every time.
void Fill(TScreenCell* First, TScreenCell* Last, const TScreenCell& Value)
{
    if (First == Last)
        return;
    *First = Value;
    for (TScreenCell* Cell = First + 1; Cell != Last; ++Cell)
        std::memcpy(static_cast<void*>(Cell), First, sizeof(TScreenCell));
}

}  // namespace

TTerminalScreen::TTerminalScreen(Cardinal Columns, Cardinal Rows)
    : FColumns(std::max<Cardinal>(Columns, 1)), FRows(std::max<Cardinal>(Rows, 1)), FChangedFirst(FRows)
{
    Reset();
}

std::string TTerminalScreen::CellText(Cardinal Row, Cardinal Column) const
{
    const TScreenCell& Cell = FActive->Lines[Row][Column];
    std::string Text;
    if (Cell.Width == 0)
        return Text;
    utf8::Append(Text, Cell.Char);
    if (Cell.Marks != 0)
        for (char32_t Mark : FMarks[Cell.Marks - 1])
            utf8::Append(Text, Mark);
    return Text;
}

std::string TTerminalScreen::RowText(Cardinal Row) const
{
    std::string Text;
    std::size_t Kept = 0;
    for (Cardinal Column = 0; Column < FColumns; ++Column) {
        Text += CellText(Row, Column);
        if (FActive->Lines[Row][Column].Char != U' ' || FActive->Lines[Row][Column].Marks != 0)
            Kept = Text.size();
    }
    Text.resize(Kept);
    return Text;
}

TScreenCell TTerminalScreen::Blank() const
{
    TScreenCell Cell;
    Cell.Background = FCursor.Background;
    return Cell;
}

void TTerminalScreen::ClearBuffer(TBuffer& Buffer)
{
    Buffer.Lines.assign(FRows, TLine(FColumns, Blank()));
}

void TTerminalScreen::ResetTabStops()
{
    FTabStops.assign(FColumns, false);
    for (Cardinal Column = 8; Column < FColumns; Column += 8)
        FTabStops[Column] = true;
}

void TTerminalScreen::Reset()
{
    FCursor = TCursorState{};
    FSaved = TCursorState{};
    FSavedMain = TCursorState{};
    FHasSaved = false;
    FActive = &FMain;
    ClearBuffer(FMain);
    ClearBuffer(FAlternate);
    FTop = 0;
    FBottom = FRows - 1;
    ResetTabStops();
    FAutoWrap = true;
    FOrigin = false;
    FInsert = false;
    FCursorVisible = true;
    FMarks.clear();
    MarkRows(0, FRows - 1);
}

void TTerminalScreen::Clear()
{
    FActive = &FMain;
    FCursor.Row = FCursor.Column = 0;
    FCursor.WrapPending = false;
    ClearBuffer(FMain);
    ClearBuffer(FAlternate);
    FSaved = FSavedMain = TCursorState{};
    FHasSaved = false;
    FTop = 0;
    FBottom = FRows - 1;
    MarkRows(0, FRows - 1);
}

void TTerminalScreen::SoftReset()
{
    FCursorVisible = true;
    FInsert = false;
    FOrigin = false;
    FAutoWrap = true;
    FTop = 0;
    FBottom = FRows - 1;
    FCursor.Foreground = FCursor.Background = TScreenColor{};
    FCursor.Attributes = {};
    FCursor.LineDrawing[0] = FCursor.LineDrawing[1] = false;
    FCursor.Shift = 0;
    FCursor.WrapPending = false;
    FSaved = TCursorState{};
    FHasSaved = false;
    MarkRow(FCursor.Row);
}

void TTerminalScreen::Resize(Cardinal Columns, Cardinal Rows)
{
    Columns = std::max<Cardinal>(Columns, 1);
    Rows = std::max<Cardinal>(Rows, 1);
    if (Columns == FColumns && Rows == FRows)
        return;
    // The cursor's row stays on the screen: rows above it go first.
    const Cardinal Drop = FCursor.Row >= Rows ? FCursor.Row - Rows + 1 : 0;
    for (TBuffer* Buffer : {&FMain, &FAlternate}) {
        auto& Lines = Buffer->Lines;
        const Cardinal BufferDrop = Buffer == FActive ? Drop : 0;
        Lines.erase(Lines.begin(), Lines.begin() + BufferDrop);
        Lines.resize(Rows, TLine(Columns, TScreenCell{}));
        for (TLine& Line : Lines) {
            // A wide character cut by the new right edge goes whole.
            if (Columns < Line.size() && Line[Columns].Width == 0)
                Line[Columns - 1] = TScreenCell{};
            Line.resize(Columns, TScreenCell{});
        }
    }
    FCursor.Row -= Drop;
    FColumns = Columns;
    FRows = Rows;
    FCursor.Row = std::min(FCursor.Row, FRows - 1);
    FCursor.Column = std::min(FCursor.Column, FColumns - 1);
    FCursor.WrapPending = false;
    for (TCursorState* Saved : {&FSaved, &FSavedMain}) {
        Saved->Row = std::min(Saved->Row, FRows - 1);
        Saved->Column = std::min(Saved->Column, FColumns - 1);
    }
    FTop = 0;
    FBottom = FRows - 1;
    const std::vector<bool> Stops = FTabStops;
    ResetTabStops();
    std::copy_n(Stops.begin(), std::min<std::size_t>(Stops.size(), FColumns), FTabStops.begin());
    FChangedFirst = FRows;
    MarkRows(0, FRows - 1);
}

void TTerminalScreen::MarkRow(Cardinal Row)
{
    FChangedFirst = std::min(FChangedFirst, Row);
    FChangedLast = std::max(FChangedLast, Row);
}

void TTerminalScreen::MarkRows(Cardinal First, Cardinal Last)
{
    FChangedFirst = std::min(FChangedFirst, First);
    FChangedLast = std::max(FChangedLast, Last);
}

bool TTerminalScreen::TakeChanges(Cardinal& First, Cardinal& Count)
{
    if (FChangedFirst > FChangedLast || FChangedFirst >= FRows)
        return false;
    First = FChangedFirst;
    Count = std::min(FChangedLast, FRows - 1) - FChangedFirst + 1;
    FChangedFirst = FRows;
    FChangedLast = 0;
    return true;
}

void TTerminalScreen::MoveCursor(Cardinal Row, Cardinal Column)
{
    MarkRow(FCursor.Row);
    FCursor.Row = std::min(Row, FRows - 1);
    FCursor.Column = std::min(Column, FColumns - 1);
    FCursor.WrapPending = false;
    MarkRow(FCursor.Row);
}

void TTerminalScreen::SplitWide(TLine& Line, Cardinal Column)
{
    if (Line[Column].Width == 0 && Column > 0)
        Line[Column - 1] = Blank();
    else if (Line[Column].Width == 2 && Column + 1 < FColumns)
        Line[Column + 1] = Blank();
}

void TTerminalScreen::Put(char32_t Char, int Width)
{
    if (Width == 0) {
        // A mark joins the character before the cursor (the one under it
        // when the cursor waits to wrap); at a row's start there is none.
        TLine& Line = FActive->Lines[FCursor.Row];
        Cardinal Column = FCursor.Column;
        if (!FCursor.WrapPending) {
            if (Column == 0)
                return;
            --Column;
        }
        if (Line[Column].Width == 0 && Column > 0)
            --Column;
        Line[Column].Marks = AddMark(Line[Column].Marks, Char);
        MarkRow(FCursor.Row);
        return;
    }
    if (Width == 2 && FColumns < 2)
        return;
    if (Char >= 0x60 && Char <= 0x7E && FCursor.LineDrawing[FCursor.Shift])
        Char = kLineDrawing[Char - 0x60];
    if (FCursor.WrapPending && FAutoWrap) {
        FCursor.Column = 0;
        Index();
    }
    if (Width == 2 && FCursor.Column == FColumns - 1) {
        if (FAutoWrap) {
            EraseCells(FCursor.Row, FCursor.Column, FColumns);
            FCursor.Column = 0;
            Index();
        } else {
            FCursor.Column = FColumns - 2;
        }
    }
    FCursor.WrapPending = false;
    if (FInsert)
        InsertCharacters(static_cast<Cardinal>(Width));
    TLine& Line = FActive->Lines[FCursor.Row];
    const Cardinal Column = FCursor.Column;
    SplitWide(Line, Column);
    if (Width == 2)
        SplitWide(Line, Column + 1);
    TScreenCell& Cell = Line[Column];
    Cell.Char = Char;
    Cell.Marks = 0;
    Cell.Foreground = FCursor.Foreground;
    Cell.Background = FCursor.Background;
    Cell.Attributes = FCursor.Attributes;
    Cell.Width = static_cast<std::uint8_t>(Width);
    if (Width == 2) {
        TScreenCell& Right = Line[Column + 1];
        Right = Cell;
        Right.Char = 0;
        Right.Width = 0;
    }
    MarkRow(FCursor.Row);
    const Cardinal Next = Column + static_cast<Cardinal>(Width);
    if (Next >= FColumns) {
        FCursor.Column = FColumns - 1;
        FCursor.WrapPending = FAutoWrap;
    } else {
        FCursor.Column = Next;
    }
}

void TTerminalScreen::PutAscii(const char* Text, std::size_t Count)
{
    TScreenCell Cell;
    Cell.Foreground = FCursor.Foreground;
    Cell.Background = FCursor.Background;
    Cell.Attributes = FCursor.Attributes;
    while (Count > 0) {
        if (FCursor.WrapPending && FAutoWrap) {
            FCursor.Column = 0;
            Index();
        }
        FCursor.WrapPending = false;
        TLine& Line = FActive->Lines[FCursor.Row];
        const Cardinal Column = FCursor.Column;
        const Cardinal Run = static_cast<Cardinal>(std::min<std::size_t>(Count, FColumns - Column));
        const Cardinal End = Column + Run;
        // Only the run's edges can cut a wide character.
        SplitWide(Line, Column);
        SplitWide(Line, End - 1);
        // The rendition first, then the characters: a cell built and copied
        // one at a time stalls on its own stores.
        Fill(Line.data() + Column, Line.data() + End, Cell);
        for (Cardinal I = 0; I < Run; ++I)
            Line[Column + I].Char = static_cast<unsigned char>(Text[I]);
        MarkRow(FCursor.Row);
        Text += Run;
        Count -= Run;
        if (End < FColumns) {
            FCursor.Column = End;
            continue;
        }
        FCursor.Column = FColumns - 1;
        FCursor.WrapPending = FAutoWrap;
        if (!FAutoWrap && Count > 0) {
            // Without auto-wrap the rest overwrites the last column in turn.
            Line[FColumns - 1].Char = static_cast<unsigned char>(Text[Count - 1]);
            Count = 0;
        }
    }
}

std::uint16_t TTerminalScreen::AddMark(std::uint16_t Marks, char32_t Mark)
{
    // A cell keeps a handful; more are dropped rather than grown without end.
    constexpr std::size_t kMaxMarks = 8;
    if (Marks != 0) {
        if (FMarks[Marks - 1].size() < kMaxMarks)
            FMarks[Marks - 1] += Mark;
        return Marks;
    }
    constexpr std::size_t kMaxReferences = 0xFFFF;
    if (FMarks.size() >= std::min<std::size_t>(2 * static_cast<std::size_t>(FRows) * FColumns + 64, kMaxReferences))
        CompactMarks();
    // Past what a cell can refer to (a huge screen full of marks), a mark
    // is dropped.
    if (FMarks.size() >= kMaxReferences)
        return 0;
    FMarks.emplace_back(1, Mark);
    return static_cast<std::uint16_t>(FMarks.size());
}

void TTerminalScreen::CompactMarks()
{
    std::vector<std::u32string> Kept;
    for (TBuffer* Buffer : {&FMain, &FAlternate})
        for (TLine& Line : Buffer->Lines)
            for (TScreenCell& Cell : Line)
                if (Cell.Marks != 0) {
                    Kept.push_back(std::move(FMarks[Cell.Marks - 1]));
                    Cell.Marks = static_cast<std::uint16_t>(Kept.size());
                }
    FMarks = std::move(Kept);
}

void TTerminalScreen::CarriageReturn()
{
    MoveCursor(FCursor.Row, 0);
}

void TTerminalScreen::LineFeed()
{
    Index();
}

void TTerminalScreen::Backspace()
{
    CursorBack(1);
}

void TTerminalScreen::Tab(Cardinal Count)
{
    Cardinal Column = FCursor.Column;
    for (Cardinal I = AtLeastOne(Count); I > 0 && Column < FColumns - 1; --I) {
        ++Column;
        while (Column < FColumns - 1 && !FTabStops[Column])
            ++Column;
    }
    const bool Pending = FCursor.WrapPending;
    MoveCursor(FCursor.Row, Column);
    FCursor.WrapPending = Pending && Column == FColumns - 1;
}

void TTerminalScreen::BackTab(Cardinal Count)
{
    Cardinal Column = FCursor.Column;
    for (Cardinal I = AtLeastOne(Count); I > 0 && Column > 0; --I) {
        --Column;
        while (Column > 0 && !FTabStops[Column])
            --Column;
    }
    MoveCursor(FCursor.Row, Column);
}

void TTerminalScreen::Index()
{
    FCursor.WrapPending = false;
    if (FCursor.Row == FBottom)
        ScrollLines(FTop, FBottom, 1, true);
    else if (FCursor.Row + 1 < FRows)
        MoveCursor(FCursor.Row + 1, FCursor.Column);
}

void TTerminalScreen::ReverseIndex()
{
    FCursor.WrapPending = false;
    if (FCursor.Row == FTop)
        ScrollLines(FTop, FBottom, 1, false);
    else if (FCursor.Row > 0)
        MoveCursor(FCursor.Row - 1, FCursor.Column);
}

void TTerminalScreen::NextLine()
{
    CarriageReturn();
    Index();
}

void TTerminalScreen::CursorUp(Cardinal Count)
{
    const Cardinal Top = RegionTop();
    const Cardinal N = AtLeastOne(Count);
    MoveCursor(FCursor.Row >= Top + N ? FCursor.Row - N : Top, FCursor.Column);
}

void TTerminalScreen::CursorDown(Cardinal Count)
{
    const Cardinal Bottom = RegionBottom();
    const Cardinal N = AtLeastOne(Count);
    MoveCursor(Bottom - FCursor.Row >= N ? FCursor.Row + N : Bottom, FCursor.Column);
}

void TTerminalScreen::CursorForward(Cardinal Count)
{
    const Cardinal N = AtLeastOne(Count);
    MoveCursor(FCursor.Row, FColumns - 1 - FCursor.Column >= N ? FCursor.Column + N : FColumns - 1);
}

void TTerminalScreen::CursorBack(Cardinal Count)
{
    // A cursor waiting to wrap stands past the last column (as tmux keeps
    // it): one step back is the last column itself.
    const Cardinal N = AtLeastOne(Count);
    const Cardinal Column = FCursor.WrapPending ? FColumns : FCursor.Column;
    MoveCursor(FCursor.Row, Column >= N ? Column - N : 0);
}

void TTerminalScreen::CursorTo(Cardinal Row, Cardinal Column)
{
    if (FOrigin)
        Row = std::min(FTop + std::min(Row, FRows), FBottom);
    MoveCursor(Row, Column);
}

void TTerminalScreen::CursorToColumn(Cardinal Column)
{
    MoveCursor(FCursor.Row, Column);
}

void TTerminalScreen::CursorToRow(Cardinal Row)
{
    CursorTo(Row, FCursor.Column);
}

void TTerminalScreen::EraseCells(Cardinal Row, Cardinal First, Cardinal Last)
{
    Last = std::min(Last, FColumns);
    if (First >= Last)
        return;
    TLine& Line = FActive->Lines[Row];
    SplitWide(Line, First);
    SplitWide(Line, Last - 1);
    Fill(Line.data() + First, Line.data() + Last, Blank());
    MarkRow(Row);
}

void TTerminalScreen::EraseInDisplay(int Mode)
{
    const Cardinal Row = FCursor.Row;
    switch (Mode) {
    case 0:
        EraseCells(Row, FCursor.Column, FColumns);
        for (Cardinal R = Row + 1; R < FRows; ++R)
            EraseCells(R, 0, FColumns);
        break;
    case 1:
        for (Cardinal R = 0; R < Row; ++R)
            EraseCells(R, 0, FColumns);
        EraseCells(Row, 0, FCursor.Column + 1);
        break;
    case 2:
        for (Cardinal R = 0; R < FRows; ++R)
            EraseCells(R, 0, FColumns);
        break;
    default:
        break;
    }
}

void TTerminalScreen::EraseInLine(int Mode)
{
    switch (Mode) {
    case 0: EraseCells(FCursor.Row, FCursor.Column, FColumns); break;
    case 1: EraseCells(FCursor.Row, 0, FCursor.Column + 1); break;
    case 2: EraseCells(FCursor.Row, 0, FColumns); break;
    default: break;
    }
}

void TTerminalScreen::EraseCharacters(Cardinal Count)
{
    const Cardinal N = std::min(AtLeastOne(Count), FColumns - FCursor.Column);
    EraseCells(FCursor.Row, FCursor.Column, FCursor.Column + N);
}

void TTerminalScreen::InsertCharacters(Cardinal Count)
{
    TLine& Line = FActive->Lines[FCursor.Row];
    const Cardinal Column = FCursor.Column;
    const Cardinal N = std::min(AtLeastOne(Count), FColumns - Column);
    // A wide character the blanks go inside of goes; one they go before
    // moves whole.
    if (Line[Column].Width == 0) {
        SplitWide(Line, Column);
        Line[Column] = Blank();
    }
    std::move_backward(Line.begin() + Column, Line.end() - N, Line.end());
    Fill(Line.data() + Column, Line.data() + Column + N, Blank());
    // A wide character pushed half off the edge goes.
    if (Line[FColumns - 1].Width == 2)
        Line[FColumns - 1] = Blank();
    FCursor.WrapPending = false;
    MarkRow(FCursor.Row);
}

void TTerminalScreen::DeleteCharacters(Cardinal Count)
{
    TLine& Line = FActive->Lines[FCursor.Row];
    const Cardinal Column = FCursor.Column;
    const Cardinal N = std::min(AtLeastOne(Count), FColumns - Column);
    // A wide character cut by either end of the deleted cells goes; one
    // behind them moves whole.
    SplitWide(Line, Column);
    if (Column + N < FColumns && Line[Column + N].Width == 0)
        Line[Column + N] = Blank();
    std::move(Line.begin() + Column + N, Line.end(), Line.begin() + Column);
    Fill(Line.data() + FColumns - N, Line.data() + FColumns, Blank());
    FCursor.WrapPending = false;
    MarkRow(FCursor.Row);
}

void TTerminalScreen::ScrollLines(Cardinal Top, Cardinal Bottom, Cardinal Count, bool Up)
{
    auto& Lines = FActive->Lines;
    const Cardinal N = std::min(Count, Bottom - Top + 1);
    if (Up && FHistory && FActive == &FMain && Top == 0 && Bottom == FRows - 1)
        for (Cardinal R = 0; R < N; ++R)
            FHistory->RowScrolledOff(RowText(R));
    if (Up) {
        std::rotate(Lines.begin() + Top, Lines.begin() + Top + N, Lines.begin() + Bottom + 1);
        for (Cardinal R = Bottom + 1 - N; R <= Bottom; ++R)
            Fill(Lines[R].data(), Lines[R].data() + FColumns, Blank());
    } else {
        std::rotate(Lines.begin() + Top, Lines.begin() + Bottom + 1 - N, Lines.begin() + Bottom + 1);
        for (Cardinal R = Top; R < Top + N; ++R)
            Fill(Lines[R].data(), Lines[R].data() + FColumns, Blank());
    }
    MarkRows(Top, Bottom);
}

void TTerminalScreen::InsertLines(Cardinal Count)
{
    if (FCursor.Row < FTop || FCursor.Row > FBottom)
        return;
    ScrollLines(FCursor.Row, FBottom, AtLeastOne(Count), false);
    MoveCursor(FCursor.Row, 0);
}

void TTerminalScreen::DeleteLines(Cardinal Count)
{
    if (FCursor.Row < FTop || FCursor.Row > FBottom)
        return;
    ScrollLines(FCursor.Row, FBottom, AtLeastOne(Count), true);
    MoveCursor(FCursor.Row, 0);
}

void TTerminalScreen::ScrollUp(Cardinal Count)
{
    ScrollLines(FTop, FBottom, AtLeastOne(Count), true);
}

void TTerminalScreen::ScrollDown(Cardinal Count)
{
    ScrollLines(FTop, FBottom, AtLeastOne(Count), false);
}

void TTerminalScreen::SetScrollRegion(Cardinal Top, Cardinal Bottom)
{
    const Cardinal First = Top == 0 ? 0 : Top - 1;
    const Cardinal Last = Bottom == 0 ? FRows - 1 : std::min(Bottom, FRows) - 1;
    if (First >= Last)
        return;
    FTop = First;
    FBottom = Last;
    CursorTo(0, 0);
}

void TTerminalScreen::SetTabStop()
{
    FTabStops[FCursor.Column] = true;
}

void TTerminalScreen::ClearTabStop(int Mode)
{
    if (Mode == 0)
        FTabStops[FCursor.Column] = false;
    else if (Mode == 3)
        std::fill(FTabStops.begin(), FTabStops.end(), false);
}

void TTerminalScreen::SaveCursor()
{
    FSaved = FCursor;
    FSaved.Origin = FOrigin;
    FHasSaved = true;
}

void TTerminalScreen::RestoreCursor()
{
    const TCursorState State = FHasSaved ? FSaved : TCursorState{};
    MarkRow(FCursor.Row);
    FCursor = State;
    FOrigin = State.Origin;
    FCursor.Row = std::min(FCursor.Row, FRows - 1);
    FCursor.Column = std::min(FCursor.Column, FColumns - 1);
    FCursor.WrapPending = FCursor.WrapPending && FAutoWrap;
    MarkRow(FCursor.Row);
}

void TTerminalScreen::SetOriginMode(bool On)
{
    FOrigin = On;
    CursorTo(0, 0);
}

void TTerminalScreen::SetCursorVisible(bool On)
{
    if (FCursorVisible != On)
        MarkRow(FCursor.Row);
    FCursorVisible = On;
}

void TTerminalScreen::SetAlternateScreen(bool On, int Variant)
{
    if (On == Alternate())
        return;
    if (On) {
        if (Variant == 1049) {
            FSavedMain = FCursor;
            FSavedMain.Origin = FOrigin;
            FActive = &FAlternate;
            ClearBuffer(FAlternate);
        } else {
            FActive = &FAlternate;
        }
    } else {
        if (Variant == 1047 || Variant == 1049)
            ClearBuffer(FAlternate);
        FActive = &FMain;
        if (Variant == 1049) {
            FCursor = FSavedMain;
            FOrigin = FSavedMain.Origin;
            FCursor.Row = std::min(FCursor.Row, FRows - 1);
            FCursor.Column = std::min(FCursor.Column, FColumns - 1);
        }
    }
    MarkRows(0, FRows - 1);
}

void TTerminalScreen::SetColor(TScreenColor& Color, const std::uint16_t* Parameters, std::uint32_t Sub, int Count,
                               int& I)
{
    // 38:5:N and 38:2:[space]:R:G:B with colons, 38;5;N and 38;2;R;G;B
    // with semicolons; a colour out of range is ignored.
    const auto IsSub = [&](int K) { return K < 32 && (Sub >> K & 1) != 0; };
    int Group = 0;
    while (I + 1 + Group < Count && IsSub(I + 1 + Group))
        ++Group;
    const std::uint16_t* P = Parameters + I + 1;
    int Used = Group;
    const std::uint16_t* Rgb = nullptr;
    int Index = -1;
    if (Group > 0) {
        if (P[0] == 5 && Group >= 2)
            Index = P[1];
        else if (P[0] == 2 && Group >= 4)
            Rgb = Group >= 5 ? P + 2 : P + 1;
    } else if (I + 1 < Count) {
        if (P[0] == 5 && I + 2 < Count) {
            Used = 2;
            Index = P[1];
        } else if (P[0] == 2 && I + 4 < Count) {
            Used = 4;
            Rgb = P + 1;
        } else {
            // An unknown kind: what follows cannot be read with confidence.
            Used = Count - I - 1;
        }
    }
    if (Index >= 0 && Index <= 255)
        Color = TScreenColor::Indexed(static_cast<std::uint8_t>(Index));
    else if (Rgb != nullptr && Rgb[0] <= 255 && Rgb[1] <= 255 && Rgb[2] <= 255)
        Color = TScreenColor::Rgb(static_cast<std::uint8_t>(Rgb[0]), static_cast<std::uint8_t>(Rgb[1]),
                                  static_cast<std::uint8_t>(Rgb[2]));
    I += Used;
}

void TTerminalScreen::SelectGraphicRendition(const std::uint16_t* Parameters, std::uint32_t Sub, int Count)
{
    const auto IsSub = [&](int K) { return K < 32 && (Sub >> K & 1) != 0; };
    TCursorState& C = FCursor;
    if (Count == 0) {
        C.Attributes = {};
        C.Foreground = C.Background = TScreenColor{};
        return;
    }
    for (int I = 0; I < Count; ++I) {
        const Cardinal P = Parameters[I];
        const bool HasSub = IsSub(I + 1);
        switch (P) {
        case 0:
            C.Attributes = {};
            C.Foreground = C.Background = TScreenColor{};
            break;
        case 1: C.Attributes.Include(caBold); break;
        case 2: C.Attributes.Include(caFaint); break;
        case 3: C.Attributes.Include(caItalic); break;
        case 4:
            // 4:0 is no underline, 4:1 to 4:5 its styles.
            if (HasSub && Parameters[I + 1] == 0)
                C.Attributes.Exclude(caUnderline);
            else
                C.Attributes.Include(caUnderline);
            break;
        case 7: C.Attributes.Include(caInverse); break;
        case 21: C.Attributes.Include(caUnderline); break;
        case 22: C.Attributes.Exclude(caBold).Exclude(caFaint); break;
        case 23: C.Attributes.Exclude(caItalic); break;
        case 24: C.Attributes.Exclude(caUnderline); break;
        case 27: C.Attributes.Exclude(caInverse); break;
        case 38: SetColor(C.Foreground, Parameters, Sub, Count, I); continue;
        case 39: C.Foreground = TScreenColor{}; break;
        case 48: SetColor(C.Background, Parameters, Sub, Count, I); continue;
        case 49: C.Background = TScreenColor{}; break;
        case 58: {
            // The underline's colour is not kept; its arguments are skipped.
            TScreenColor Ignored;
            SetColor(Ignored, Parameters, Sub, Count, I);
            continue;
        }
        default:
            if (P >= 30 && P <= 37)
                C.Foreground = TScreenColor::Indexed(static_cast<std::uint8_t>(P - 30));
            else if (P >= 40 && P <= 47)
                C.Background = TScreenColor::Indexed(static_cast<std::uint8_t>(P - 40));
            else if (P >= 90 && P <= 97)
                C.Foreground = TScreenColor::Indexed(static_cast<std::uint8_t>(P - 90 + 8));
            else if (P >= 100 && P <= 107)
                C.Background = TScreenColor::Indexed(static_cast<std::uint8_t>(P - 100 + 8));
            break;
        }
        // Sub-parameters of a parameter that has no use for them.
        while (I + 1 < Count && IsSub(I + 1))
            ++I;
    }
}


void TTerminalScreen::DesignateCharset(int Set, char Final)
{
    if (Set == 0 || Set == 1)
        FCursor.LineDrawing[Set] = Final == '0';
}

void TTerminalScreen::AlignmentTest()
{
    FTop = 0;
    FBottom = FRows - 1;
    FOrigin = false;
    TScreenCell E;
    E.Char = U'E';
    for (TLine& Line : FActive->Lines)
        Fill(Line.data(), Line.data() + FColumns, E);
    MoveCursor(0, 0);
    MarkRows(0, FRows - 1);
}

}  // namespace cps
