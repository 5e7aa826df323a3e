// How long the main thread's other messages wait while a child floods the
// component with output: a thread posts a message every 5 ms with its time
// of posting, the main thread notes how long each waited to be handled. The
// posts begin once Run() has returned: the start of the child is timed on
// its own (under Wine it holds the thread for tens of milliseconds). A plain
// program, so that it runs on every target (Windows under Wine too).
//
//   cps_loop_latency [--mib N] [--runs N] [--smoke]
//
// --mib sets the size of the flood (64 MiB of 80-byte lines), --runs the
// number of floods (3); --smoke floods 1 MiB once (the test run's check that
// the measurement works and loses no line). Prints the longest and the mean
// wait of each flood; the exit code is 1 when output was lost.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

constexpr std::int64_t kLineLength = 80;
constexpr auto kPingInterval = std::chrono::milliseconds(5);

// Microseconds since the program started: a time that fits in an LPARAM of
// 32 bits for half an hour.
const TClock::time_point kProgramStart = TClock::now();

std::int64_t Microseconds(TClock::time_point Time)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Time - kProgramStart).count();
}

struct TFlood {
    bool Complete = false;
    double Seconds = 0;
    double RunMs = 0;  // how long Run() held the thread
    double LongestMs = 0;
    double MeanMs = 0;
    std::int64_t Pings = 0;
};

TFlood Flood(std::int64_t MiB)
{
    const std::int64_t Lines = (MiB << 20) / kLineLength;
    TFlood Result;
    std::int64_t Longest = 0;
    std::int64_t Total = 0;
    const THandle Wnd = AllocateHWnd([&](TMessage& Message) {
        const std::int64_t Waited = Microseconds(TClock::now()) - Message.LParam;
        Longest = std::max(Longest, Waited);
        Total += Waited;
        ++Result.Pings;
    });
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetCommandLine(ChildCommandLine({u"lines", Utf8ToString(std::to_string(Lines)),
                                             Utf8ToString(std::to_string(kLineLength))}));
    std::int64_t Seen = 0;
    Process.SetOnRead([&](TObject*, const String&, bool StartsOnNewLine) { Seen += StartsOnNewLine; });
    bool Ended = false;
    Process.OnTerminate = [&](TObject*, Cardinal) { Ended = true; };
    const auto Start = TClock::now();
    Process.Run();
    Result.RunMs = std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
    // From here on: the start of the child (which on Windows under Wine holds
    // the thread for tens of milliseconds) is not the loop's wait.
    std::atomic<bool> Stop{false};
    std::thread Pinger([&] {
        while (!Stop.load()) {
            os::PostWindowMessage(Wnd, kUserMessage, 0, static_cast<std::intptr_t>(Microseconds(TClock::now())));
            std::this_thread::sleep_for(kPingInterval);
        }
    });
    const auto Until = Start + std::chrono::minutes(5);
    while (!Ended && Application->HandleMessage(Until)) {
    }
    Result.Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    Stop.store(true);
    Pinger.join();
    Application->ProcessMessages();
    DeallocateHWnd(Wnd);
    Result.Complete = Ended && Seen == Lines + 1;
    Result.LongestMs = static_cast<double>(Longest) / 1e3;
    Result.MeanMs = Result.Pings > 0 ? static_cast<double>(Total) / 1e3 / static_cast<double>(Result.Pings) : 0;
    return Result;
}

}  // namespace

int main(int argc, char** argv)
{
    std::int64_t MiB = 64;
    int Runs = 3;
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        const bool HasValue = I + 1 < argc;
        if (Arg == "--smoke") {
            MiB = 1;
            Runs = 1;
        } else if (Arg == "--mib" && HasValue) {
            MiB = std::max(1, std::atoi(argv[++I]));
        } else if (Arg == "--runs" && HasValue) {
            Runs = std::max(1, std::atoi(argv[++I]));
        } else {
            std::fprintf(stderr, "usage: %s [--mib N] [--runs N] [--smoke]\n", argv[0]);
            return 2;
        }
    }
    bool Complete = true;
    double Longest = 0;
    for (int Run = 1; Run <= Runs; ++Run) {
        const TFlood Result = Flood(MiB);
        std::printf("flood %d: %lld MiB in %.2f s (Run %.1f ms), %lld messages, longest wait %.1f ms, mean %.2f ms%s\n",
                    Run, static_cast<long long>(MiB), Result.Seconds, Result.RunMs,
                    static_cast<long long>(Result.Pings), Result.LongestMs, Result.MeanMs,
                    Result.Complete ? "" : ", OUTPUT INCOMPLETE");
        std::fflush(stdout);
        Complete = Complete && Result.Complete;
        Longest = std::max(Longest, Result.LongestMs);
    }
    std::printf("longest wait over %d floods: %.1f ms\n", Runs, Longest);
    return Complete ? 0 : 1;
}
