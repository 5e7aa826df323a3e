// End-to-end throughput of the component: a child's output through
// TConsoleProcess to an OnRead handler, against a plain 1024-byte read loop
// of the same child's output in the same run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <string>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"

using namespace cps;

using testsupport::ChildCommandLine;

namespace {

constexpr std::int64_t LineLength = 80;
constexpr auto Deadline = std::chrono::minutes(5);

String CountArg(std::int64_t N) { return Utf8ToString(std::to_string(N)); }

struct TCounts {
    std::int64_t Lines = 0;
    std::int64_t Bytes = 0;
    bool Ended = false;
};

long PeakResidentKiB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

// Runs the child through the component and counts finished lines and their bytes.
TCounts RunThroughComponent(std::initializer_list<String> Args)
{
    TCounts Counts;
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetCommandLine(ChildCommandLine(std::vector<String>(Args)));
    // Only the length of the line delivered last is kept: the handler costs
    // the same whatever the length of a line, so the figures are the
    // component's.
    std::size_t PendingSize = 0;
    Process.SetOnRead([&](TObject*, const String& S, bool StartsOnNewLine) {
        // A new line finishes the one before it.
        if (StartsOnNewLine && PendingSize > 0) {
            ++Counts.Lines;
            Counts.Bytes += static_cast<std::int64_t>(PendingSize) + 1;
        }
        PendingSize = S.size();
    });
    Process.OnTerminate = [&](TObject*, Cardinal) { Counts.Ended = true; };
    Process.Run();
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    while (!Counts.Ended && Application->HandleMessage(Until)) {
    }
    Counts.Bytes += static_cast<std::int64_t>(PendingSize);
    return Counts;
}

// Runs the child with its output on a pipe read by a plain loop.
std::int64_t RunThroughPlainLoop(std::initializer_list<String> Args)
{
    THandle ReadEnd = 0;
    THandle WriteEnd = 0;
    if (!os::CreatePipe(ReadEnd, WriteEnd, true))
        return -1;
    os::STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = os::kStartfUseStdHandles;
    Startup.hStdOutput = os::HandleToField(WriteEnd);
    Startup.hStdError = os::HandleToField(WriteEnd);
    os::PROCESS_INFORMATION Info{};
    String CommandLine = ChildCommandLine(std::vector<String>(Args));
    if (!os::StartProcess(nullptr, CommandLine.data(), true, os::kNormalPriorityClass, nullptr, nullptr, Startup, Info))
        return -1;
    CloseAndClear(WriteEnd);
    char Buffer[1024];
    std::int64_t Total = 0;
    Cardinal Read = 0;
    while (os::ReadFile(ReadEnd, Buffer, sizeof Buffer, Read))
        Total += Read;
    CloseAndClear(ReadEnd);
    CloseAndClear(Info.hProcess);
    CloseAndClear(Info.hThread);
    return Total;
}

void BM_ComponentLines(benchmark::State& State)
{
    const std::int64_t Bytes = State.range(0) << 20;
    const std::int64_t Lines = Bytes / LineLength;
    for (auto _ : State) {
        const TCounts Counts = RunThroughComponent({u"lines", CountArg(Lines), CountArg(LineLength)});
        if (!Counts.Ended || Counts.Lines != Lines || Counts.Bytes != Lines * LineLength)
            State.SkipWithError("output incomplete");
    }
    State.SetBytesProcessed(State.iterations() * Lines * LineLength);
    State.counters["peak_rss_kib"] = static_cast<double>(PeakResidentKiB());
}

void BM_PlainReadLoopLines(benchmark::State& State)
{
    const std::int64_t Bytes = State.range(0) << 20;
    const std::int64_t Lines = Bytes / LineLength;
    for (auto _ : State) {
        if (RunThroughPlainLoop({u"lines", CountArg(Lines), CountArg(LineLength)}) != Lines * LineLength)
            State.SkipWithError("output incomplete");
    }
    State.SetBytesProcessed(State.iterations() * Lines * LineLength);
}

// One line without a break until its end: the cost per chunk must not grow
// with the length of the line.
void BM_ComponentLongLine(benchmark::State& State)
{
    const std::int64_t Bytes = State.range(0) << 20;
    for (auto _ : State) {
        const TCounts Counts = RunThroughComponent({u"out", u"stdout", CountArg(Bytes)});
        if (!Counts.Ended || Counts.Bytes != Bytes)
            State.SkipWithError("output incomplete");
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}

double ProcessCpuSeconds()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
           static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

// CPU time this program spends over three seconds of a redirected child that
// neither writes nor ends.
void BM_IdleRedirectedRun(benchmark::State& State)
{
    for (auto _ : State) {
        TConsoleProcess Process(nullptr);
        Process.SetConsoleOptions({coOwnerData, coRedirect});
        Process.SetCommandLine(ChildCommandLine({u"wait-stdin"}));
        Process.Run();
        const double Before = ProcessCpuSeconds();
        const auto Start = std::chrono::steady_clock::now();
        const auto Until = Start + std::chrono::seconds(3);
        while (Application->HandleMessage(Until)) {
        }
        const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        State.counters["cpu_ms_per_s"] = (ProcessCpuSeconds() - Before) * 1000.0 / Wall;
        Process.Terminate();
    }
}

}  // namespace

BENCHMARK(BM_PlainReadLoopLines)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComponentLines)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComponentLongLine)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleRedirectedRun)->Unit(benchmark::kMillisecond)->Iterations(1);
