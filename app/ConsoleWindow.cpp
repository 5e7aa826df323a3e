// The program: the console window as the main window, until it is closed.
#include "Unit1.h"

using namespace cps;

int main()
{
    GuiApplication->Initialize();
    GuiApplication->MainFormOnTaskBar = true;
    GuiApplication->CreateForm(Form1);
    GuiApplication->Run();
    return 0;
}
