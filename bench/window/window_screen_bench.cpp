// The console window while a full-screen program redraws as fast as it can:
// the real form in front of /bin/sh runs `cat` of a stream of whole-screen
// frames on the alternate screen (every row rewritten with colours in each
// frame, as top or a game would, at the terminal's size) while the benchmark
// turns the event loop itself and records the longest turn (how long the
// window could not react) and the frames per second it took them in.
//   cps_window_bench --benchmark_filter=ScreenRedraw
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include <platform/Text.h>

#include "WindowBench.h"
#include "support/TestEnvironment.h"

using namespace cps;
using TClock = std::chrono::steady_clock;

namespace {

// Frames of Columns x Rows: each row placed with CUP, a coloured number and
// text that changes every frame, the rest of the row erased.
struct TScreenFile : windowbench::TBenchFile {
    TScreenFile(long Frames, Cardinal Columns, Cardinal Rows)
        : TBenchFile("cps_screen_" + std::to_string(Frames) + ".txt")
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << "\x1b[?1049h\x1b[?25l";
        std::string Frame;
        for (long F = 0; F < Frames; ++F) {
            Frame.clear();
            for (Cardinal Row = 1; Row <= Rows; ++Row) {
                Frame += "\x1b[" + std::to_string(Row) + ";1H\x1b[1;3" + std::to_string(Row % 8) + "m" +
                         std::to_string(F) + "\x1b[0m ";
                const std::string Text = "frame " + std::to_string(F) + " row " + std::to_string(Row) + " ";
                std::string Fill;
                while (Fill.size() + Text.size() + 12 < Columns)
                    Fill += Text;
                Frame += Fill + "\x1b[K";
            }
            Bytes += static_cast<long>(Frame.size());
            Out.write(Frame.data(), static_cast<std::streamsize>(Frame.size()));
        }
        Out << "\x1b[?25h\x1b[?1049l";
    }

    long Bytes = 0;
};

void ScreenRedraw(benchmark::State& State)
{
    testsupport::TScopedVariable Shell(u"SHELL", String(u"/bin/sh"));
    Application->OnException = [&](TObject*, const std::exception& E) { State.SkipWithError(E.what()); };

    for (auto _ : State) {
        TForm1 Form(nullptr);
        Form.SetBounds(0, 0, 1700, 1000);
        Form.Show();
        TMemoLines& Lines = Form.Memo1->Lines();
        if (!windowbench::WaitForPrompt(Form, u" ", std::chrono::seconds(20))) {
            State.SkipWithError("no prompt");
            break;
        }
        const Cardinal Columns = Form.ConsoleProcess1->TerminalColumns();
        const Cardinal Rows = Form.ConsoleProcess1->TerminalRows();
        const TScreenFile File(State.range(0), Columns, Rows);
        const Integer Before = Lines.Count();
        const String Prompt = Lines[Before - 1];
        Form.Edit1->SetText(u"cat " + Utf8ToString(File.Path.string()));
        double LongestTurn = 0;
        // The screen's end, counted as the form handles it: between two
        // turns of the loop the screen may come and go unseen.
        int Ends = 0;
        Form.ConsoleProcess1->SetOnScreenEnd([&](TObject* Sender) {
            ++Ends;
            Form.ConsoleProcess1ScreenEnd(Sender);
        });
        const auto Start = TClock::now();
        Form.Button1->Click();
        // A limit inside the smoke test's time-out, so that a run that never
        // ends says so rather than being cut off.
        const bool Complete = windowbench::TurnUntil(
            [&] { return Ends > 0 && Lines.Count() > Before && Lines[Lines.Count() - 1] == Prompt; },
            std::chrono::seconds(60 + State.range(0) / 10), &LongestTurn);
        const double Total = std::chrono::duration<double>(TClock::now() - Start).count();
        if (!Complete) {
            State.SkipWithError("the screen never came and went");
            break;
        }
        State.counters["longest_turn_ms"] = LongestTurn;
        State.counters["frames_per_s"] = static_cast<double>(State.range(0)) / Total;
        State.counters["MiB_per_s"] = static_cast<double>(File.Bytes) / (1024.0 * 1024.0) / Total;
        State.counters["columns"] = Columns;
        State.counters["rows"] = Rows;
    }
    Application->OnException = nullptr;
}

}  // namespace

BENCHMARK(ScreenRedraw)->Arg(100)->Arg(5000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
