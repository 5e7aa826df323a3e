// Terminal mode's screen against its line view on the same bytes: a top-like
// redraw stream (10 000 frames of a coloured 200 x 50 screen, each homed and
// written row by row with erase in line) read in the reader's 1024-byte
// pieces, once with the leader in front (the line view takes it) and once
// with a program in front (the screen takes it). Each reports its bytes per
// second; BM_ScreenToLineView reports both and their ratio (goal >= 0.5).

#include <chrono>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <process/ConsoleTypes.h>

#include <platform/CharacterWidth.h>

#include "LineAssembler.h"
#include "LinePublisher.h"
#include "TerminalLine.h"
#include "TerminalViews.h"
#include "support/ReaderOwner.h"

using namespace cps;

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 50;
constexpr int kFrames = 10000;
// Distinct frames, repeated to make the stream (the numbers change, as top's).
constexpr int kDistinctFrames = 16;

std::string Padded(std::string Text, std::size_t Width)
{
    Text.resize(Width, ' ');
    return Text;
}

// One frame as procps top writes it: home, a header with bold figures, an
// inverse title row, then process rows, each ended by erase in line.
std::string Frame(int Number)
{
    const std::string Plain = "\033(B\033[m\033[39;49m";
    std::string Out = "\033[H";
    Out += "top - 12:" + std::to_string(10 + Number % 50) + ":00 up 8 min,  0 user,  load average: 1.0" +
           std::to_string(Number % 10) + Plain + "\033[K\r\n";
    Out += "Tasks:" + Plain + "\033[1m 296 " + Plain + "total," + Plain + "\033[1m   " + std::to_string(Number % 9) +
           " " + Plain + "running" + Plain + "\033[K\r\n";
    Out += "%Cpu(s):" + Plain + "\033[1m 88." + std::to_string(Number % 10) + " " + Plain + "us," + Plain +
           "\033[K\r\n";
    Out += "\033[K\r\n\033[7m" + Padded("  PID USER      PR  NI    VIRT    RES    SHR S  %CPU  %MEM     TIME+ COMMAND", kColumns) +
           Plain + "\r\n";
    for (int Row = 5; Row < kRows; ++Row) {
        const std::string Line = std::to_string(1000 + Row * 7 + Number) + " root      20   0  298692 280268  74004 R  " +
                                 std::to_string((Row * 13 + Number) % 100) + ".3   1.1   0:02.19 process-" +
                                 std::to_string(Row);
        Out += (Row % 3 == 0 ? "\033[1m" : "") + Padded(Line, 120) + Plain + "\033[K";
        if (Row + 1 < kRows)
            Out += "\r\n";
    }
    return Out;
}

const std::string& Stream()
{
    static const std::string Bytes = [] {
        std::string Frames[kDistinctFrames];
        for (int I = 0; I < kDistinctFrames; ++I)
            Frames[I] = Frame(I);
        std::string All;
        for (int I = 0; I < kFrames; ++I)
            All += Frames[I % kDistinctFrames];
        return All;
    }();
    return Bytes;
}

class TBenchHost final : public TTerminalViewsHost {
public:
    explicit TBenchHost(bool AProgramInFront) : FProgramInFront(AProgramInFront) {}
    bool LeaderInFront() override { return !FProgramInFront; }
    void Answer(std::string_view) override {}
    bool ScreenStarted() override { return true; }
    bool ScreenEnded() override { return true; }

private:
    bool FProgramInFront;
};

// Seconds to read the stream as the reader does, its pieces copied out as
// from the read thread's buffer.
double ReadStream(bool ProgramInFront)
{
    testsupport::TTestReaderOwner Owner(true);
    TBaseReader Reader(Owner);
    TLinePublisher Publisher(Owner, Reader);
    TLineAssembler Assembler(Publisher);
    TTerminalLine Line(Assembler, Publisher);
    Line.SetColumns(kColumns);
    TBenchHost Host(ProgramInFront);
    TTerminalViews Views(Line, Host, CharacterWidth, kColumns, kRows);
    Line.SetPerformer(Views);
    const std::string& Bytes = Stream();
    char Piece[CPS_BUFFER_SIZE];
    const auto Start = std::chrono::steady_clock::now();
    for (std::size_t At = 0; At < Bytes.size(); At += sizeof Piece) {
        const std::size_t Size = std::min(sizeof Piece, Bytes.size() - At);
        std::copy_n(Bytes.data() + At, Size, Piece);
        std::size_t Position = 0;
        Line.Feed(Piece, Size, Position);
        // The end of a drain, every 64 pieces.
        if ((At / sizeof Piece) % 64 == 63) {
            Cardinal First = 0;
            Cardinal Count = 0;
            Views.TakeChanges(First, Count);
            if (Assembler.PublishOwed())
                Assembler.EmitLine();
        }
    }
    const std::chrono::duration<double> Seconds = std::chrono::steady_clock::now() - Start;
    benchmark::DoNotOptimize(Views.Screen());
    return Seconds.count();
}

void BM_LineView_TopFrames(benchmark::State& State)
{
    for (auto _ : State)
        State.SetIterationTime(ReadStream(false));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Stream().size()));
}

void BM_Screen_TopFrames(benchmark::State& State)
{
    for (auto _ : State)
        State.SetIterationTime(ReadStream(true));
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * Stream().size()));
}

// Both in turn in each iteration, so that the machine's load moves both.
void BM_ScreenToLineView(benchmark::State& State)
{
    double LineSeconds = 0;
    double ScreenSeconds = 0;
    for (auto _ : State) {
        LineSeconds += ReadStream(false);
        ScreenSeconds += ReadStream(true);
    }
    const double Megabytes = static_cast<double>(State.iterations()) * static_cast<double>(Stream().size()) / 1e6;
    State.counters["line_MBps"] = Megabytes / LineSeconds;
    State.counters["screen_MBps"] = Megabytes / ScreenSeconds;
    State.counters["screen_to_line"] = LineSeconds / ScreenSeconds;
}

}  // namespace

BENCHMARK(BM_LineView_TopFrames)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Screen_TopFrames)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ScreenToLineView)->Unit(benchmark::kMillisecond)->Iterations(3);
