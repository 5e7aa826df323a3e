// Output throughput of the component beside plain read loops of the same
// child output, in one run: each round runs every reader on every case in
// turn, so that a change in the machine's load moves all columns together;
// the figures are medians over the rounds. The one-line series runs each
// line in a process of its own (this program with --fresh), for its time and
// its peak memory.
//
//   cps_throughput [--runs N] [--mib N] [--long-max N] [--only TEXT] [--pin CPUS/CPUS] [--smoke]
//
// --mib sets the size of the two many-line cases (64), --long-max the longest
// of the one-line series 2, 4, ... MiB (32), --only runs just the cases whose
// name contains TEXT (to profile one of them; "terminal" picks the terminal
// mode's), --smoke makes every case small
// and runs it once (the test run's check that every reader gets every byte).
// A last table compares terminal mode (coTerminal) with pipe mode on 80-byte
// lines and on words in SGR colours (Linux; under Wine the pseudo console
// gives the child no standard handles).
// The exit code is 1 when a reader lost output, not when a goal is missed.
// On a shared machine pin it: --pin 12,13/14 keeps this program (every reader,
// the component's threads too) on processors 12 and 13 and the child it reads
// on 14, for every reader alike (lists as taskset's: 8-11,14).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include "Consumers.h"
#include "Figures.h"
#include "support/TestChild.h"
#include "ThisProcess.h"

using namespace cps;
using namespace throughput;
using benchfigures::Median;
using benchfigures::PrintGoals;
using benchfigures::Range;

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
// A peak that could not be measured counts as missing the goal.
constexpr double kUnmeasurable = 1e9;

struct TOptions {
    int Runs = 5;
    std::int64_t ManyLinesMiB = 64;
    std::int64_t LongMaxMiB = 32;
    double IdleSeconds = 2;
    bool Smoke = false;
    std::string Only;
    std::vector<int> ConsumerCpus;
    std::vector<int> ProducerCpus;
};

String Number(std::int64_t N) { return Utf8ToString(std::to_string(N)); }

TChildOutput LinesOf(std::int64_t TotalBytes, std::int64_t Length, std::int64_t WriteSize)
{
    const std::int64_t Count = TotalBytes / Length;
    return {{u"lines", Number(Count), Number(Length), u"stdout", Number(WriteSize)}, Count * Length, Count, 0};
}

TChildOutput OneLine(std::int64_t Bytes)
{
    return {{u"out", u"stdout", Number(Bytes), u"65536"}, Bytes, 0, Bytes};
}

// The readers, in the order of the columns; the component's three are the
// ones of the one-line series too.
enum TReaderKind { rkLoop1K, rkLoop64K, rkComponent, rkComponentKept, rkComponentUtf8, rkCount };
constexpr int kComponentKinds = rkCount - rkComponent;
const char* const kFreshModes[kComponentKinds] = {"owner", "kept", "utf8"};

double RunReader(TReaderKind Kind, const TChildOutput& Output, std::int64_t* PeakBytes = nullptr)
{
    switch (Kind) {
    case rkLoop1K: return PlainReadLoop(Output, 1024);
    case rkLoop64K: return PlainReadLoop(Output, 65536);
    case rkComponent: return Component(Output, false, PeakBytes);
    case rkComponentKept: return Component(Output, true, PeakBytes);
    default: return ComponentUtf8(Output, PeakBytes);
    }
}

struct TCase {
    TCase(std::string AName, TChildOutput AOutput, bool AMain = true)
        : Name(std::move(AName)), Output(std::move(AOutput)), Main(AMain)
    {
    }
    double Median(TReaderKind Kind) const { return ::Median(Seconds[Kind]); }

    std::string Name;
    TChildOutput Output;
    bool Main;  // false: only in the series table
    std::vector<double> Seconds[rkCount];
    // The series: each run's peak per byte of the line, for each of the
    // component's kinds; kUnmeasurable for a run that could not tell.
    std::vector<double> Peaks[kComponentKinds];
};

// One run of one long line through the component in a process of its own:
// this program started again with --fresh. In a process that has run other
// cases before, whether the line's blocks come from memory the allocator
// already holds or from fresh pages depends on what those cases freed, and
// that would set the series' doublings more than the line's length. The
// process prints the growth of its peak resident memory in bytes and the
// seconds of the run; false when it lost output or could not be started.
bool FreshRun(std::int64_t Bytes, TReaderKind Kind, double& Seconds, double& PeakPerByte)
{
    const String CommandLine = testsupport::QuoteArgument(ProgramPath()) + u" --fresh " + Number(Bytes) + u" " +
                               Utf8ToString(kFreshModes[Kind - rkComponent]);
    THandle ReadEnd = 0;
    os::PROCESS_INFORMATION Info{};
    if (!StartWithOutputPipe(CommandLine, false, ReadEnd, Info))
        return false;
    std::string Text;
    char Buffer[256];
    Cardinal Read = 0;
    while (os::ReadFile(ReadEnd, Buffer, sizeof Buffer, Read))
        Text.append(Buffer, Read);
    CloseAndClear(ReadEnd);
    CloseAndClear(Info.hProcess);
    CloseAndClear(Info.hThread);
    long long Growth = 0;
    if (std::sscanf(Text.c_str(), "%lld %lf", &Growth, &Seconds) != 2 || Growth <= 0 || Seconds <= 0)
        return false;
    PeakPerByte = static_cast<double>(Growth) / static_cast<double>(Bytes);
    return true;
}

int FreshMode(std::int64_t Bytes, const std::string& Mode)
{
    const auto Found = std::find(std::begin(kFreshModes), std::end(kFreshModes), Mode);
    if (Found == std::end(kFreshModes))
        return 2;
    const auto Kind = static_cast<TReaderKind>(rkComponent + (Found - std::begin(kFreshModes)));
    const std::int64_t Before = PeakResidentBytes();
    std::int64_t After = 0;
    const double Seconds = RunReader(Kind, OneLine(Bytes), &After);
    if (Seconds < 0)
        return 1;
    std::printf("%lld %.9f\n", static_cast<long long>(After - Before), Seconds);
    return 0;
}

std::string Format(const char* Pattern, double Value)
{
    if (Value < 0)
        return "lost";
    char Text[64];
    std::snprintf(Text, sizeof Text, Pattern, Value);
    return Text;
}

// Each round's Base[I] / Seconds[I], the runs that lost output left out: a
// reader against another in the same round, which the machine's load moves
// less than it moves the runs.
std::vector<double> RoundRatios(const std::vector<double>& Base, const std::vector<double>& Seconds)
{
    std::vector<double> Ratios;
    for (std::size_t Round = 0; Round < std::min(Base.size(), Seconds.size()); ++Round) {
        if (Base[Round] > 0 && Seconds[Round] > 0)
            Ratios.push_back(Base[Round] / Seconds[Round]);
    }
    return Ratios;
}

std::string Ratio(double Base, double Other) { return Base < 0 || Other <= 0 ? "-" : Format("%.2f", Base / Other); }

// A list of processors as taskset takes it ("8-11,14"); false when it is
// not one.
bool ParseCpus(const std::string& Text, std::vector<int>& Cpus)
{
    std::size_t At = 0;
    while (At < Text.size()) {
        const std::string Item = Text.substr(At, Text.find(',', At) - At);
        const char* const Start = Item.c_str();
        char* End = nullptr;
        const long First = std::strtol(Start, &End, 10);
        long Last = First;
        if (End != Start && *End == '-') {
            const char* const Second = End + 1;
            Last = std::strtol(Second, &End, 10);
            if (End == Second)
                return false;
        }
        if (End == Start || *End != '\0' || First < 0 || Last < First || Last > 4095)
            return false;
        for (long Cpu = First; Cpu <= Last; ++Cpu)
            Cpus.push_back(static_cast<int>(Cpu));
        At += Item.size() + 1;
    }
    return !Cpus.empty();
}

bool ParseOptions(int argc, char** argv, TOptions& Options)
{
    for (int I = 1; I < argc; ++I) {
        const std::string Arg = argv[I];
        const bool HasValue = I + 1 < argc;
        if (Arg == "--smoke") {
            Options = TOptions{1, 1, 2, 0.1, true, Options.Only, Options.ConsumerCpus, Options.ProducerCpus};
        } else if (Arg == "--pin" && HasValue) {
            const std::string Lists = argv[++I];
            const std::size_t Slash = Lists.find('/');
            Options.ConsumerCpus.clear();
            Options.ProducerCpus.clear();
            if (Slash == std::string::npos || !ParseCpus(Lists.substr(0, Slash), Options.ConsumerCpus) ||
                !ParseCpus(Lists.substr(Slash + 1), Options.ProducerCpus)) {
                std::fprintf(stderr, "--pin wants two lists of processors: CONSUMER/PRODUCER, as 12,13/14\n");
                return false;
            }
        } else if (Arg == "--runs" && HasValue) {
            Options.Runs = std::max(1, std::atoi(argv[++I]));
        } else if (Arg == "--mib" && HasValue) {
            Options.ManyLinesMiB = std::max(1, std::atoi(argv[++I]));
        } else if (Arg == "--long-max" && HasValue) {
            Options.LongMaxMiB = std::max(2, std::atoi(argv[++I]));
        } else if (Arg == "--only" && HasValue) {
            Options.Only = argv[++I];
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--mib N] [--long-max N] [--only TEXT] [--pin CPUS/CPUS] [--smoke]\n", argv[0]);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0)
        return FreshMode(std::atoll(argv[2]), argv[3]);
    TOptions Options;
    if (!ParseOptions(argc, argv, Options))
        return 2;
    if (!SetPinning(Options.ConsumerCpus, Options.ProducerCpus)) {
        std::fprintf(stderr, "the processors of --pin could not be taken\n");
        return 2;
    }

    const std::int64_t ManyBytes = Options.ManyLinesMiB * kMiB;
    const std::int64_t LongLine = Options.Smoke ? kMiB : 8 * kMiB;
    std::vector<TCase> Cases;
    Cases.emplace_back("80-byte lines, " + std::to_string(Options.ManyLinesMiB) + " MiB", LinesOf(ManyBytes, 80, 65536));
    Cases.emplace_back("4 KiB lines, " + std::to_string(Options.ManyLinesMiB) + " MiB", LinesOf(ManyBytes, 4096, 65536));
    Cases.emplace_back("one " + std::to_string(LongLine / kMiB) + " MiB line", OneLine(LongLine));
    const std::int64_t Flushed = Options.Smoke ? 200 : 20000;
    Cases.emplace_back(std::to_string(Flushed) + " 80-byte lines, one write each", LinesOf(Flushed * 80, 80, 1));
    std::vector<std::int64_t> Series;
    for (std::int64_t MiB = 2; MiB <= Options.LongMaxMiB; MiB *= 2)
        Series.push_back(MiB);
    for (const std::int64_t MiB : Series)
        Cases.emplace_back("one line of " + std::to_string(MiB) + " MiB", OneLine(MiB * kMiB), false);
    if (!Options.Only.empty())
        std::erase_if(Cases, [&](const TCase& Case) { return Case.Name.find(Options.Only) == std::string::npos; });

    bool Lost = false;
    for (int Round = 0; Round < Options.Runs; ++Round) {
        for (TCase& Case : Cases) {
            for (int Kind = 0; Kind < rkCount; ++Kind) {
                // The series compares the component with itself, each run
                // in a fresh process.
                if (!Case.Main && Kind < rkComponent)
                    continue;
                double Seconds = -1;
                if (Case.Main) {
                    Seconds = RunReader(static_cast<TReaderKind>(Kind), Case.Output);
                } else {
                    double Peak = -1;
                    if (!FreshRun(Case.Output.Bytes, static_cast<TReaderKind>(Kind), Seconds, Peak))
                        Seconds = -1;
                    Case.Peaks[Kind - rkComponent].push_back(Peak < 0 ? kUnmeasurable : Peak);
                }
                if (Seconds < 0) {
                    std::fprintf(stderr, "%s: reader %d lost output\n", Case.Name.c_str(), Kind);
                    Lost = true;
                }
                Case.Seconds[Kind].push_back(Seconds);
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", Round + 1, Options.Runs);
    }

    std::printf("Throughput, medians of %d runs; ratios are throughput relative to the plain 1 KiB read() loop\n"
                "(component: OnRead counts lines, coOwnerData set; +ConsoleOutput: coOwnerData cleared;\n"
                "UTF-8: OnReadUtf8 instead of OnRead, coOwnerData set)\n\n",
                Options.Runs);
    std::printf("%-40s %12s %10s %10s %14s %8s\n", "case", "1 KiB loop", "64 KiB", "component", "+ConsoleOutput",
                "UTF-8");
    for (const TCase& Case : Cases) {
        if (!Case.Main)
            continue;
        const double Base = Case.Median(rkLoop1K);
        const double MBps = Base > 0 ? static_cast<double>(Case.Output.Bytes) / Base / 1e6 : -1;
        std::printf("%-40s %7s MB/s %10s %10s %14s %8s\n", Case.Name.c_str(), Format("%.0f", MBps).c_str(),
                    Ratio(Base, Case.Median(rkLoop64K)).c_str(), Ratio(Base, Case.Median(rkComponent)).c_str(),
                    Ratio(Base, Case.Median(rkComponentKept)).c_str(), Ratio(Base, Case.Median(rkComponentUtf8)).c_str());
    }

    std::printf("\n%-24s %12s %9s %10s %14s %9s %10s %12s %9s %10s\n", "one long line", "component", "doubling",
                "peak/line", "+ConsoleOutput", "doubling", "peak/line", "UTF-8", "doubling", "peak/line");
    double WorstDoubling[kComponentKinds] = {-1, -1, -1};
    double WorstPeak[kComponentKinds] = {-1, -1, -1};
    // The UTF-8 events' peak for the line of 8 MiB; not measured (n/a)
    // when the series stops short of it.
    double Utf8PeakAt8MiB = -1;
    const TCase* Previous = nullptr;
    for (const TCase& Case : Cases) {
        if (Case.Main)
            continue;
        std::string Row;
        for (int Index = 0; Index < kComponentKinds; ++Index) {
            const auto Kind = static_cast<TReaderKind>(rkComponent + Index);
            const double Seconds = Case.Median(Kind);
            const double Doubling = Previous ? Seconds / Previous->Median(Kind) : -1;
            const double Peak = ::Median(Case.Peaks[Index]);
            WorstDoubling[Index] = std::max(WorstDoubling[Index], Doubling);
            WorstPeak[Index] =
                WorstPeak[Index] == kUnmeasurable || Peak < 0 ? kUnmeasurable : std::max(WorstPeak[Index], Peak);
            if (Kind == rkComponentUtf8 && Case.Output.Bytes == 8 * kMiB)
                Utf8PeakAt8MiB = Peak < 0 ? kUnmeasurable : Peak;
            char Columns[64];
            std::snprintf(Columns, sizeof Columns, " %*s %9s %10s", Index == 1 ? 14 : 12,
                          Format("%.1f ms", Seconds * 1000).c_str(), Previous ? Format("%.2f", Doubling).c_str() : "",
                          Peak == kUnmeasurable ? "n/a" : Format("%.2f", Peak).c_str());
            Row += Columns;
        }
        std::printf("%-24s%s\n", Case.Name.c_str(), Row.c_str());
        Previous = &Case;
    }
    std::printf("(each run in a process that reads only that line; doubling: time relative to the line half\n"
                "as long; peak/line: growth of the peak resident memory, per byte of the line)\n");

    // Terminal mode beside pipe mode, the same child output read each way in
    // turn.
    struct TTerminalCase {
        std::string Name;
        TChildOutput Piped;
        TChildOutput Shown;  // on the terminal: what is left of it to show
        std::vector<double> Seconds[3];  // pipe mode, terminal mode, plain terminal loop
        std::vector<double> Cpu[3];  // this process's CPU seconds, in each run
    };
    std::vector<TTerminalCase> TerminalCases;
    if (TerminalModeMeasurable()) {
        const std::int64_t TerminalBytes = std::max<std::int64_t>(ManyBytes / 4, kMiB);
        const TChildOutput Lines = LinesOf(TerminalBytes, 80, 65536);
        TerminalCases.push_back({"80-byte lines, " + std::to_string(TerminalBytes / kMiB) + " MiB", Lines, Lines, {}, {}});
        // Each line: 168 bytes, 72 of them shown (the LF included).
        const std::int64_t Count = TerminalBytes / 168;
        TerminalCases.push_back({"SGR-coloured words, " + std::to_string(TerminalBytes / kMiB) + " MiB",
                                 {{u"colour", Number(Count)}, Count * 168, Count, 0},
                                 {{u"colour", Number(Count)}, Count * 72, Count, 0},
                                 {},
                                 {}});
        // --only terminal picks them all.
        std::erase_if(TerminalCases, [&](const TTerminalCase& Case) {
            return ("terminal " + Case.Name).find(Options.Only) == std::string::npos;
        });
        for (int Round = 0; Round < Options.Runs; ++Round) {
            for (TTerminalCase& Case : TerminalCases) {
                for (const bool Terminal : {false, true}) {
                    const double CpuBefore = CpuSeconds();
                    const double Seconds =
                        Component(Terminal ? Case.Shown : Case.Piped, false, nullptr, Terminal);
                    Case.Cpu[Terminal].push_back(CpuSeconds() - CpuBefore);
                    if (Seconds < 0) {
                        std::fprintf(stderr, "%s: %s mode lost output\n", Case.Name.c_str(), Terminal ? "terminal" : "pipe");
                        Lost = true;
                    }
                    Case.Seconds[Terminal].push_back(Seconds);
                }
                const double CpuBefore = CpuSeconds();
                const double Plain = PlainTerminalLoop(Case.Piped);
                Case.Cpu[2].push_back(CpuSeconds() - CpuBefore);
                if (Plain < 0) {
                    std::fprintf(stderr, "%s: the plain terminal loop lost output\n", Case.Name.c_str());
                    Lost = true;
                }
                Case.Seconds[2].push_back(Plain);
            }
        }
        std::printf("\n%-32s %18s %18s %18s %18s %18s\n", "terminal mode (component)", "pipe mode",
                    "terminal mode", "ratio", "terminal loop", "ratio");
        for (const TTerminalCase& Case : TerminalCases) {
            // The median's throughput, and the slowest and fastest run's.
            const auto MBps = [&](const std::vector<double>& Runs) {
                const auto Rate = [&](double Seconds) {
                    return Seconds > 0 ? static_cast<double>(Case.Piped.Bytes) / Seconds / 1e6 : -1;
                };
                const auto [Fastest, Slowest] = Range(Runs);
                char Text[64];
                std::snprintf(Text, sizeof Text, "%s (%s-%s)", Format("%.0f", Rate(::Median(Runs))).c_str(),
                              Format("%.0f", Rate(Slowest)).c_str(), Format("%.0f", Rate(Fastest)).c_str());
                return std::string(Text);
            };
            const auto Paired = [&](int Other) {
                const std::vector<double> Ratios = RoundRatios(Case.Seconds[Other], Case.Seconds[1]);
                const auto [Least, Most] = Range(Ratios);
                char Text[64];
                std::snprintf(Text, sizeof Text, "%s (%s-%s)", Format("%.2f", ::Median(Ratios)).c_str(),
                              Format("%.2f", Least).c_str(), Format("%.2f", Most).c_str());
                return std::string(Text);
            };
            std::printf("%-32s %18s %18s %18s %18s %18s\n", Case.Name.c_str(), MBps(Case.Seconds[0]).c_str(),
                        MBps(Case.Seconds[1]).c_str(), Paired(0).c_str(), MBps(Case.Seconds[2]).c_str(),
                        Paired(2).c_str());
        }
        std::printf("(the child's bytes per second in MB/s: the median run, and in brackets the slowest and the\n"
                    "fastest; each round runs the three in turn; ratios: terminal mode's throughput relative to\n"
                    "pipe mode's and to a plain loop of blocking 64 KiB reads on the same kind of terminal in the\n"
                    "same round, their median and in brackets the least and the most)\n");
        // What the reader costs, which the load moves far less than the
        // time: a reader that needs more of it falls behind first on a busy
        // machine.
        std::printf("\n%-32s %18s %18s %18s\n", "reader's CPU, ms per MB", "pipe mode", "terminal mode",
                    "terminal loop");
        for (const TTerminalCase& Case : TerminalCases) {
            std::string Row;
            for (const std::vector<double>& Runs : Case.Cpu)
                Row += " " + Format("%18.2f", ::Median(Runs) * 1e3 / (static_cast<double>(Case.Piped.Bytes) / 1e6));
            std::printf("%-32s%s\n", Case.Name.c_str(), Row.c_str());
        }
        std::printf("(user and system time of this process, all its threads, the median run)\n");
    }

    // The goals need every case.
    if (!Options.Only.empty())
        return Lost ? 1 : 0;
    const double Idle = IdleCpuMsPerSecond(Options.IdleSeconds);
    std::printf("\nidle redirected child: %.3f ms CPU per second\n", Idle);

    const auto Throughput = [&](std::size_t Index, TReaderKind Kind, TReaderKind Base) {
        const double Seconds = Cases[Index].Median(Kind);
        return Seconds > 0 ? Cases[Index].Median(Base) / Seconds : -1;
    };
    // 0, 1: each case against pipe mode; 2, 3: each case against the plain
    // terminal loop, the most a reader of the terminal gets.
    const auto TerminalRatio = [&](std::size_t Index) {
        const std::size_t Case = Index % 2;
        if (Case >= TerminalCases.size())
            return -1.0;
        const TTerminalCase& Measured = TerminalCases[Case];
        return ::Median(RoundRatios(Measured.Seconds[Index < 2 ? 0 : 2], Measured.Seconds[1]));
    };
    PrintGoals({
        {"80-byte lines: component / 1 KiB loop >= 0.8", Throughput(0, rkComponent, rkLoop1K), 0.8},
        {"80-byte lines: +ConsoleOutput / 1 KiB loop >= 0.5", Throughput(0, rkComponentKept, rkLoop1K), 0.5},
        {"4 KiB lines: component / 64 KiB loop >= 0.8", Throughput(1, rkComponent, rkLoop64K), 0.8},
        {"one long line: component / 1 KiB loop >= 1.0", Throughput(2, rkComponent, rkLoop1K), 1.0},
        {"one long line: +ConsoleOutput / 1 KiB loop >= 1.0", Throughput(2, rkComponentKept, rkLoop1K), 1.0},
        {"long lines: each doubling <= 2.2 x the time", WorstDoubling[0], 2.2, true},
        {"long lines, +ConsoleOutput: each doubling <= 2.2 x the time", WorstDoubling[1], 2.2, true},
        {"long lines: peak memory <= 3.5 x the line", WorstPeak[0], 3.5, true},
        // With ConsoleOutput kept the list holds the text beside the one the
        // handler is given, one byte per unit for this text: 4 x the line is
        // the least (bytes + 2 bytes per unit + 1).
        {"long lines, +ConsoleOutput: peak memory <= 4.5 x the line", WorstPeak[1], 4.5, true},
        {"flushed lines: component / 1 KiB loop >= 1.0", Throughput(3, rkComponent, rkLoop1K), 1.0},
        {"80-byte lines: UTF-8 events / 1 KiB loop >= 0.9", Throughput(0, rkComponentUtf8, rkLoop1K), 0.9},
        {"4 KiB lines: UTF-8 events / 64 KiB loop >= 1.0", Throughput(1, rkComponentUtf8, rkLoop64K), 1.0},
        {"one long line: UTF-8 events / 1 KiB loop >= 1.0", Throughput(2, rkComponentUtf8, rkLoop1K), 1.0},
        {"long lines, UTF-8 events: each doubling <= 2.2 x the time", WorstDoubling[2], 2.2, true},
        {"8 MiB line, UTF-8 events: peak memory <= 2.2 x the line", Utf8PeakAt8MiB, 2.2, true},
        {"mixed lines: component / 64 KiB loop >= 0.5 (Windows goal)", Throughput(0, rkComponent, rkLoop64K), 0.5},
        {"terminal mode, 80-byte lines: terminal / pipe >= 0.8", TerminalRatio(0), 0.8},
        {"terminal mode, SGR-coloured words: terminal / pipe >= 0.8", TerminalRatio(1), 0.8},
        {"terminal mode, 80-byte lines: component / terminal loop >= 1.0", TerminalRatio(2), 1.0},
        {"terminal mode, SGR words: component / terminal loop >= 1.0", TerminalRatio(3), 1.0},
    });
    return Lost ? 1 : 0;
}
