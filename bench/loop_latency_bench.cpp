// How long the main thread's other messages wait while a child floods the
// component with output: a thread posts a message every 5 ms with its time
// of posting, the main thread notes how long each waited to be handled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <platform/Application.h>
#include <platform/Messages.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"

using namespace cps;

using testsupport::ChildCommandLine;

namespace {

using TClock = std::chrono::steady_clock;

constexpr std::int64_t LineLength = 80;
constexpr auto PingInterval = std::chrono::milliseconds(5);

std::int64_t Nanoseconds(TClock::time_point Time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch()).count();
}

void BM_LoopWaitDuringFlood(benchmark::State& State)
{
    const std::int64_t Lines = (State.range(0) << 20) / LineLength;
    double LongestMs = 0;
    double TotalMs = 0;
    std::int64_t Pings = 0;
    for (auto _ : State) {
        std::int64_t Longest = 0;
        std::int64_t Total = 0;
        std::int64_t Handled = 0;
        const THandle Wnd = AllocateHWnd([&](TMessage& Message) {
            const std::int64_t Waited = Nanoseconds(TClock::now()) - Message.LParam;
            Longest = std::max(Longest, Waited);
            Total += Waited;
            ++Handled;
        });
        std::atomic<bool> Stop{false};
        std::thread Pinger([&] {
            while (!Stop.load()) {
                os::PostWindowMessage(Wnd, kUserMessage, 0, static_cast<std::intptr_t>(Nanoseconds(TClock::now())));
                std::this_thread::sleep_for(PingInterval);
            }
        });

        TConsoleProcess Process(nullptr);
        Process.SetConsoleOptions({coOwnerData, coRedirect});
        Process.SetCommandLine(ChildCommandLine({u"lines", Utf8ToString(std::to_string(Lines)),
                                                 Utf8ToString(std::to_string(LineLength))}));
        std::int64_t Seen = 0;
        Process.SetOnRead([&](TObject*, const String&, bool StartsOnNewLine) { Seen += StartsOnNewLine; });
        bool Ended = false;
        Process.OnTerminate = [&](TObject*, Cardinal) { Ended = true; };
        Process.Run();
        const auto Until = TClock::now() + std::chrono::minutes(5);
        while (!Ended && Application->HandleMessage(Until)) {
        }
        Stop.store(true);
        Pinger.join();
        Application->ProcessMessages();
        DeallocateHWnd(Wnd);
        if (!Ended || Seen != Lines + 1)
            State.SkipWithError("output incomplete");
        LongestMs = std::max(LongestMs, static_cast<double>(Longest) / 1e6);
        TotalMs += static_cast<double>(Total) / 1e6;
        Pings += Handled;
    }
    State.SetBytesProcessed(State.iterations() * Lines * LineLength);
    State.counters["longest_wait_ms"] = LongestMs;
    State.counters["mean_wait_ms"] = Pings > 0 ? TotalMs / static_cast<double>(Pings) : 0;
}

}  // namespace

BENCHMARK(BM_LoopWaitDuringFlood)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
