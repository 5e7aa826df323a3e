// The console window: a black text area showing what the command interpreter
// prints, and a one-line edit whose text is sent to it on Enter.
#pragma once

#include <platform/gui/Forms.h>
#include <process/ConsoleProcess.h>

class TForm1 : public cps::TForm {
public:
    explicit TForm1(cps::TComponent* AOwner);

    cps::TConsoleProcess* ConsoleProcess1;
    cps::TButton* Button1;
    cps::TMemo* Memo1;
    cps::TEdit* Edit1;

    void FormShow(cps::TObject* Sender);
    void Button1Click(cps::TObject* Sender);
    void ConsoleProcess1Read(cps::TObject* Sender, const cps::String& S, bool StartsOnNewLine);

    // The short lines that say a command was not sent.
    static const cps::String SNotSentEnded;
    static const cps::String SNotSentQueueFull;

private:
    // Rings the bell and shows why the command was not sent, on a line of
    // its own below the interpreter's output.
    void ReportNotSent();
    void ScrollToEnd();

    // Notices shown below the interpreter's last line: output that continues
    // that line goes to it, above them.
    cps::Integer FNoticeLines = 0;
};

extern TForm1* Form1;
