// The console window under a flood: the real form in front of /bin/sh runs
// a command that prints many lines while the benchmark turns the event loop
// itself and records the longest turn (how long the window could not react),
// the total time until the text area holds the output and the prompt again,
// the peak memory, and what each line kept costs beyond its UTF-16 text
// (the text area keeps its newest TForm1::kDefaultMaxLines lines).
//   cps_window_bench                                 all sizes
//   cps_window_bench --benchmark_filter=Flood/1/     the smoke size
//   Flood/MiB/BYTES   `cat` of numbered lines of BYTES bytes
//   Yes/MiB           `yes | head -c`: lines of one character
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <platform/Text.h>

#include "WindowBench.h"
#include "support/TestEnvironment.h"

using namespace cps;
using TClock = std::chrono::steady_clock;

namespace {

double PeakResidentMiB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_maxrss) / 1024.0;
}

double ResidentBytes()
{
    long Size = 0;
    long Resident = 0;
    std::ifstream("/proc/self/statm") >> Size >> Resident;
    return static_cast<double>(Resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Runs Command in a new window and waits for its output: lines that end
// with LastLine and the prompt again. Expected: the lines the output makes,
// if the text area keeps them all; Check: whether a kept line of the output
// is right (its index counted back from the last).
void RunFlood(benchmark::State& State, const String& Command, const String& LastLine, long Mebibytes, long Expected,
              const std::function<bool(long, const String&)>& Check)
{
    testsupport::TScopedVariable Shell(u"SHELL", String(u"/bin/sh"));
    Application->OnException = [&](TObject*, const std::exception& E) { State.SkipWithError(E.what()); };

    for (auto _ : State) {
        TForm1 Form(nullptr);
        Form.Show();
        TMemoLines& Lines = Form.Memo1->Lines();
        // The prompt of sh -i: the last line ends with a blank.
        if (!windowbench::WaitForPrompt(Form, u" ", std::chrono::seconds(20))) {
            State.SkipWithError("no prompt");
            break;
        }
        const Integer Before = Lines.Count();
        const String Prompt = Lines[Before - 1];
        // Memory an earlier window freed goes back to the system first, or
        // its reuse would hide what this one's lines cost.
        malloc_trim(0);
        const double ResidentBefore = ResidentBytes();
        Form.Edit1->SetText(Command);
        double LongestTurn = 0;
        const auto Start = TClock::now();
        Form.Button1->Click();
        const bool Complete = windowbench::TurnUntil(
            [&] {
                const Integer Count = Lines.Count();
                return Count > Before + 1 && Lines[Count - 1] == Prompt && Lines[Count - 2] == LastLine;
            },
            std::chrono::seconds(1200), &LongestTurn);
        const double Total = std::chrono::duration<double>(TClock::now() - Start).count();
        if (!Complete) {
            State.SkipWithError("the output never became complete");
            break;
        }
        const Integer Count = Lines.Count();
        if (Count > Form.Memo1->MaxLines() || (Expected >= 0 && Count != Before + Expected + 1)) {
            State.SkipWithError("the text area holds more or fewer lines than it is to keep");
            break;
        }
        // The output's lines kept: all but the prompt line, and the lines
        // before the command where they are still there.
        const long Kept = Expected >= 0 ? Expected : Count - 1;
        double TextBytes = 0;
        bool Right = true;
        for (long Back = 0; Back < Kept; ++Back) {
            const String Line = Lines[Count - 2 - static_cast<Integer>(Back)];
            TextBytes += 2.0 * static_cast<double>(Line.size());
            Right = Right && (Back % 997 != 0 || Check(Back, Line));
        }
        if (!Right) {
            State.SkipWithError("a line of the output is not what was printed");
            break;
        }
        State.counters["lines_kept"] = static_cast<double>(Kept);
        State.counters["bytes_per_line_beyond_text"] = (ResidentBytes() - ResidentBefore - TextBytes) / static_cast<double>(Kept);
        State.counters["longest_turn_ms"] = LongestTurn;
        State.counters["total_s"] = Total;
        State.counters["peak_rss_MiB"] = PeakResidentMiB();
        State.counters["MiB_per_s"] = static_cast<double>(Mebibytes) / Total;
    }
    Application->OnException = nullptr;
}

void Flood(benchmark::State& State)
{
    const windowbench::TFloodFile File(State.range(0), State.range(1), "\n");
    const long Kept = File.Lines + 1 <= TForm1::kDefaultMaxLines ? File.Lines : -1;
    RunFlood(State, u"cat " + Utf8ToString(File.Path.string()), Utf8ToString(File.LastLine), State.range(0), Kept,
             [&](long Back, const String& Line) {
                 return Line.starts_with(Utf8ToString(std::to_string(File.Lines - 1 - Back) + " x"));
             });
}

void Yes(benchmark::State& State)
{
    const long Bytes = State.range(0) * 1024 * 1024;
    const long Lines = Bytes / 2;
    const long Kept = Lines + 1 <= TForm1::kDefaultMaxLines ? Lines : -1;
    RunFlood(State, Utf8ToString("yes | head -c " + std::to_string(Bytes)), u"y", State.range(0), Kept,
             [](long, const String& Line) { return Line == u"y"; });
}

// Qt's offscreen platform: no display needed.
const bool Offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

}  // namespace

BENCHMARK(Flood)->Args({1, 80})->Args({100, 80})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Yes)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
