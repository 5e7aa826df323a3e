// The program: the console window as the main window, until it is closed
// (--help and --version print and end it before any window opens).
#include "ProgramArguments.h"
#include "Unit1.h"

using namespace cps;

int main(int argc, char** argv)
{
    if (const int ExitCode = HandleProgramArguments(argc, argv); ExitCode >= 0)
        return ExitCode;
    GuiApplication->Initialize();
    GuiApplication->MainFormOnTaskBar = true;
    GuiApplication->CreateForm(Form1);
    GuiApplication->Run();
    return 0;
}
