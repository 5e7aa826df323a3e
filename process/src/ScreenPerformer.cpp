#include "ScreenPerformer.h"

#include <algorithm>

#include <platform/Utf8Step.h>

namespace cps {

namespace {

// A count as sent, REP's and the like, bounded by what can change a screen.
constexpr Cardinal kMaxRepeat = 65535;

}  // namespace

bool TScreenPerformer::Print(std::string_view Text)
{
    const char* Data = Text.data();
    std::size_t Left = Text.size();
    while (Left > 0) {
        // Runs of printable ASCII, most of any screen, go in at once.
        std::size_t Ascii = 0;
        while (Ascii < Left && static_cast<unsigned char>(Data[Ascii]) >= 0x20 &&
               static_cast<unsigned char>(Data[Ascii]) < 0x7F)
            ++Ascii;
        if (Ascii > 0 && FScreen.AsciiAsIs()) {
            FScreen.PutAscii(Data, Ascii);
            FLast = static_cast<unsigned char>(Data[Ascii - 1]);
            Data += Ascii;
            Left -= Ascii;
            continue;
        }
        char32_t Code = 0;
        const std::size_t Length = utf8::Next(Data, Left, Code);
        const int Width = FWidth(Code);
        Put(Code, Width);
        if (Width > 0)
            FLast = Code;
        Data += Length;
        Left -= Length;
    }
    return true;
}

bool TScreenPerformer::Execute(unsigned char Control)
{
    FLast = 0;
    switch (Control) {
    case '\b': FScreen.Backspace(); break;
    case '\t': FScreen.Tab(); break;
    case '\n':
    case '\v':
    case '\f': FScreen.LineFeed(); break;
    case '\r': FScreen.CarriageReturn(); break;
    case 0x0E: FScreen.ShiftOut(); break;
    case 0x0F: FScreen.ShiftIn(); break;
    default: break;
    }
    return true;
}

void TScreenPerformer::SetModes(const TTerminalSequence& Sequence, bool On)
{
    for (int I = 0; I < Sequence.ParameterCount; ++I) {
        const Cardinal Mode = Sequence.Parameters[I];
        if (Sequence.Private == '?') {
            switch (Mode) {
            case 6: FScreen.SetOriginMode(On); break;
            case 7: FScreen.SetAutoWrap(On); break;
            case 25: FScreen.SetCursorVisible(On); break;
            case 47:
            case 1047:
            case 1049: FScreen.SetAlternateScreen(On, static_cast<int>(Mode)); break;
            case 1048:
                if (On)
                    FScreen.SaveCursor();
                else
                    FScreen.RestoreCursor();
                break;
            default: break;
            }
        } else if (Sequence.Private == 0 && Mode == 4) {
            FScreen.SetInsertMode(On);
        }
    }
}

bool TScreenPerformer::CsiDispatch(const TTerminalSequence& Sequence)
{
    const char32_t Last = FLast;
    FLast = 0;
    if (Sequence.Private == '?' || Sequence.Private == 0) {
        if (Sequence.IntermediateCount == 0 && (Sequence.Final == 'h' || Sequence.Final == 'l')) {
            SetModes(Sequence, Sequence.Final == 'h');
            return true;
        }
    }
    if (Sequence.Private != 0)
        return true;
    if (Sequence.IntermediateCount != 0) {
        if (Sequence.IntermediateText() == "!" && Sequence.Final == 'p')
            FScreen.SoftReset();
        return true;
    }
    const Cardinal First = Sequence.Parameter(0, 0);
    const Cardinal Count = std::max<Cardinal>(First, 1);
    switch (Sequence.Final) {
    case '@': FScreen.InsertCharacters(Count); break;
    case 'A': FScreen.CursorUp(Count); break;
    case 'B':
    case 'e': FScreen.CursorDown(Count); break;
    case 'C':
    case 'a': FScreen.CursorForward(Count); break;
    case 'D': FScreen.CursorBack(Count); break;
    case 'E':
        FScreen.CursorDown(Count);
        FScreen.CarriageReturn();
        break;
    case 'F':
        FScreen.CursorUp(Count);
        FScreen.CarriageReturn();
        break;
    case 'G':
    case '`': FScreen.CursorToColumn(Count - 1); break;
    case 'H':
    case 'f': FScreen.CursorTo(Count - 1, Sequence.Parameter(1, 1) - 1); break;
    case 'I': FScreen.Tab(Count); break;
    case 'Z': FScreen.BackTab(Count); break;
    case 'J': FScreen.EraseInDisplay(static_cast<int>(First)); break;
    case 'K': FScreen.EraseInLine(static_cast<int>(First)); break;
    case 'X': FScreen.EraseCharacters(Count); break;
    case 'P': FScreen.DeleteCharacters(Count); break;
    case 'L': FScreen.InsertLines(Count); break;
    case 'M': FScreen.DeleteLines(Count); break;
    case 'S': FScreen.ScrollUp(Count); break;
    case 'T':
        // With more than one parameter it is xterm's mouse tracking.
        if (Sequence.ParameterCount <= 1)
            FScreen.ScrollDown(Count);
        break;
    case 'd': FScreen.CursorToRow(Count - 1); break;
    case 'r': FScreen.SetScrollRegion(Sequence.Parameter(0, 0), Sequence.Parameter(1, 0)); break;
    case 'g': FScreen.ClearTabStop(static_cast<int>(First)); break;
    case 'm':
        FScreen.SelectGraphicRendition(Sequence.Parameters, Sequence.SubParameters, Sequence.ParameterCount);
        break;
    case 's': FScreen.SaveCursor(); break;
    case 'u': FScreen.RestoreCursor(); break;
    case 'b':
        if (Last != 0) {
            const int Width = FWidth(Last);
            for (Cardinal I = std::min(Count, kMaxRepeat); I > 0; --I)
                Put(Last, Width);
            FLast = Last;
        }
        break;
    default: break;
    }
    return true;
}

bool TScreenPerformer::EscDispatch(const TTerminalSequence& Sequence)
{
    FLast = 0;
    if (Sequence.IntermediateCount == 1) {
        const char Intermediate = Sequence.Intermediates[0];
        if (Intermediate == '(' || Intermediate == ')')
            FScreen.DesignateCharset(Intermediate == '(' ? 0 : 1, Sequence.Final);
        else if (Intermediate == '#' && Sequence.Final == '8')
            FScreen.AlignmentTest();
        return true;
    }
    if (Sequence.IntermediateCount != 0)
        return true;
    switch (Sequence.Final) {
    case '7': FScreen.SaveCursor(); break;
    case '8': FScreen.RestoreCursor(); break;
    case 'D': FScreen.Index(); break;
    case 'E': FScreen.NextLine(); break;
    case 'H': FScreen.SetTabStop(); break;
    case 'M': FScreen.ReverseIndex(); break;
    case 'c': FScreen.Reset(); break;
    default: break;
    }
    return true;
}

bool TScreenPerformer::OscDispatch(std::string_view)
{
    return true;
}

}  // namespace cps
