#include "Component.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include "support/ProcessResources.h"

using namespace cps;

namespace interactive {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

// Pumps the application's queue until Done is set; false when the deadline
// passed first.
bool PumpUntil(const bool& Done)
{
    const auto Until = Clock::now() + kDeadline;
    while (!Done)
        if (!Application->HandleMessage(Until))
            return Done;
    return true;
}

// Has the platform layer start what it starts once, for the first child whose
// last handle is closed while it runs (on Linux the thread that collects such
// children), so that a run that happens to be that first one does not leave
// the thread count above its base for good: a child waiting for its input is
// started, its handle closed, and then its input ended.
void StartCollectingAbandonedChildren()
{
    THandle Read = 0, Write = 0;
    if (!os::CreatePipe(Read, Write, false))
        return;
    String CommandLine = ChildCommandLine(ckEcho);
    os::TStartRequest Request;
    Request.CommandLine = CommandLine.data();
    Request.RedirectStandardHandles = true;
    Request.StandardInput = Read;
    os::PROCESS_INFORMATION Info{};
    const bool Started = os::StartProcess(Request, Info);
    CloseAndClear(Read);
    if (Started) {
        CloseAndClear(Info.hProcess);
        CloseAndClear(Info.hThread);
    }
    CloseAndClear(Write);
}

}  // namespace

TComponentStarts::TComponentStarts(TChildKind Kind, bool Redirect) : FKind(Kind), FRedirect(Redirect)
{
    FProcess.SetCommandLine(ChildCommandLine(Kind));
    FProcess.SetConsoleOptions(Redirect ? TConsoleOptions{coOwnerData, coRedirect} : TConsoleOptions{});
    FProcess.SetWaitForTerminate(true);
    const String Expected = Utf8ToString(OneLineText());
    // After the LF the new, empty line is published too.
    FProcess.SetOnRead([this, Expected](TObject*, const String& S, bool) {
        if (!S.empty())
            FLines += S == Expected ? 1 : 100;
    });
    FProcess.OnTerminate = [this](TObject*, Cardinal Code) {
        FExitCode = Code;
        FEnded = true;
    };
}

bool TComponentStarts::Start(double& RunSeconds)
{
    FLines = 0;
    FEnded = false;
    const auto Before = Clock::now();
    try {
        FProcess.Run();
    } catch (...) {
        return false;
    }
    RunSeconds = std::chrono::duration<double>(Clock::now() - Before).count();
    if (!PumpUntil(FEnded))
        return false;
    return FLines == (FRedirect && FKind == ckOneLine ? 1 : 0) && FExitCode == 0;
}

TComponentAbandons::TComponentAbandons(bool Destroy) : FDestroy(Destroy)
{
    StartCollectingAbandonedChildren();
    FBaseThreads = testsupport::OwnThreadCount();
}

void TComponentAbandons::ReportThreads(const char* What) const
{
    std::fprintf(stderr, "%s (%s, run %d): %zu threads, %zu before the first run: %s\n", What,
                 FDestroy ? "destroying the component" : "StopWaiting", FRuns, testsupport::OwnThreadCount(),
                 FBaseThreads, testsupport::OwnThreadNames().c_str());
}

bool TComponentAbandons::RunAndAbandon()
{
    if (!FProcess || FDestroy) {
        FProcess = std::make_unique<TConsoleProcess>(nullptr);
        FProcess->SetCommandLine(ChildCommandLine(ckFlood));
        FProcess->SetConsoleOptions({coOwnerData, coRedirect});
        FProcess->SetOnRead([this](TObject*, const String&, bool) { FSeen = true; });
    }
    FSeen = false;
    ++FRuns;
    try {
        FProcess->Run();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "a flooding run could not start: %s\n", E.what());
        return false;
    } catch (...) {
        return false;
    }
    if (!PumpUntil(FSeen)) {
        ReportThreads("no line of the flood came in time");
        return false;
    }
    if (FDestroy)
        FProcess.reset();
    else
        FProcess->StopWaiting();
    return true;
}

bool TComponentAbandons::Abandon()
{
    if (!RunAndAbandon())
        return false;
    const auto Until = Clock::now() + kDeadline;
    while (testsupport::OwnThreadCount() > FBaseThreads) {
        if (Clock::now() >= Until) {
            ReportThreads("threads outlived an abandoned run");
            return false;
        }
        Application->HandleMessage(std::min(Until, Clock::now() + std::chrono::milliseconds(1)));
    }
    return true;
}

TComponentEcho::TComponentEcho()
{
    FProcess.SetCommandLine(ChildCommandLine(ckEcho));
    FProcess.SetConsoleOptions({coOwnerData, coRedirect});
    FProcess.SetOnRead([this](TObject*, const String& S, bool) { FReceived = FReceived || S == FExpected; });
    FProcess.OnTerminate = [this](TObject*, Cardinal) { FEnded = true; };
    try {
        FProcess.Run();
        FStarted = true;
    } catch (...) {
    }
}

TComponentEcho::~TComponentEcho()
{
    if (!FStarted)
        return;
    try {
        FProcess.Terminate();
        PumpUntil(FEnded);
    } catch (...) {
    }
}

bool TComponentEcho::RoundTrip(const char* Line, std::size_t Size)
{
    FExpected = Utf8ToString(std::string(Line, Size - 1));
    FReceived = false;
    return FProcess.Write(AnsiString(Line, Size)) && PumpUntil(FReceived);
}

}  // namespace interactive
