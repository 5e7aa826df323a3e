// Interactive speed of the component beside plain system calls, in one run:
// how many children it starts per second and how fast a line written to an
// echoing child comes back as a line event, beside a plain loop with the
// component's thread roles (a reader thread handing the bytes to the writer),
// which shows what those roles cost by themselves. Each round runs every plain loop
// and the component in turn, so that a change in the machine's load moves
// both; ratios are taken within a round and the figures are medians over the
// rounds. System calls are counted in a traced run of their own (where the
// system offers a count), since tracing slows everything down. Last, how
// many runs of a flooding child a second can be abandoned at their first line
// (StopWaiting, or destroying the component), each until this process's
// thread count is back where it was.
//
//   cps_interactive [--rounds N] [--starts N] [--trips N] [--abandons N] [--smoke]
//
// The children: `true`, one that prints one 32-byte line (`echo`), `cat` and
// `yes` natively; the test child's exit, raw, echo and lines modes on Windows. The exit
// code is 1 when a start or a round trip failed, not when a goal is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Component.h"
#include "Figures.h"
#include "Plain.h"

using namespace interactive;
using benchfigures::Median;
using benchfigures::PrintGoals;

namespace {

using Clock = std::chrono::steady_clock;

struct TOptions {
    int Rounds = 5;
    int Starts = 200;
    int Trips = 2000;
    int CountedStarts = 20;
    int CountedTrips = 200;
    int Abandons = 200;
};

double Percentile(std::vector<double> Values, double Fraction)
{
    if (Values.empty())
        return -1;
    std::sort(Values.begin(), Values.end());
    const auto Index = static_cast<std::size_t>(Fraction * static_cast<double>(Values.size() - 1) + 0.5);
    return Values[std::min(Index, Values.size() - 1)];
}

double Seconds(Clock::time_point From, Clock::time_point To) { return std::chrono::duration<double>(To - From).count(); }

const char kLine[] = "0123456789abcdefghijklmnopqrstu\n";
const char* const kTripNames[] = {"plain blocking two-pipe loop", "thread roles: reader -> writer",
                                  "component (Write -> OnRead)"};
static_assert(sizeof kLine - 1 == kLineBytes);

// What one series of one round measured.
struct TSeries {
    double PerSecond = -1;         // operations per second
    std::vector<double> Each;      // seconds of each operation
    std::vector<double> RunEach;   // seconds in Run() (component starts)
    double Switches = -1;          // context switches per operation
    bool Failed = false;
};

// Times Count calls of Operation, which sets its argument to the seconds of
// Run() when it has one.
TSeries Measure(int Count, const std::function<bool(double&)>& Operation)
{
    TSeries Series;
    const std::int64_t SwitchesBefore = ContextSwitches();
    const auto Start = Clock::now();
    for (int I = 0; I < Count; ++I) {
        double RunSeconds = -1;
        const auto Before = Clock::now();
        if (!Operation(RunSeconds)) {
            Series.Failed = true;
            return Series;
        }
        Series.Each.push_back(Seconds(Before, Clock::now()));
        if (RunSeconds >= 0)
            Series.RunEach.push_back(RunSeconds);
    }
    Series.PerSecond = Count / Seconds(Start, Clock::now());
    const std::int64_t SwitchesAfter = ContextSwitches();
    if (SwitchesBefore >= 0)
        Series.Switches = static_cast<double>(SwitchesAfter - SwitchesBefore) / Count;
    return Series;
}

// The start cases: which child, redirected or not.
struct TStartCase {
    const char* Name;
    const char* Mode;  // for the traced runs: plain-MODE and component-MODE
    TChildKind Kind;
    bool Redirect;
};
constexpr TStartCase kStartCases[] = {
    {"child true, not redirected", "true", ckTrue, false},
    {"child true, redirected", "true-redirected", ckTrue, true},
    {"child printing one line, redirected", "line-redirected", ckOneLine, true},
};

std::function<bool(double&)> PlainStarter(const TStartCase& Case)
{
    return [Case](double&) { return PlainStart(Case.Kind, Case.Redirect); };
}

// What a traced run (--traced MODE COUNT) does between its marks.
int TracedMode(const std::string& Mode, int Count)
{
    for (const TStartCase& Case : kStartCases) {
        if (Mode == std::string("plain-") + Case.Mode) {
            PlainStart(Case.Kind, Case.Redirect);
            MarkCounting(true);
            for (int I = 0; I < Count; ++I)
                if (!PlainStart(Case.Kind, Case.Redirect))
                    return 1;
            MarkCounting(false);
            return 0;
        }
        if (Mode == std::string("component-") + Case.Mode) {
            TComponentStarts Starts(Case.Kind, Case.Redirect);
            double Run = 0;
            Starts.Start(Run);
            MarkCounting(true);
            for (int I = 0; I < Count; ++I)
                if (!Starts.Start(Run))
                    return 1;
            MarkCounting(false);
            return 0;
        }
    }
    if (Mode == "plain-trip" || Mode == "threaded-trip") {
        const auto Echo = Mode == "plain-trip" ? StartPlainEcho() : StartThreadedEcho();
        if (!Echo || !Echo->RoundTrip(kLine, kLineBytes))
            return 1;
        MarkCounting(true);
        for (int I = 0; I < Count; ++I)
            if (!Echo->RoundTrip(kLine, kLineBytes))
                return 1;
        MarkCounting(false);
        return 0;
    }
    if (Mode == "component-trip") {
        TComponentEcho Echo;
        if (!Echo.Started() || !Echo.RoundTrip(kLine, kLineBytes))
            return 1;
        MarkCounting(true);
        for (int I = 0; I < Count; ++I)
            if (!Echo.RoundTrip(kLine, kLineBytes))
                return 1;
        MarkCounting(false);
        return 0;
    }
    return 2;
}

std::string Format(const char* Pattern, double Value)
{
    if (Value < 0)
        return "n/a";
    char Text[64];
    std::snprintf(Text, sizeof Text, Pattern, Value);
    return Text;
}

bool ParseOptions(int argc, char** argv, TOptions& Options)
{
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        const bool HasValue = I + 1 < argc;
        if (Arg == "--smoke") {
            Options = TOptions{1, 5, 20, 3, 10, 5};
        } else if (Arg == "--rounds" && HasValue) {
            Options.Rounds = std::max(1, std::atoi(argv[++I]));
        } else if (Arg == "--starts" && HasValue) {
            Options.Starts = std::max(1, std::atoi(argv[++I]));
        } else if (Arg == "--trips" && HasValue) {
            Options.Trips = std::max(1, std::atoi(argv[++I]));
        } else if (Arg == "--abandons" && HasValue) {
            Options.Abandons = std::max(1, std::atoi(argv[++I]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--starts N] [--trips N] [--abandons N] [--smoke]\n",
                         argv[0]);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--traced") == 0)
        return TracedMode(argv[2], std::atoi(argv[3]));
    TOptions Options;
    if (!ParseOptions(argc, argv, Options))
        return 2;

    constexpr std::size_t kCases = std::size(kStartCases);
    // Per case and round: plain and component figures.
    std::vector<double> PlainRate[kCases], ComponentRate[kCases], RateRatio[kCases];
    std::vector<double> PlainP50[kCases], ComponentP50[kCases], RunP50[kCases];
    std::vector<double> PlainSwitches[kCases], ComponentSwitches[kCases];
    // Round trips: the plain loop, the loop with the component's thread roles
    // (its design limit), the component.
    constexpr int kTripKinds = 3;
    std::vector<double> TripP50[kTripKinds], TripP99[kTripKinds], TripSwitches[kTripKinds];
    std::vector<double> TripP99Ratio, LimitP99Ratio, ComponentToLimitP99Ratio;
    // Abandoned floods: by StopWaiting, by destroying the component.
    const char* const kAbandonNames[] = {"StopWaiting", "destroying the component"};
    std::vector<double> AbandonRate[2];
    bool Failed = false;

    for (int Round = 0; Round < Options.Rounds; ++Round) {
        for (std::size_t C = 0; C < kCases; ++C) {
            const TStartCase& Case = kStartCases[C];
            TComponentStarts Starts(Case.Kind, Case.Redirect);
            const TSeries Plain = Measure(Options.Starts, PlainStarter(Case));
            const TSeries Component =
                Measure(Options.Starts, [&](double& RunSeconds) { return Starts.Start(RunSeconds); });
            if (Plain.Failed || Component.Failed) {
                std::fprintf(stderr, "%s: %s failed\n", Case.Name, Plain.Failed ? "the plain start" : "the component");
                Failed = true;
                continue;
            }
            PlainRate[C].push_back(Plain.PerSecond);
            ComponentRate[C].push_back(Component.PerSecond);
            RateRatio[C].push_back(Component.PerSecond / Plain.PerSecond);
            PlainP50[C].push_back(Median(Plain.Each));
            ComponentP50[C].push_back(Median(Component.Each));
            RunP50[C].push_back(Median(Component.RunEach));
            PlainSwitches[C].push_back(Plain.Switches);
            ComponentSwitches[C].push_back(Component.Switches);
        }
        const auto PlainEcho = StartPlainEcho();
        const auto ThreadedEcho = StartThreadedEcho();
        TComponentEcho ComponentEcho;
        if (!PlainEcho || !ThreadedEcho || !ComponentEcho.Started()) {
            std::fprintf(stderr, "the echoing child could not be started\n");
            Failed = true;
        } else {
            const TSeries Trips[kTripKinds] = {
                Measure(Options.Trips, [&](double&) { return PlainEcho->RoundTrip(kLine, kLineBytes); }),
                Measure(Options.Trips, [&](double&) { return ThreadedEcho->RoundTrip(kLine, kLineBytes); }),
                Measure(Options.Trips, [&](double&) { return ComponentEcho.RoundTrip(kLine, kLineBytes); }),
            };
            bool AllMeasured = true;
            for (int Which = 0; Which < kTripKinds; ++Which) {
                if (Trips[Which].Failed) {
                    std::fprintf(stderr, "%s round trip failed\n", kTripNames[Which]);
                    Failed = true;
                    AllMeasured = false;
                    continue;
                }
                TripP50[Which].push_back(Median(Trips[Which].Each));
                TripP99[Which].push_back(Percentile(Trips[Which].Each, 0.99));
                TripSwitches[Which].push_back(Trips[Which].Switches);
            }
            if (AllMeasured) {
                TripP99Ratio.push_back(TripP99[2].back() / TripP99[0].back());
                LimitP99Ratio.push_back(TripP99[1].back() / TripP99[0].back());
                ComponentToLimitP99Ratio.push_back(TripP99[2].back() / TripP99[1].back());
            }
        }
        for (int Destroy = 0; Destroy < 2; ++Destroy) {
            TComponentAbandons Abandons(Destroy == 1);
            const TSeries Series = Measure(Options.Abandons, [&](double&) { return Abandons.Abandon(); });
            if (Series.Failed) {
                std::fprintf(stderr, "abandoning a flood by %s failed\n", kAbandonNames[Destroy]);
                Failed = true;
                continue;
            }
            AbandonRate[Destroy].push_back(Series.PerSecond);
        }
        std::fprintf(stderr, "round %d of %d done\n", Round + 1, Options.Rounds);
    }

    double PlainCalls[kCases], ComponentCalls[kCases];
    for (std::size_t C = 0; C < kCases; ++C) {
        PlainCalls[C] = SystemCallsPerOperation((std::string("plain-") + kStartCases[C].Mode).c_str(), Options.CountedStarts);
        ComponentCalls[C] =
            SystemCallsPerOperation((std::string("component-") + kStartCases[C].Mode).c_str(), Options.CountedStarts);
    }
    const double TripCalls[kTripKinds] = {SystemCallsPerOperation("plain-trip", Options.CountedTrips),
                                          SystemCallsPerOperation("threaded-trip", Options.CountedTrips),
                                          SystemCallsPerOperation("component-trip", Options.CountedTrips)};

    std::printf("Starts: medians of %d rounds of %d starts each (one component for all starts of a round)\n\n",
                Options.Rounds, Options.Starts);
    std::printf("%-38s %9s %9s %6s %9s %9s %9s %7s %7s %7s %7s\n", "case", "plain/s", "comp./s", "ratio",
                "plain p50", "comp. p50", "Run() p50", "csw pl.", "csw co.", "sys pl.", "sys co.");
    for (std::size_t C = 0; C < kCases; ++C) {
        std::printf("%-38s %9s %9s %6s %9s %9s %9s %7s %7s %7s %7s\n", kStartCases[C].Name,
                    Format("%.0f", Median(PlainRate[C])).c_str(), Format("%.0f", Median(ComponentRate[C])).c_str(),
                    Format("%.2f", Median(RateRatio[C])).c_str(), Format("%.0f us", Median(PlainP50[C]) * 1e6).c_str(),
                    Format("%.0f us", Median(ComponentP50[C]) * 1e6).c_str(),
                    Format("%.0f us", Median(RunP50[C]) * 1e6).c_str(), Format("%.1f", Median(PlainSwitches[C])).c_str(),
                    Format("%.1f", Median(ComponentSwitches[C])).c_str(), Format("%.1f", PlainCalls[C]).c_str(),
                    Format("%.1f", ComponentCalls[C]).c_str());
    }
    std::printf("(csw: context switches of this process per start, all threads; sys: its system calls per start,\n"
                "counted in a traced run; the children's own are in neither)\n");

    std::printf("\nRound trips: a %zu-byte line written, echoed, received; medians of %d rounds of %d\n\n", kLineBytes,
                Options.Rounds, Options.Trips);
    std::printf("%-38s %9s %9s %7s %7s\n", "reader", "p50", "p99", "csw", "sys");
    for (int Which = 0; Which < kTripKinds; ++Which)
        std::printf("%-38s %9s %9s %7s %7s\n", kTripNames[Which], Format("%.1f us", Median(TripP50[Which]) * 1e6).c_str(),
                    Format("%.1f us", Median(TripP99[Which]) * 1e6).c_str(),
                    Format("%.2f", Median(TripSwitches[Which])).c_str(), Format("%.1f", TripCalls[Which]).c_str());
    std::printf("p99 ratios (medians over the rounds): thread roles / plain %s, component / thread roles %s\n"
                "(the thread-roles loop: a reader thread hands the bytes to the writer through an eventfd, an event\n"
                "on Windows; what a design with a separate read thread allows at best)\n",
                Format("%.2f", Median(LimitP99Ratio)).c_str(), Format("%.2f", Median(ComponentToLimitP99Ratio)).c_str());

    std::printf("\nAbandoned floods: runs of a flooding child abandoned at their first line, each until the\n"
                "thread count is back at its count before; medians of %d rounds of %d\n\n",
                Options.Rounds, Options.Abandons);
    std::printf("%-38s %9s\n", "abandoned by", "runs/s");
    for (int Destroy = 0; Destroy < 2; ++Destroy)
        std::printf("%-38s %9s\n", kAbandonNames[Destroy], Format("%.0f", Median(AbandonRate[Destroy])).c_str());

    PrintGoals({
        {"starts/s, one-line child, redirected: component / plain >= 0.9", Median(RateRatio[2]), 0.9, false},
        {"starts/s, child true, not redirected: component / plain >= 0.9", Median(RateRatio[0]), 0.9, false},
        {"Run() p50, redirected, in ms <= 0.5", Median(RunP50[2]) * 1e3, 0.5, true},
        {"system calls per redirected start <= 40", ComponentCalls[2], 40, true},
        {"round trip: context switches <= 3", Median(TripSwitches[2]), 3, true},
        {"round trip: system calls <= 8", TripCalls[2], 8, true},
        {"round trip p99: component / plain <= 1.2", Median(TripP99Ratio), 1.2, true},
    });
    return Failed ? 1 : 0;
}
