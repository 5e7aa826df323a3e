#include "Consumers.h"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/Terminal.h>

#include <process/ConsoleProcess.h>

#include "support/TestChild.h"
#include "ThisProcess.h"

using namespace cps;

namespace throughput {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::minutes(10);

double SecondsSince(Clock::time_point Start)
{
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

std::vector<int> ConsumerCpus;
std::vector<int> ProducerCpus;

// While it lives, this process is on the producer's processors, so that the
// child it starts inherits them; then back on the consumer's, the threads
// started meanwhile (the component's readers) with it.
class TStartOnProducer {
public:
    TStartOnProducer()
    {
        if (!ProducerCpus.empty())
            PinThisProcess(ProducerCpus);
    }
    ~TStartOnProducer()
    {
        if (!ConsumerCpus.empty())
            PinThisProcess(ConsumerCpus);
    }
    TStartOnProducer(const TStartOnProducer&) = delete;
    TStartOnProducer& operator=(const TStartOnProducer&) = delete;
};

}  // namespace

bool SetPinning(std::vector<int> Consumer, std::vector<int> Producer)
{
    ConsumerCpus = std::move(Consumer);
    ProducerCpus = std::move(Producer);
    return ConsumerCpus.empty() || PinThisProcess(ConsumerCpus);
}

bool StartWithOutputPipe(String CommandLine, bool ErrorToo, THandle& ReadEnd, os::PROCESS_INFORMATION& Info)
{
    THandle WriteEnd = 0;
    if (!os::CreatePipe(ReadEnd, WriteEnd, true))
        return false;
    os::TStartRequest Request;
    Request.CommandLine = CommandLine.data();
    Request.CreationFlags = os::kNormalPriorityClass;
    Request.RedirectStandardHandles = true;
    Request.StandardOutput = WriteEnd;
    if (ErrorToo)
        Request.StandardError = WriteEnd;
    bool Started = false;
    {
        const TStartOnProducer Placement;
        Started = os::StartProcess(Request, Info);
    }
    CloseAndClear(WriteEnd);
    if (!Started)
        CloseAndClear(ReadEnd);
    return Started;
}

double PlainReadLoop(const TChildOutput& Output, Cardinal ReadSize)
{
    const String CommandLine = testsupport::ChildCommandLine(Output.Arguments);
    THandle ReadEnd = 0;
    os::PROCESS_INFORMATION Info{};
    const auto Start = Clock::now();
    if (!StartWithOutputPipe(CommandLine, true, ReadEnd, Info))
        return -1;
    const std::unique_ptr<char[]> Buffer(new char[ReadSize]);
    std::int64_t Total = 0;
    Cardinal Read = 0;
    while (os::ReadFile(ReadEnd, Buffer.get(), ReadSize, Read))
        Total += Read;
    const double Seconds = SecondsSince(Start);
    CloseAndClear(ReadEnd);
    CloseAndClear(Info.hProcess);
    CloseAndClear(Info.hThread);
    return Total == Output.Bytes ? Seconds : -1;
}

double PlainTerminalLoop(const TChildOutput& Output)
{
    String CommandLine = testsupport::ChildCommandLine(Output.Arguments);
    const auto Start = Clock::now();
    TPseudoTerminal Terminal(80, 24, u"dumb");
    const TOwnedHandle ReadEnd = Terminal.ExtractOutput();
    os::TStartRequest Request;
    Request.CommandLine = CommandLine.data();
    Request.CreationFlags = os::kNormalPriorityClass;
    Request.Terminal = &Terminal;
    os::PROCESS_INFORMATION Info{};
    bool Started = false;
    {
        const TStartOnProducer Placement;
        Started = os::StartProcess(Request, Info);
    }
    if (!Started)
        return -1;
    Terminal.ChildStarted();
    const std::unique_ptr<char[]> Buffer(new char[65536]);
    std::int64_t Total = 0;
    Cardinal Read = 0;
    while (os::ReadFile(ReadEnd.Get(), Buffer.get(), 65536, Read))
        Total += Read;
    const double Seconds = SecondsSince(Start);
    CloseAndClear(Info.hProcess);
    CloseAndClear(Info.hThread);
    return Total == Output.Bytes + Output.Lines ? Seconds : -1;
}

namespace {

// The lines and bytes of what OnRead or OnReadUtf8 delivered, counted from
// the length of each text only, so that it costs the same whatever the
// length of a line.
class TLineCount {
public:
    void Add(std::size_t Size, bool StartsOnNewLine)
    {
        // A new line finishes the one before it.
        if (StartsOnNewLine && !FFirst) {
            ++FLines;
            FBytes += static_cast<std::int64_t>(FPending) + 1;
        }
        FFirst = false;
        FPending = Size;
    }
    bool Matches(const TChildOutput& Output) const
    {
        return FLines == Output.Lines && FBytes + static_cast<std::int64_t>(FPending) == Output.Bytes;
    }

private:
    std::int64_t FLines = 0;
    std::int64_t FBytes = 0;
    std::size_t FPending = 0;
    bool FFirst = true;
};

// Runs Process to its end (or kDeadline): the seconds it took, -1 when it
// did not end in time.
double RunToEnd(TConsoleProcess& Process, std::int64_t* PeakBytes)
{
    bool Ended = false;
    Process.OnTerminate = [&](TObject*, Cardinal) { Ended = true; };
    const auto Start = Clock::now();
    {
        const TStartOnProducer Placement;
        Process.Run();
    }
    const auto Until = Clock::now() + kDeadline;
    while (!Ended && Application->HandleMessage(Until)) {
    }
    const double Seconds = SecondsSince(Start);
    if (PeakBytes)
        *PeakBytes = PeakResidentBytes();
    return Ended ? Seconds : -1;
}

}  // namespace

double Component(const TChildOutput& Output, bool KeepConsoleOutput, std::int64_t* PeakBytes, bool Terminal)
{
    TConsoleProcess Process(nullptr);
    TConsoleOptions Options = KeepConsoleOutput ? TConsoleOptions{coRedirect} : TConsoleOptions{coOwnerData, coRedirect};
    if (Terminal)
        Options = Options + TConsoleOptions{coTerminal};
    Process.SetConsoleOptions(Options);
    Process.SetCommandLine(testsupport::ChildCommandLine(Output.Arguments));
    TLineCount Count;
    Process.SetOnRead([&](TObject*, const String& S, bool StartsOnNewLine) { Count.Add(S.size(), StartsOnNewLine); });
    const double Seconds = RunToEnd(Process, PeakBytes);
    if (Seconds < 0 || !Count.Matches(Output))
        return -1;
    if (KeepConsoleOutput) {
        TStrings& Kept = Process.ConsoleOutput();
        if (Kept.Count() != Output.Lines + 1 ||
            static_cast<std::int64_t>(Kept.Get(Kept.Count() - 1).size()) != Output.LastLine)
            return -1;
    }
    return Seconds;
}

double ComponentUtf8(const TChildOutput& Output, std::int64_t* PeakBytes)
{
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetCommandLine(testsupport::ChildCommandLine(Output.Arguments));
    TLineCount Count;
    Process.SetOnReadUtf8([&](TObject*, std::string_view S, bool StartsOnNewLine) { Count.Add(S.size(), StartsOnNewLine); });
    const double Seconds = RunToEnd(Process, PeakBytes);
    return Seconds >= 0 && Count.Matches(Output) ? Seconds : -1;
}

double IdleCpuMsPerSecond(double Seconds)
{
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    Process.SetCommandLine(testsupport::ChildCommandLine({u"wait-stdin"}));
    {
        const TStartOnProducer Placement;
        Process.Run();
    }
    const double Before = CpuSeconds();
    const auto Start = Clock::now();
    const auto Until = Start + std::chrono::milliseconds(static_cast<long>(Seconds * 1000));
    while (Application->HandleMessage(Until)) {
    }
    const double Wall = SecondsSince(Start);
    const double Used = CpuSeconds() - Before;
    Process.Terminate();
    return Used * 1000.0 / Wall;
}

}  // namespace throughput
