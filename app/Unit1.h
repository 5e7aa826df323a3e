// The console window: a black text area showing what the command interpreter
// prints, and a one-line edit whose text is sent to it on Enter. The edit
// keeps the commands sent in this window (Up and Down walk them), and its
// keys reach the program in front as at a console: Ctrl+C interrupts it,
// Ctrl+D on an empty line (Linux) or Ctrl+Z then Enter (Windows) ends its
// input.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <platform/gui/Forms.h>
#include <platform/gui/TerminalView.h>
#include <process/ConsoleProcess.h>

#include "BellLimit.h"

class TForm1 : public cps::TForm {
public:
    explicit TForm1(cps::TComponent* AOwner);
    // Ends the interpreter and everything it started.
    ~TForm1() override;

    cps::TConsoleProcess* ConsoleProcess1;
    cps::TButton* Button1;
    cps::TMemo* Memo1;
    cps::TEdit* Edit1;
    // Shows a full-screen program's screen in the text area's place.
    cps::TTerminalView* TerminalView1;

    void FormShow(cps::TObject* Sender);
    void FormResize(cps::TObject* Sender);
    void Button1Click(cps::TObject* Sender);
    void ConsoleProcess1Read(cps::TObject* Sender, const cps::String& S, bool StartsOnNewLine);
    void ConsoleProcess1Terminate(cps::TObject* Sender, cps::Cardinal ExitCode);
    // The program cleared its screen (terminal mode): as cls does.
    void ConsoleProcess1Clear(cps::TObject* Sender);
    void Edit1KeyDown(cps::TObject* Sender, cps::Word& Key, cps::TShiftState Shift);
    // A full-screen program took the terminal's screen (terminal mode): the
    // text area's place shows it, and every key goes to the program, until
    // it leaves the screen and the text area and the edit are back as they
    // were.
    void ConsoleProcess1ScreenStart(cps::TObject* Sender);
    void ConsoleProcess1ScreenChange(cps::TObject* Sender, cps::Cardinal FirstRow, cps::Cardinal RowCount);
    void ConsoleProcess1ScreenEnd(cps::TObject* Sender);
    void TerminalView1Key(cps::TObject* Sender, cps::Word Key, cps::TShiftState Shift, const cps::String& Text);
    void TerminalView1Paste(cps::TObject* Sender, const cps::String& Text);
    // The program on the terminal set the window's title (terminal mode): the
    // caption shows it, cleaned; an empty one gives the window's own back.
    void ConsoleProcess1Title(cps::TObject* Sender, const cps::String& Title);
    // The program rang the bell (terminal mode): the system's bell rings, at
    // most once per TBellLimit::kInterval.
    void ConsoleProcess1Bell(cps::TObject* Sender);
    // The bells rung for the programs so far (not those dropped in a flood).
    cps::Cardinal BellsRung() const { return FBellsRung; }

    // The window's own title, shown while no program has set one.
    static const cps::String SWindowTitle;
    // The short lines that say a command was not sent.
    static const cps::String SNotSentEnded;
    static const cps::String SNotSentQueueFull;
    // The line shown when the interpreter ends: this, then its exit code.
    static const cps::String SInterpreterEnded;
    // Shown when the program in front cannot be interrupted.
    static const cps::String SCannotInterrupt;
    // The most lines the text area keeps unless CONSOLEWINDOW_LINES says
    // otherwise (0 there: no bound).
    static const cps::Integer kDefaultMaxLines = 1000000;
    // Drawn in the edit for each character while the terminal does not echo.
    static const char16_t kHiddenChar = u'\u25CF';
    // What Ctrl+Z shows in the edit (Windows); Enter then ends the input.
    static const cps::String SEndOfInputMark;

private:
    // Rings the bell and shows why the command was not sent, on a line of
    // its own below the interpreter's output.
    void ReportNotSent();
    // Ctrl+C and end of input for the program in front.
    void Interrupt();
    void EndOfInput();
    // Ctrl with a letter: the edit's own keys stay its own; on a terminal
    // the others reach the program in front at once. True when taken.
    bool CtrlLetter(char Letter);
    // A key for the program in front, as its terminal would send it.
    void SendControlCharacter(char Letter);
    // Ctrl+W: the selection, or else the word before the caret.
    void DeleteWordBack();
    // Whether the user has selected text in the edit.
    bool UserSelection() const;
    // Whether the edit shows the last command sent, whole and selected, as
    // the window left it.
    bool HoldsLastCommand() const;
    // Selects the edit's whole text after a send.
    void SelectForNextCommand();
    // A line as Enter sends it to the interpreter.
    bool SendLine(const cps::AnsiString& Line);
    bool OnTerminal() const;
    // The edit hides what is typed while the terminal does not echo it.
    void FollowEcho();
    // The terminal's size: the text area's, in characters of its font.
    void FollowSize();
    // The screen view over the whole client area, its grid aligned with the
    // text area's text.
    void PlaceScreen();
    // A line of the window's own below the interpreter's output.
    void AddNotice(const cps::String& Text);
    // Shows the interpreter's line as it is now, with what the window put
    // into it (a command it sent, a clear).
    void ShowLine(const cps::String& Line);
    // The interpreter's line with the window's marks: its rows in the text area.
    std::vector<cps::String> RowsOf(const cps::String& Line) const;
    // Whether new output is to be followed: the user neither selects in the
    // text area nor has scrolled it up.
    bool FollowsEnd() const;
    void ScrollToEnd();
    // Up (Step -1) and Down (+1) through the commands sent.
    void Recall(int Step);
    void SetEditText(const cps::String& Text);
    void Remember(const cps::String& Command);

    // The screen's rows First to First + Count - 1 and its cursor, as the
    // component has them now.
    void ShowScreen(cps::Cardinal First, cps::Cardinal Count);
    // Bytes for the program on the screen; kept, in order, while the input
    // queue is full, and sent as soon as it has been written to the program.
    void SendToScreen(const std::string& Bytes);
    void FlushScreenInput();
    void ConsoleProcess1InputWritten(cps::TObject* Sender);
    std::string FScreenInput;
    TBellLimit FBellLimit;
    cps::Cardinal FBellsRung = 0;
    // The edit's selection (start, length) when the screen took its place.
    std::pair<cps::Integer, cps::Integer> FEditSelection;

    // Notices shown below the interpreter's last line: output that continues
    // that line goes to it, above them.
    cps::Integer FNoticeLines = 0;
    // The interpreter's line now (it may grow), and the rows of the text
    // area that show it, above the notices.
    cps::String FLine;
    cps::Integer FLineRows = 0;
    // What the window did at a place in the interpreter's line: sent a
    // command there, shown after it as a console shows what was typed (the
    // interpreter on pipes echoes nothing), or cleared the text area, which
    // leaves only what follows.
    struct TLineMark {
        cps::String Before;  // the line when it was done
        cps::String Command;
        bool Cleared;
    };
    std::vector<TLineMark> FMarks;

    // The commands sent, oldest first (never the hidden ones), and the one
    // shown while walking them: FHistory.size() is the line being typed,
    // kept in FDraft meanwhile.
    std::vector<cps::String> FHistory;
    std::size_t FHistoryIndex = 0;
    cps::String FDraft;
    // Ctrl+Z put its mark into the edit (Windows).
    bool FEndOfInputTyped = false;
    // The edit's whole text is selected by the window, not by the user: the
    // keys that act on a selection reach the program in front instead.
    bool FSelectedBySend = false;
    // A full-screen program left the screen: while it is still in front
    // (an editor's shell escape waiting for Enter), Enter on the edit's
    // unchanged text is a key for it, not the last command again.
    bool FAfterScreen = false;
};

extern TForm1* Form1;
