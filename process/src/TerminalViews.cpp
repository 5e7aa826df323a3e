#include "TerminalViews.h"

#include <algorithm>
#include <string>

namespace cps {

namespace {

bool Has(const TTerminalSequence& Sequence, Cardinal Mode)
{
    for (int I = 0; I < Sequence.ParameterCount; ++I)
        if (Sequence.Parameters[I] == Mode)
            return true;
    return false;
}

bool Plain(const TTerminalSequence& Sequence)
{
    return Sequence.Private == 0 && Sequence.IntermediateCount == 0;
}

// What this terminal says it is: DA1 a VT220 with ANSI colours, DA2 a
// VT100-class terminal of no particular make (claiming xterm would make
// programs ask what it cannot answer).
constexpr std::string_view kPrimaryAttributes = "\033[?62;22c";
constexpr std::string_view kSecondaryAttributes = "\033[>0;10;0c";

}  // namespace

TTerminalViews::TTerminalViews(TTerminalLine& Line, TTerminalViewsHost& Host, TCharacterWidth Width, Cardinal Columns,
                               Cardinal Rows)
    : FLine(Line), FHost(Host), FScreen(Columns, Rows), FPerformer(FScreen, Width)
{
    FScreen.SetHistory(this);
}

void TTerminalViews::Reset()
{
    FOn = false;
    FMainScreen = false;
    FEndPending = false;
    FStopped = false;
    FKeys = {};
    FScreen.Reset();
    FPerformer.Reset();
}

void TTerminalViews::OutputComing()
{
    if (FOn && FMainScreen && !FEndPending && FHost.LeaderInFront())
        FEndPending = true;
}

bool TTerminalViews::TakeChanges(Cardinal& First, Cardinal& Count)
{
    Cardinal Ignored = 0;
    if (!FOn) {
        FScreen.TakeChanges(Ignored, Ignored);
        return false;
    }
    return FScreen.TakeChanges(First, Count);
}

bool TTerminalViews::Finish()
{
    return !FOn || End();
}

bool TTerminalViews::Start(bool MainScreen)
{
    // The modes, rendition and character sets the program set before stay.
    FScreen.Clear();
    FPerformer.Reset();
    FOn = true;
    FMainScreen = MainScreen;
    FEndPending = false;
    return FHost.ScreenStarted();
}

bool TTerminalViews::End()
{
    const bool Lines = FMainScreen;
    FOn = false;
    FMainScreen = false;
    FEndPending = false;
    const bool Going = !Lines || MainScreenToLines();
    return FHost.ScreenEnded() && Going;
}

bool TTerminalViews::MainScreenToLines()
{
    if (FScreen.Alternate())
        FScreen.SetAlternateScreen(false, 47);
    const TScreenCursor Cursor = FScreen.Cursor();
    Cardinal Last = Cursor.Row;
    for (Cardinal Row = FScreen.Rows(); Row-- > Last + 1;)
        if (!FScreen.RowText(Row).empty()) {
            Last = Row;
            break;
        }
    for (Cardinal Row = 0; Row < Last; ++Row)
        if (!ToLines(FScreen.RowText(Row)))
            return false;
    // The last row stays the line view's line being written.
    if (!FLine.LineEmpty() && !FLine.Execute('\n'))
        return false;
    const std::string Text = FScreen.RowText(Last);
    if (!Text.empty() && !FLine.Print(Text))
        return false;
    // The lines go on from the cursor when it is on the last of them, else
    // from a line of their own below them.
    if (Cursor.Row < Last)
        return FLine.Execute('\n');
    if (!FLine.Execute('\r'))
        return false;
    if (Cursor.Column > 0) {
        TTerminalSequence Forward;
        Forward.Parameters[0] = static_cast<std::uint16_t>(Cursor.Column);
        Forward.ParameterCount = 1;
        Forward.Final = 'C';
        return FLine.CsiDispatch(Forward);
    }
    return true;
}

bool TTerminalViews::ToLines(const std::string& Text)
{
    // What the line view held before stays a line of its own.
    if (!FLine.LineEmpty() && !FLine.Execute('\n'))
        return false;
    return (Text.empty() || FLine.Print(Text)) && FLine.Execute('\n');
}

void TTerminalViews::RowScrolledOff(const std::string& Text)
{
    if (FOn && FMainScreen && !FStopped && !ToLines(Text))
        FStopped = true;
}

bool TTerminalViews::AnswerQuery(const TTerminalSequence& Sequence)
{
    if (Sequence.IntermediateCount != 0)
        return false;
    if (Sequence.Final == 'c' && Sequence.Parameter(0, 0) == 0 && (Sequence.Private == 0 || Sequence.Private == '>')) {
        FHost.Answer(Sequence.Private == 0 ? kPrimaryAttributes : kSecondaryAttributes);
        return true;
    }
    if (Sequence.Final != 'n' || (Sequence.Private != 0 && Sequence.Private != '?'))
        return false;
    const Cardinal Query = Sequence.Parameter(0, 0);
    if (Query == 5 && Sequence.Private == 0) {
        FHost.Answer("\033[0n");
        return true;
    }
    if (Query != 6)
        return false;
    // The line view's cursor is on the last row.
    Cardinal Row = FScreen.Rows();
    Cardinal Column = std::min<Cardinal>(static_cast<Cardinal>(FLine.CursorColumn()), FScreen.Columns() - 1) + 1;
    if (FOn) {
        Row = FScreen.ReportedRow() + 1;
        Column = FScreen.Cursor().Column + 1;
    }
    std::string Report = Sequence.Private == '?' ? "\033[?" : "\033[";
    Report += std::to_string(Row) + ';' + std::to_string(Column) + 'R';
    FHost.Answer(Report);
    return true;
}

void TTerminalViews::KeyModes(const TTerminalSequence& Sequence, bool On)
{
    if (Has(Sequence, 1))
        FKeys.ApplicationCursorKeys = On;
    if (Has(Sequence, 2004))
        FKeys.BracketedPaste = On;
}

bool TTerminalViews::Print(std::string_view Text)
{
    if (!EndIfPending())
        return false;
    return FOn ? FPerformer.Print(Text) : FLine.Print(Text);
}

bool TTerminalViews::Execute(unsigned char Control)
{
    if (!EndIfPending())
        return false;
    // The bell is the line view's event in either view; the shift between
    // character sets is kept for the screen in either.
    if (Control == '\a')
        return FLine.Execute(Control);
    if (Control == 0x0E || Control == 0x0F)
        FPerformer.Execute(Control);
    return FOn ? FPerformer.Execute(Control) : FLine.Execute(Control);
}

bool TTerminalViews::CsiDispatch(const TTerminalSequence& Sequence)
{
    if (!EndIfPending())
        return false;
    if (AnswerQuery(Sequence))
        return true;
    const char Final = Sequence.Final;
    const bool Mode = Sequence.IntermediateCount == 0 && (Final == 'h' || Final == 'l');
    if (Mode && Sequence.Private == '?') {
        const bool On = Final == 'h';
        KeyModes(Sequence, On);
        const bool Alternate = Has(Sequence, 1049) || Has(Sequence, 1047) || Has(Sequence, 47);
        if (Alternate && On && !FOn && !Start(false))
            return false;
        // The screen keeps the modes also while it is off, so that it starts
        // with the ones set before (a cursor hidden first).
        FPerformer.CsiDispatch(Sequence);
        if (Alternate && !On && FOn && !FMainScreen && !FScreen.Alternate())
            return End();
        return true;
    }
    // Modes, rendition and a soft reset are kept for the screen in either view.
    const bool Shared = (Mode && Plain(Sequence)) || (Plain(Sequence) && Final == 'm') ||
                        (Sequence.IntermediateText() == "!" && Final == 'p');
    if (Shared)
        FPerformer.CsiDispatch(Sequence);
    if (!FOn) {
        const bool AddressesRows = Plain(Sequence) && (Final == 'H' || Final == 'f' || Final == 'd' || Final == 'r');
        if (AddressesRows && !FHost.LeaderInFront() && !Start(true))
            return false;
    }
    if (!FOn)
        return FLine.CsiDispatch(Sequence);
    if (!Shared)
        FPerformer.CsiDispatch(Sequence);
    // A clear of the main screen clears the lines too, as `clear` does.
    if (FMainScreen && !FScreen.Alternate() && Plain(Sequence) && Final == 'J' &&
        (Sequence.Parameter(0, 0) == 2 || Sequence.Parameter(0, 0) == 3)) {
        return FLine.CsiDispatch(Sequence);
    }
    return true;
}

bool TTerminalViews::EscDispatch(const TTerminalSequence& Sequence)
{
    if (!EndIfPending())
        return false;
    if (Sequence.IntermediateCount == 0 && (Sequence.Final == '=' || Sequence.Final == '>')) {
        FKeys.ApplicationKeypad = Sequence.Final == '=';
        return true;
    }
    // Character sets are kept for the screen in either view.
    if (Sequence.IntermediateCount == 1 && (Sequence.Intermediates[0] == '(' || Sequence.Intermediates[0] == ')')) {
        FPerformer.EscDispatch(Sequence);
        return true;
    }
    if (Sequence.IntermediateCount == 0 && Sequence.Final == 'c') {
        // A full reset: the modes go, the alternate screen ends, and the
        // screen is cleared with the lines.
        FKeys = {};
        FPerformer.EscDispatch(Sequence);
        if (FOn && !FMainScreen && !End())
            return false;
        return FLine.EscDispatch(Sequence);
    }
    return FOn ? FPerformer.EscDispatch(Sequence) : FLine.EscDispatch(Sequence);
}

bool TTerminalViews::OscDispatch(std::string_view Data)
{
    if (!EndIfPending())
        return false;
    // The title is the line view's event in either view.
    return FLine.OscDispatch(Data);
}

}  // namespace cps
