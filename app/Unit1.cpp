#include "Unit1.h"

#include <algorithm>

#include <platform/Interpreter.h>
#include <platform/Text.h>

using namespace cps;

TForm1* Form1 = nullptr;

const String TForm1::SNotSentEnded = u"command not sent: the interpreter has ended";
const String TForm1::SNotSentQueueFull = u"command not sent: input queue full";

TForm1::TForm1(TComponent* AOwner)
    : TForm(AOwner),
      ConsoleProcess1(new TConsoleProcess(this)),
      Button1(new TButton(this)),
      Memo1(new TMemo(this)),
      Edit1(new TEdit(this))
{
    Name = u"Form1";
    SetCaption(u"Form1");
    SetColor(clBtnFace);
    Font().SetName(u"Tahoma");
    Font().SetHeight(-11);
    SetBounds(437, 192, 726, 455);
    SetPosition(poMainFormCenter);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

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

    ConsoleProcess1->SetOnRead([this](TObject* Sender, const String& S, bool StartsOnNewLine) {
        ConsoleProcess1Read(Sender, S, StartsOnNewLine);
    });
}

void TForm1::FormShow(TObject*)
{
    Memo1->SetColor(clBlack);
    Memo1->Font().SetColor(clWhite);
    Memo1->Font().SetCharset(fcAnsi);
    Memo1->Font().SetName(u"Courier New");
    Memo1->Font().SetSize(12);
    Memo1->Clear();
    FNoticeLines = 0;
    Button1->SetDefault(true);
    SetActiveControl(Edit1);
    ConsoleProcess1->SetCommandLine(os::InterpreterCommandLine());
    ConsoleProcess1->SetCurrentDirectory(os::InterpreterDirectory());
    ConsoleProcess1->SetConsoleOptions(ConsoleProcess1->ConsoleOptions() + TConsoleOptions{coRedirect});
    ConsoleProcess1->StartupInfo().SetShowWindow(swHide);
    ConsoleProcess1->StartupInfo().SetDefaultWindowState(false);
    ConsoleProcess1->Run();
}

void TForm1::Button1Click(TObject*)
{
    // The interpreter's own line end: WriteLn's CR LF would reach a Linux
    // shell as part of the command.
    const AnsiString LineEnd = os::InterpreterLineEnd();
    const String T = Edit1->Text();
    bool Sent;
    if (LowerCaseAscii(Trim(T)) == u"cls") {
        Memo1->Clear();
        FNoticeLines = 0;
        Sent = ConsoleProcess1->Write(LineEnd);
    } else {
        Sent = ConsoleProcess1->Write(StringToAnsi(T) + LineEnd);
    }
    // The edit keeps its text either way: Enter sends it again.
    if (!Sent)
        ReportNotSent();
}

void TForm1::ConsoleProcess1Read(TObject*, const String& S, bool StartsOnNewLine)
{
    TMemoLines& Lines = Memo1->Lines();
    if (StartsOnNewLine) {
        Lines.Add(S);
        FNoticeLines = 0;
    } else {
        // The line delivered last; with no line at all, the first.
        Lines.Put(std::max(Lines.Count() - 1 - FNoticeLines, 0), S);
    }
    ScrollToEnd();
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
    Memo1->Lines().Add(Running ? SNotSentQueueFull : SNotSentEnded);
    ++FNoticeLines;
    ScrollToEnd();
}

void TForm1::ScrollToEnd()
{
    Memo1->SetSelStart(Memo1->GetTextLen() - 1);
}
