// The console window under a flood, on Windows: the real form in front of
// the system's cmd.exe runs `type` of a text file while this program turns
// the message loop itself and records the longest turn (how long the window
// could not react), the total time until the text area holds the whole file,
// and the peak memory. A key typed into the edit half-way must arrive while
// the flood still runs. (Google Benchmark is a host library; this program
// prints its figures itself.)
//   cps_window_flood [MEBIBYTES]      default 10
#include "WindowBench.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <platform/Text.h>

using namespace cps;
using TClock = std::chrono::steady_clock;

namespace {

double PeakMemoryMiB()
{
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof Counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters);
    return static_cast<double>(std::max(Counters.PeakWorkingSetSize, Counters.PeakPagefileUsage)) / (1024.0 * 1024.0);
}

int Fail(const char* What)
{
    std::fprintf(stderr, "cps_window_flood: %s\n", What);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const long Mebibytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    if (Mebibytes <= 0)
        return Fail("usage: cps_window_flood [MEBIBYTES]");
    const windowbench::TFloodFile File(Mebibytes, 100, "\r\n");
    const String LastLine = Utf8ToString(File.LastLine);
    std::string Error;
    Application->OnException = [&](TObject*, const std::exception& E) { Error = E.what(); };
    GuiApplication->Initialize();

    TForm1 Form(nullptr);
    Form.Show();
    TMemoLines& Lines = Form.Memo1->Lines();
    if (!windowbench::WaitForPrompt(Form, u">", std::chrono::seconds(30)) || !Error.empty())
        return Fail(Error.empty() ? "no prompt" : Error.c_str());
    const Integer Before = Lines.Count();
    const String Prompt = Lines[Before - 1];

    const HWND EditWindow = GetFocus();
    Form.Edit1->SetText(u"type " + File.Path.u16string());
    const String Command = Form.Edit1->Text();
    const auto Start = TClock::now();
    Form.Button1->Click();
    // cmd does not echo the command, the window shows it after the prompt;
    // the file's lines follow, then an empty line and the prompt.
    bool KeyPosted = false;
    bool KeyArrivedDuringFlood = false;
    double LongestTurn = 0;
    const bool Complete = windowbench::TurnUntil(
        [&] {
            if (!Error.empty())
                return true;
            const Integer Count = Lines.Count();
            if (!KeyPosted && Count > Before + File.Lines / 2) {
                PostMessageW(EditWindow, WM_CHAR, L'!', 1);
                KeyPosted = true;
            }
            const bool Done = Count >= Before + File.Lines && Lines[Count - 1] == Prompt &&
                              (Lines[Count - 2] == LastLine || Lines[Count - 3] == LastLine);
            if (KeyPosted && !Done && Form.Edit1->Text() != Command)
                KeyArrivedDuringFlood = true;
            return Done;
        },
        std::chrono::seconds(1200), &LongestTurn);
    const double Total = std::chrono::duration<double>(TClock::now() - Start).count();
    if (!Complete || !Error.empty())
        return Fail(Error.empty() ? "the text never became complete" : Error.c_str());
    const Integer Count = Lines.Count();
    const Integer Blank = Lines[Count - 2].empty() ? 1 : 0;
    if (Lines[Before - 1] != Prompt + Command || Count - Before - Blank - 1 != File.Lines)
        return Fail("the line count differs from the command's and the file's");
    std::printf("flood %ld MiB: %ld lines, longest loop turn %.0f ms, total %.2f s (%.1f MiB/s), peak memory %.0f MiB, "
                "key typed during the flood %s\n",
                Mebibytes, File.Lines, LongestTurn, Total, static_cast<double>(Mebibytes) / Total, PeakMemoryMiB(),
                KeyArrivedDuringFlood ? "arrived during it" : "did NOT arrive during it");
    return KeyArrivedDuringFlood ? 0 : 1;
}
