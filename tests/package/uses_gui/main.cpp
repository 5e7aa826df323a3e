// Builds against the installed window layer's headers and libraries; it opens
// no window, so it runs without a display.
#include <platform/gui/Forms.h>
#include <process/ConsoleProcess.h>

int main()
{
    return cps::Application != nullptr ? 0 : 1;
}
