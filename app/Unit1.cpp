#include "Unit1.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include <platform/Environment.h>
#include <platform/Interpreter.h>
#include <platform/Text.h>
#include <process/TerminalKeys.h>

#include "ScreenCells.h"
#include "ScreenKeys.h"
#include "WindowTitle.h"

using namespace cps;

TForm1* Form1 = nullptr;

const String TForm1::SWindowTitle = u"Form1";
const String TForm1::SNotSentEnded = u"command not sent: the interpreter has ended";
const String TForm1::SNotSentQueueFull = u"command not sent: input queue full";
const String TForm1::SInterpreterEnded = u"the interpreter has ended with exit code ";
const String TForm1::SEndOfInputMark = u"^Z";
const String TForm1::SCannotInterrupt = u"cannot interrupt the program now";

namespace {

// The bound on the text area's lines: CONSOLEWINDOW_LINES if it is a number.
Integer MaxLinesSetting()
{
    const std::string Value = StringToUtf8(os::GetEnvironmentVar(u"CONSOLEWINDOW_LINES"));
    if (Value.empty() || Value.find_first_not_of("0123456789") != std::string::npos || Value.size() > 9)
        return TForm1::kDefaultMaxLines;
    return static_cast<Integer>(std::stol(Value));
}

// What a console's input holds for Ctrl+Z: the character that ends a
// program's input when it reads a line that holds it.
const AnsiString kEndOfFileCharacter = "\x1A";

// The terminal the window is to the programs on it: an xterm's keys and
// screen; line programs' colours and cursor moves are dropped from the lines.
const String kTerminalType = u"xterm-256color";

// The environment the interpreter gets on a terminal: this program's, with a
// pager that does not page (the window shows lines; nobody could page on)
// unless one is chosen, and without the TERM of the terminal this program
// may have been started from, so that the component's own applies.
void SetTerminalEnvironment(TStrings& Environment)
{
    Environment.Clear();
    bool HasPager = false;
    for (const String& Entry : os::EnvironmentEntries()) {
        if (Entry.starts_with(u"TERM="))
            continue;
        HasPager = HasPager || Entry.starts_with(u"PAGER=");
        Environment.Add(Entry);
    }
    if (!HasPager)
        Environment.Add(u"PAGER=cat");
}

}  // namespace

TForm1::TForm1(TComponent* AOwner)
    : TForm(AOwner),
      ConsoleProcess1(new TConsoleProcess(this)),
      Button1(new TButton(this)),
      Memo1(new TMemo(this)),
      Edit1(new TEdit(this)),
      TerminalView1(new TTerminalView(this))
{
    Name = u"Form1";
    SetCaption(SWindowTitle);
    SetColor(clBtnFace);
    Font().SetName(u"Tahoma");
    Font().SetHeight(-11);
    SetBounds(437, 192, 726, 455);
    SetPosition(poMainFormCenter);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };

    Button1->Name = u"Button1";
    Button1->SetParent(this);
    Button1->SetBounds(5, 4, 75, 25);
    Button1->SetCaption(u"Button1");
    Button1->SetTabOrder(0);
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };

    Memo1->Name = u"Memo1";
    Memo1->SetParent(this);
    Memo1->SetBounds(0, 33, 726, 422);
    Memo1->SetAlign(alBottom);
    Memo1->SetAnchors({akLeft, akTop, akRight, akBottom});
    Memo1->SetScrollBars(ssBoth);
    Memo1->SetWordWrap(false);
    Memo1->SetTabOrder(1);
    Memo1->Lines().Add(u"Memo1");
    Memo1->SetColor(clBlack);
    Memo1->Font().SetName(u"\u30E1\u30A4\u30EA\u30AA");
    Memo1->Font().SetHeight(-12);
    Memo1->Font().SetCharset(fcShiftJis);
    Memo1->Font().SetPitch(fpFixed);

    Edit1->Name = u"Edit1";
    Edit1->SetParent(this);
    Edit1->SetBounds(83, 7, 637, 23);
    Edit1->SetAnchors({akLeft, akTop, akRight});
    Edit1->Font().SetName(u"Courier New");
    Edit1->Font().SetHeight(-12);
    Edit1->Font().SetCharset(fcAnsi);
    Edit1->SetTabOrder(2);
    Edit1->SetText(u"Edit1");
    Edit1->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { Edit1KeyDown(Sender, Key, Shift); };

    TerminalView1->Name = u"TerminalView1";
    TerminalView1->SetVisible(false);
    TerminalView1->SetParent(this);
    TerminalView1->SetTabOrder(3);
    TerminalView1->OnKey = [this](TObject* Sender, Word Key, TShiftState Shift, const String& Text) {
        TerminalView1Key(Sender, Key, Shift, Text);
    };
    TerminalView1->OnPaste = [this](TObject* Sender, const String& Text) { TerminalView1Paste(Sender, Text); };

    ConsoleProcess1->SetOnScreenStart([this](TObject* Sender) { ConsoleProcess1ScreenStart(Sender); });
    ConsoleProcess1->SetOnScreenChange([this](TObject* Sender, Cardinal FirstRow, Cardinal RowCount) {
        ConsoleProcess1ScreenChange(Sender, FirstRow, RowCount);
    });
    ConsoleProcess1->SetOnScreenEnd([this](TObject* Sender) { ConsoleProcess1ScreenEnd(Sender); });
    ConsoleProcess1->OnInputWritten = [this](TObject* Sender) { ConsoleProcess1InputWritten(Sender); };
    ConsoleProcess1->OnTerminate = [this](TObject* Sender, Cardinal ExitCode) {
        ConsoleProcess1Terminate(Sender, ExitCode);
    };
    ConsoleProcess1->SetOnTitle([this](TObject* Sender, const String& Title) { ConsoleProcess1Title(Sender, Title); });
    ConsoleProcess1->SetOnBell([this](TObject* Sender) { ConsoleProcess1Bell(Sender); });
    ConsoleProcess1->SetOnClear([this](TObject* Sender) { ConsoleProcess1Clear(Sender); });
    ConsoleProcess1->SetOnRead([this](TObject* Sender, const String& S, bool StartsOnNewLine) {
        ConsoleProcess1Read(Sender, S, StartsOnNewLine);
    });
}

TForm1::~TForm1()
{
    // Left running, the interpreter and what it started would outlive the
    // window with nobody to see them or end them.
    if (ConsoleProcess1->State() == psReady)
        return;
    try {
        ConsoleProcess1->TerminateTree();
    } catch (...) {
        // It ended meanwhile; there is nobody left to tell anyway.
    }
}

void TForm1::FormShow(TObject*)
{
    Memo1->SetColor(clBlack);
    Memo1->Font().SetColor(clWhite);
    Memo1->Font().SetCharset(fcAnsi);
    Memo1->Font().SetName(u"Courier New");
    Memo1->Font().SetSize(12);
    Memo1->Clear();
    Memo1->SetMaxLines(MaxLinesSetting());
    FNoticeLines = 0;
    FLineRows = 0;
    Button1->SetDefault(true);
    SetActiveControl(Edit1);
    SelectForNextCommand();
    ConsoleProcess1->SetCommandLine(os::InterpreterCommandLine());
    ConsoleProcess1->SetCurrentDirectory(os::InterpreterDirectory());
    TConsoleOptions Options = ConsoleProcess1->ConsoleOptions() + TConsoleOptions{coRedirect};
    if (os::InterpreterOnTerminal()) {
        Options.Include(coTerminal);
        SetTerminalEnvironment(ConsoleProcess1->Environment());
        // What full-screen programs take for a terminal with a screen of its
        // own (the alternate screen, cursor addressing, colours).
        ConsoleProcess1->SetTerminalType(kTerminalType);
    }
    ConsoleProcess1->SetConsoleOptions(Options);
    FollowSize();
    ConsoleProcess1->StartupInfo().SetShowWindow(swHide);
    ConsoleProcess1->StartupInfo().SetDefaultWindowState(false);
    // A title the last interpreter's programs set is none of the new one's.
    SetCaption(SWindowTitle);
    ConsoleProcess1->Run();
}

void TForm1::FormResize(TObject*)
{
    PlaceScreen();
    FollowSize();
}

void TForm1::PlaceScreen()
{
    // A full-screen program gets the whole window, none of it left in the
    // form's grey; its grid starts where the text area's text does, so that
    // nothing moves sideways when it comes or goes. The terminal keeps the
    // text area's size: a program would be told of a resize as it starts
    // and again as it leaves, which some take badly (nano stops drawing).
    TerminalView1->SetBounds(0, 0, Width(), Height());
    const TPoint Text = Memo1->TextOrigin();
    TerminalView1->SetPadding({Memo1->Left() + Text.X, Text.Y});
}

void TForm1::FollowSize()
{
    if (!OnTerminal())
        return;
    const TTextCells Cells = Memo1->VisibleCells();
    if (static_cast<Cardinal>(Cells.Columns) != ConsoleProcess1->TerminalColumns() ||
        static_cast<Cardinal>(Cells.Rows) != ConsoleProcess1->TerminalRows())
        ConsoleProcess1->SetTerminalSize(static_cast<Cardinal>(Cells.Columns), static_cast<Cardinal>(Cells.Rows));
}

bool TForm1::OnTerminal() const
{
    return ConsoleProcess1->ConsoleOptions().Contains(coTerminal);
}

bool TForm1::SendLine(const AnsiString& Line)
{
    // A terminal takes the line end a key press gives; a Linux shell on
    // pipes would take WriteLn's CR LF for part of the command.
    if (OnTerminal())
        return ConsoleProcess1->WriteLn(Line);
    return ConsoleProcess1->Write(Line + os::InterpreterLineEnd());
}

void TForm1::FollowEcho()
{
    const bool Hide = ConsoleProcess1->Echo() == teOff;
    if (Hide == (Edit1->PasswordChar() != 0))
        return;
    // The edit's text belongs to the other side of the change: a command
    // sent before is no part of a secret, and a secret half typed is not
    // to be shown.
    SetEditText(String());
    Edit1->SetPasswordChar(Hide ? kHiddenChar : 0);
}

void TForm1::Button1Click(TObject*)
{
    FollowEcho();
    if (std::exchange(FAfterScreen, false) && HoldsLastCommand() && OnTerminal() && !ConsoleProcess1->LeaderInFront()) {
        // The program that had the screen waits for Enter: it gets Enter
        // alone, and the edit keeps the command for the interpreter.
        FAfterScreen = true;
        if (!ConsoleProcess1->WriteLn(AnsiString()))
            ReportNotSent();
        return;
    }
    const String T = Edit1->Text();
    const bool Hidden = Edit1->PasswordChar() != 0;
    const auto Mark = FEndOfInputTyped ? T.find(SEndOfInputMark) : String::npos;
    const String Command = LowerCaseAscii(Trim(T));
    bool Sent;
    bool Cleared = false;
    if (Mark != String::npos) {
        // As a console hands the line over: what was typed before Ctrl+Z,
        // then the character that ends the input.
        Sent = SendLine(StringToAnsi(T.substr(0, Mark)) + kEndOfFileCharacter);
    } else if (!Hidden && (Command == u"cls" || (!Command.empty() && Trim(T) == os::InterpreterClearCommand()))) {
        // Cleared at once, as cls is; the shell then only prompts again.
        ConsoleProcess1Clear(this);
        Cleared = true;
        Sent = SendLine(AnsiString());
    } else {
        Sent = SendLine(StringToAnsi(T));
    }
    if (Sent && (Cleared || (!OnTerminal() && !Hidden))) {
        // On a terminal its echo shows what was sent.
        FMarks.push_back({FLine, Cleared ? String() : T, Cleared});
        if (!Cleared)
            ShowLine(FLine);
    }
    if (Hidden) {
        // A secret is kept nowhere, not even in the edit.
        SetEditText(String());
    } else {
        if (Mark == String::npos)
            Remember(T);
        SelectForNextCommand();
    }
    FHistoryIndex = FHistory.size();
    FDraft.clear();
    // A click on the button leaves the keys to the edit.
    if (!Edit1->Focused() && Edit1->CanFocus())
        Edit1->SetFocus();
    if (!Sent)
        ReportNotSent();
}

void TForm1::Edit1KeyDown(TObject*, Word& Key, TShiftState Shift)
{
    // Before the key types anything: a password prompt may have come
    // without output.
    FollowEcho();
    const bool Plain = Shift.Empty();
    const bool Ctrl = Shift == TShiftState{ssCtrl};
    const bool SelectedBySend = FSelectedBySend;
    // Any other key may change the text or the selection: from now on the
    // selection, if any, is the user's.
    FSelectedBySend = false;
    if (Plain && (Key == vkUp || Key == vkDown)) {
        Recall(Key == vkUp ? -1 : 1);
    } else if (Plain && Key == vkEscape) {
        SetEditText(String());
        FHistoryIndex = FHistory.size();
        FDraft.clear();
    } else if (Ctrl && Key >= 'A' && Key <= 'Z') {
        FSelectedBySend = SelectedBySend;
        const bool Taken = CtrlLetter(static_cast<char>(Key));
        // A key that went to the program leaves the edit as it was.
        const bool EditsTheEdit = std::u16string_view(u"AUWZ").find(static_cast<char16_t>(Key)) != String::npos;
        FSelectedBySend = SelectedBySend && Taken && !EditsTheEdit;
        if (!Taken)
            return;
    } else {
        return;
    }
    Key = 0;
}

bool TForm1::CtrlLetter(char Letter)
{
    switch (Letter) {
    case 'A':
        Edit1->SelectAll();
        return true;
    case 'C':
        // With a selection Ctrl+C copies, as everywhere; a hidden text is
        // never copied.
        if (UserSelection() && Edit1->PasswordChar() == 0)
            return false;
        if (Memo1->SelLength() > 0)
            Memo1->CopyToClipboard();
        else
            Interrupt();
        return true;
    case 'X':
        if (UserSelection())
            return false;
        break;
    case 'D':
        if (os::InterpreterEndOfInputKey() != os::ekCtrlD)
            break;
        // Text the user typed is the edit's own; the line sent last, kept
        // selected to be sent again, is not.
        if (!Edit1->Text().empty() && !(FSelectedBySend && HoldsLastCommand()))
            return false;
        EndOfInput();
        return true;
    case 'Z':
        if (os::InterpreterEndOfInputKey() == os::ekCtrlZ) {
            // Shown as a console shows it; Enter sends the line.
            const String Text = Edit1->Text();
            const auto Start = static_cast<std::size_t>(Edit1->SelStart());
            const auto Length = static_cast<std::size_t>(Edit1->SelLength());
            Edit1->SetText(Text.substr(0, Start) + SEndOfInputMark + Text.substr(Start + Length));
            Edit1->SetSelStart(static_cast<Integer>(Start + SEndOfInputMark.size()));
            FEndOfInputTyped = true;
            return true;
        }
        return false;  // undo
    case 'V':
    case 'Y':
        return false;  // paste, redo
    case 'U':
        // As a terminal's line editing: the line goes.
        SetEditText(String());
        FHistoryIndex = FHistory.size();
        FDraft.clear();
        return true;
    case 'W':
        DeleteWordBack();
        return true;
    default:
        break;
    }
    // On pipes there is no terminal to give the key a meaning: it does nothing.
    if (OnTerminal())
        SendControlCharacter(Letter);
    return true;
}

bool TForm1::HoldsLastCommand() const
{
    const String Text = Edit1->Text();
    return !FHistory.empty() && Text == FHistory.back() && Edit1->SelStart() == 0 &&
           Edit1->SelLength() == static_cast<Integer>(Text.size());
}

bool TForm1::UserSelection() const
{
    const Integer Length = Edit1->SelLength();
    // The mouse may have selected since, without a key.
    const bool Whole = Edit1->SelStart() == 0 && Length == static_cast<Integer>(Edit1->Text().size());
    return Length > 0 && !(FSelectedBySend && Whole);
}

void TForm1::SelectForNextCommand()
{
    // The edit keeps its text, so that Enter sends it again, selected, so
    // that typing replaces it.
    Edit1->SelectAll();
    FSelectedBySend = true;
}

void TForm1::SendControlCharacter(char Letter)
{
    if (!ConsoleProcess1->Write(AnsiString(1, static_cast<char>(Letter & 0x1F))))
        ReportNotSent();
}

void TForm1::DeleteWordBack()
{
    const String Text = Edit1->Text();
    const auto Caret = static_cast<std::size_t>(Edit1->SelStart());
    auto Start = Caret;
    auto End = Caret + static_cast<std::size_t>(Edit1->SelLength());
    if (End == Caret) {
        // The blanks before the caret, then the word before them.
        while (Start > 0 && Text[Start - 1] == u' ')
            --Start;
        while (Start > 0 && Text[Start - 1] != u' ')
            --Start;
    }
    Edit1->SetText(Text.substr(0, Start) + Text.substr(End));
    Edit1->SetSelStart(static_cast<Integer>(Start));
}

void TForm1::Recall(int Step)
{
    const std::size_t Newest = FHistory.size();
    if (FHistoryIndex == Newest) {
        if (Step > 0 || FHistory.empty())
            return;
        FDraft = Edit1->Text();
        // The edit keeps what was sent last: the walk starts before it.
        if (FDraft == FHistory.back() && FHistory.size() > 1)
            --FHistoryIndex;
    }
    if (Step < 0 && FHistoryIndex == 0)
        return;
    FHistoryIndex = Step < 0 ? FHistoryIndex - 1 : FHistoryIndex + 1;
    SetEditText(FHistoryIndex == Newest ? FDraft : FHistory[FHistoryIndex]);
}

void TForm1::Remember(const String& Command)
{
    if (Trim(Command).empty() || (!FHistory.empty() && FHistory.back() == Command))
        return;
    FHistory.push_back(Command);
}

void TForm1::SetEditText(const String& Text)
{
    Edit1->SetText(Text);
    Edit1->SetSelStart(static_cast<Integer>(Text.size()));
    FEndOfInputTyped = false;
}

void TForm1::ConsoleProcess1Read(TObject*, const String& S, bool StartsOnNewLine)
{
    const bool Follow = FollowsEnd();
    if (StartsOnNewLine) {
        Memo1->Lines().Add(S);
        FLine = S;
        FLineRows = 1;
        FNoticeLines = 0;
        FMarks.clear();
    } else {
        ShowLine(S);
    }
    if (Follow)
        ScrollToEnd();
    FollowEcho();
}

void TForm1::ShowLine(const String& Line)
{
    FLine = Line;
    TMemoLines& Lines = Memo1->Lines();
    // Rows the user deleted in the text area are not looked for.
    const Integer First = std::max<Integer>(Lines.Count() - FNoticeLines - FLineRows, 0);
    const Integer Shown = std::min(FLineRows, Lines.Count() - First);
    if (FMarks.empty() && Shown == 1) {
        Lines.Put(First, Line);
        return;
    }
    const std::vector<String> Rows = FMarks.empty() ? std::vector<String>{Line} : RowsOf(Line);
    const auto Count = static_cast<Integer>(Rows.size());
    for (Integer I = 0; I < Count; ++I) {
        if (I < Shown)
            Lines.Put(First + I, Rows[static_cast<std::size_t>(I)]);
        else if (First + I == 0 && Lines.Count() == 0)
            Lines.Put(0, Rows[0]);  // an empty text area: its first line
        else
            Lines.Insert(First + I, Rows[static_cast<std::size_t>(I)]);
    }
    for (Integer I = Shown; I > Count; --I)
        Lines.Delete(First + Count);
    FLineRows = Count;
}

std::vector<String> TForm1::RowsOf(const String& Line) const
{
    std::vector<String> Rows;
    String Row;
    std::size_t At = 0;
    bool Cleared = false;
    for (const TLineMark& Mark : FMarks) {
        // A line rewritten since (a carriage return) shows as it is now.
        if (Mark.Before.size() < At || !Line.starts_with(Mark.Before))
            break;
        Row.append(Line, At, Mark.Before.size() - At);
        At = Mark.Before.size();
        if (Mark.Cleared) {
            Rows.clear();
            Row.clear();
            Cleared = true;
            continue;
        }
        Row += Mark.Command;
        Rows.push_back(std::move(Row));
        Row.clear();
        // An interpreter that echoes what it reads: its echo is the command
        // shown, also while only part of it has come.
        const std::u16string_view Rest = std::u16string_view(Line).substr(At);
        if (!Mark.Command.empty() && Rest.starts_with(Mark.Command))
            At += Mark.Command.size();
        else if (!Rest.empty() && std::u16string_view(Mark.Command).starts_with(Rest))
            At = Line.size();
    }
    Row.append(Line, At);
    // What follows the command goes to a row of its own, once there is some.
    if (!Row.empty() || (Rows.empty() && !Cleared))
        Rows.push_back(std::move(Row));
    return Rows;
}

void TForm1::ReportNotSent()
{
    // The component queues nothing once its interpreter is gone; while it
    // still runs, only a full input queue refuses a command.
    Cardinal ExitCode = 0;
    const auto& Process = ConsoleProcess1->ProcessInfo();
    const bool Running = ConsoleProcess1->State() != psReady && Process.hProcess != 0 &&
                         os::GetExitCodeProcess(Process.hProcess, ExitCode) && ExitCode == os::kStillActive;
    Beep();
    AddNotice(Running ? SNotSentQueueFull : SNotSentEnded);
}

void TForm1::Interrupt()
{
    if (!ConsoleProcess1->Interrupt())
        AddNotice(SCannotInterrupt);
}

void TForm1::EndOfInput()
{
    if (!ConsoleProcess1->EndOfInput())
        ReportNotSent();
}

void TForm1::ConsoleProcess1Clear(TObject*)
{
    Memo1->Clear();
    FNoticeLines = 0;
    FLineRows = 0;
    FMarks.clear();
}

void TForm1::ConsoleProcess1ScreenStart(TObject*)
{
    TerminalView1->Font().Assign(Memo1->Font());
    TerminalView1->SetColor(Memo1->Color());
    PlaceScreen();
    FScreenInput.clear();
    ShowScreen(0, ConsoleProcess1->Screen() != nullptr ? ConsoleProcess1->Screen()->Rows() : 0);
    // The edit and the text area keep their text and scroll position while
    // they are out of the way; the edit loses its selection with the focus.
    FEditSelection = {Edit1->SelStart(), Edit1->SelLength()};
    Memo1->SetVisible(false);
    Edit1->SetVisible(false);
    Button1->SetVisible(false);
    TerminalView1->SetVisible(true);
    SetActiveControl(TerminalView1);
}

void TForm1::ConsoleProcess1ScreenChange(TObject*, Cardinal FirstRow, Cardinal RowCount)
{
    ShowScreen(FirstRow, RowCount);
}

void TForm1::ConsoleProcess1ScreenEnd(TObject*)
{
    FScreenInput.clear();
    FAfterScreen = true;
    TerminalView1->SetVisible(false);
    Memo1->SetVisible(true);
    Edit1->SetVisible(true);
    Button1->SetVisible(true);
    SetActiveControl(Edit1);
    const auto Length = static_cast<Integer>(Edit1->Text().size());
    if (FEditSelection.second > 0 && FEditSelection.second == Length)
        Edit1->SelectAll();
    else
        Edit1->SetSelStart(FEditSelection.first);
}

void TForm1::ShowScreen(Cardinal First, Cardinal Count)
{
    const TScreenView* Screen = ConsoleProcess1->Screen();
    if (Screen == nullptr)
        return;
    const auto Columns = static_cast<Integer>(Screen->Columns());
    const auto Rows = static_cast<Integer>(Screen->Rows());
    if (TerminalView1->Columns() != Columns || TerminalView1->Rows() != Rows) {
        TerminalView1->SetGridSize(Columns, Rows);
        First = 0;
        Count = Screen->Rows();
    }
    const TColor Foreground = Memo1->Font().Color();
    const TColor Background = Memo1->Color();
    for (Cardinal Row = First; Row < First + Count && Row < Screen->Rows(); ++Row)
        TerminalView1->SetRow(static_cast<Integer>(Row), ViewRow(*Screen, Row, Foreground, Background));
    const TScreenCursor Cursor = Screen->Cursor();
    TerminalView1->SetCursor(static_cast<Integer>(Cursor.Column), static_cast<Integer>(Cursor.Row), Cursor.Visible);
}

void TForm1::TerminalView1Key(TObject*, Word Key, TShiftState Shift, const String& Text)
{
    SendToScreen(ScreenKeyBytes(Key, Shift, Text, ConsoleProcess1->InputModes()));
}

void TForm1::TerminalView1Paste(TObject*, const String& Text)
{
    SendToScreen(TerminalPasteBytes(StringToUtf8(Text), ConsoleProcess1->InputModes()));
}

void TForm1::SendToScreen(const std::string& Bytes)
{
    FScreenInput += Bytes;
    FlushScreenInput();
}

void TForm1::ConsoleProcess1InputWritten(TObject*)
{
    FlushScreenInput();
}

void TForm1::FlushScreenInput()
{
    // The input queue takes a write whole or not at all: a long paste goes
    // in pieces, and what does not fit now waits until the program has read
    // what the queue held (OnInputWritten), however little it shows.
    while (!FScreenInput.empty()) {
        const std::size_t Piece = std::min<std::size_t>(FScreenInput.size(), CPS_BUFFER_SIZE / 2);
        if (!ConsoleProcess1->Write(FScreenInput.substr(0, Piece)))
            return;
        FScreenInput.erase(0, Piece);
    }
}

void TForm1::ConsoleProcess1Title(TObject*, const String& Title)
{
    const String Clean = CleanWindowTitle(Title);
    const String& Caption = Clean.empty() ? SWindowTitle : Clean;
    if (Caption != this->Caption())
        SetCaption(Caption);
}

void TForm1::ConsoleProcess1Bell(TObject*)
{
    if (!FBellLimit.Admit(TBellLimit::TClock::now()))
        return;
    Beep();
    ++FBellsRung;
}

void TForm1::ConsoleProcess1Terminate(TObject*, Cardinal ExitCode)
{
    const std::string Code = std::to_string(ExitCode);
    AddNotice(SInterpreterEnded + String(Code.begin(), Code.end()));
    // The programs that set the title have gone with it.
    SetCaption(SWindowTitle);
}

void TForm1::AddNotice(const String& Text)
{
    const bool Follow = FollowsEnd();
    Memo1->Lines().Add(Text);
    ++FNoticeLines;
    if (Follow)
        ScrollToEnd();
}

bool TForm1::FollowsEnd() const
{
    return Memo1->SelLength() == 0 && Memo1->EndInView();
}

void TForm1::ScrollToEnd()
{
    Memo1->SetSelStart(Memo1->GetTextLen() - 1);
}
