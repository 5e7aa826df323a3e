// The console window under a flood: the real form in front of /bin/sh runs
// `cat` of a text file while the benchmark turns the event loop itself and
// records the longest turn (how long the window could not react), the total
// time until the text area holds the whole file, and the peak memory.
//   cps_window_bench                                 1 MiB and 100 MiB
//   cps_window_bench --benchmark_filter=Flood/1$     the smoke size
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include <platform/Text.h>

#include "FloodFile.h"
#include "Unit1.h"
#include "support/TestEnvironment.h"

using namespace cps;
using TClock = std::chrono::steady_clock;

namespace {

long PeakResidentKiB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

void Flood(benchmark::State& State)
{
    const windowbench::TFloodFile File(State.range(0), "\n");
    const String LastLine = Utf8ToString(File.LastLine);
    testsupport::TScopedVariable Shell(u"SHELL", String(u"/bin/sh"));
    Application->OnException = [&](TObject*, const std::exception& E) { State.SkipWithError(E.what()); };

    for (auto _ : State) {
        TForm1 Form(nullptr);
        Form.Show();
        TMemoLines& Lines = Form.Memo1->Lines();
        const auto WaitFor = [&](auto Done, std::chrono::seconds Limit, double* LongestTurn) {
            const auto End = TClock::now() + Limit;
            while (!Done()) {
                const auto Start = TClock::now();
                if (Start > End)
                    return false;
                GuiApplication->HandleMessage(Start + std::chrono::milliseconds(5));
                const double Turn = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
                if (LongestTurn != nullptr)
                    *LongestTurn = std::max(*LongestTurn, Turn);
            }
            return true;
        };
        // The prompt of sh -i: the last line ends with a blank.
        if (!WaitFor([&] { return Lines.Count() > 0 && Lines[Lines.Count() - 1].ends_with(u" "); },
                     std::chrono::seconds(20), nullptr)) {
            State.SkipWithError("no prompt");
            break;
        }
        const Integer Before = Lines.Count();
        const String Prompt = Lines[Before - 1];
        const String Command = u"cat " + Utf8ToString(File.Path.string());
        Form.Edit1->SetText(Command);
        double LongestTurn = 0;
        const auto Start = TClock::now();
        Form.Button1->Click();
        // Complete: the prompt line with the command the terminal echoed,
        // the file's lines, its last line, then the prompt again.
        const Integer Expected = Before + File.Lines + 1;
        const bool Complete = WaitFor(
            [&] {
                const Integer Count = Lines.Count();
                return Count >= Expected && Lines[Count - 1] == Prompt && Lines[Count - 2] == LastLine;
            },
            std::chrono::seconds(600), &LongestTurn);
        const double Total = std::chrono::duration<double>(TClock::now() - Start).count();
        if (!Complete) {
            State.SkipWithError("the text never became complete");
            break;
        }
        if (Lines.Count() != Expected || Lines[Before - 1] != Prompt + Command) {
            State.SkipWithError("the text area's lines differ from the echoed command and the file's");
            break;
        }
        State.counters["longest_turn_ms"] = LongestTurn;
        State.counters["total_s"] = Total;
        State.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
        State.counters["MiB_per_s"] = static_cast<double>(State.range(0)) / Total;
    }
    Application->OnException = nullptr;
}

// Qt's offscreen platform: no display needed.
const bool Offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return true;
}();

}  // namespace

BENCHMARK(Flood)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
