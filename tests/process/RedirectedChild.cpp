#include "RedirectedChild.h"

#include <platform/Errors.h>
#include <platform/Handles.h>
#include <platform/Text.h>

#include "support/TestChild.h"

using namespace cps;

TRedirectedChild::TRedirectedChild(const std::vector<String>& Arguments, bool SeparateError)
{
    TRWEHandles Child;
    CreateStdPipes(Local, Child, SeparateError);
    String CommandLine = testsupport::ChildCommandLine(Arguments);
    os::TStartRequest Request;
    Request.CommandLine = CommandLine.data();
    Request.RedirectStandardHandles = true;
    Request.StandardInput = Child.Read();
    Request.StandardOutput = Child.Write();
    Request.StandardError = Child.Error();
    if (!os::StartProcess(Request, Info))
        RaiseLastOSError(u"StartProcess");
    if (!os::DuplicateHandle(Info.hProcess, FGuard, false, false))
        RaiseLastOSError(u"DuplicateHandle");
    CloseAndClear(Info.hThread);
}

TRedirectedChild::~TRedirectedChild()
{
    // The child first: its output pipe breaks only once it has ended.
    // Waiting for the killed child lets the handles below reap it at once.
    if (!WaitForExit(0ms) && os::TerminateProcess(FGuard, 99)) {
        EXPECT_TRUE(WaitForExit());
    }
    FOutput.reset();
    FErrorOutput.reset();
    CloseAndClear(FGuard);
    CloseAndClear(Info.hProcess);
}

TPipeCollector& TRedirectedChild::Output()
{
    if (!FOutput)
        FOutput = std::make_unique<TPipeCollector>(Local.ExtractRead());
    return *FOutput;
}

TPipeCollector& TRedirectedChild::ErrorOutput()
{
    if (!FErrorOutput)
        FErrorOutput = std::make_unique<TPipeCollector>(Local.ExtractError());
    return *FErrorOutput;
}

::testing::AssertionResult TRedirectedChild::WaitForExit(std::chrono::milliseconds Timeout)
{
    if (os::WaitForAny(&FGuard, 1, static_cast<Cardinal>(Timeout.count())) == 0)
        return ::testing::AssertionSuccess();
    return testsupport::WaitTimedOut("the child's end", Timeout);
}

TPipeCollector::TPipeCollector(THandle Handle)
    : FHandle(Handle), FThread([this] { Run(); })
{
}

TPipeCollector::~TPipeCollector()
{
    FThread.join();
    CloseAndClear(FHandle);
}

void TPipeCollector::Run()
{
    char Buffer[4096];
    Cardinal Count = 0;
    while (os::ReadFile(FHandle, Buffer, sizeof(Buffer), Count)) {
        {
            std::lock_guard Lock(FLock);
            FData.append(Buffer, Count);
        }
    }
    std::lock_guard Lock(FLock);
    FEnded = true;
}

AnsiString TPipeCollector::Data() const
{
    std::lock_guard Lock(FLock);
    return FData;
}

std::size_t TPipeCollector::Size() const
{
    std::lock_guard Lock(FLock);
    return FData.size();
}

bool TPipeCollector::Ended() const
{
    std::lock_guard Lock(FLock);
    return FEnded;
}

::testing::AssertionResult TPipeCollector::WaitForSize(std::size_t Count, std::chrono::milliseconds Timeout)
{
    const std::string What = std::to_string(Count) + " bytes of output";
    auto Result = testsupport::WaitUntil(What, [&] { return Size() >= Count || Ended(); }, Timeout);
    if (Result && Size() < Count)
        return ::testing::AssertionFailure() << "the output ended after " << Size() << " of " << What;
    return Result;
}

::testing::AssertionResult TPipeCollector::WaitForEnd(std::chrono::milliseconds Timeout)
{
    return testsupport::WaitUntil("the end of the output", [&] { return Ended(); }, Timeout);
}

AnsiString Pattern(std::size_t Count, unsigned Seed)
{
    AnsiString Result(Count, '\0');
    std::uint32_t State = 0x9E3779B9u * (Seed + 1);
    for (char& Byte : Result) {
        State = State * 1664525u + 1013904223u;
        Byte = static_cast<char>(State >> 24);
    }
    return Result;
}
