#include "support/ChildProcess.h"

#include <platform/Errors.h>
#include <platform/Handles.h>

#include "support/TestChild.h"

using namespace cps;

namespace testsupport {
namespace {

// A pipe whose child end is inheritable; the parent end is not.
bool ChildPipe(THandle& ParentEnd, THandle& ChildEnd, bool ChildReads)
{
    THandle Read = 0, Write = 0;
    if (!os::CreatePipe(Read, Write, false))
        return false;
    THandle& Inherited = ChildReads ? Read : Write;
    THandle Copy = 0;
    if (!os::DuplicateHandle(Inherited, Copy, true, true)) {
        os::CloseHandle(ChildReads ? Write : Read);
        return false;
    }
    Inherited = Copy;
    ParentEnd = ChildReads ? Write : Read;
    ChildEnd = Inherited;
    return true;
}

}  // namespace

String EnvironmentBlock(const std::vector<String>& Entries)
{
    String Block;
    for (const String& Entry : Entries) {
        Block += Entry;
        Block += u'\0';
    }
    Block += u'\0';
    return Block;
}

TChildProcess::TChildProcess(const std::vector<String>& Arguments, const TChildOptions& Options)
{
    THandle ChildIn = 0, ChildOut = 0, ChildErr = 0;
    const bool Piped = ChildPipe(FInput, ChildIn, true) && ChildPipe(FOut.Read, ChildOut, false) &&
                       (!Options.SeparateError || ChildPipe(FErr.Read, ChildErr, false));
    if (!Piped) {
        FStartError = os::GetLastError();
    } else {
        String CommandLine = Options.CommandLine.empty() ? ChildCommandLine(Arguments) : Options.CommandLine;
        os::TStartRequest Request;
        Request.ApplicationName = Options.ApplicationName ? Options.ApplicationName->c_str() : nullptr;
        Request.CommandLine = CommandLine.data();
        Request.CreationFlags = Options.CreationFlags;
        Request.Environment = Options.Environment ? Options.Environment->c_str() : nullptr;
        Request.CurrentDirectory = Options.CurrentDirectory ? Options.CurrentDirectory->c_str() : nullptr;
        Request.RedirectStandardHandles = true;
        Request.StandardInput = ChildIn;
        Request.StandardOutput = ChildOut;
        Request.StandardError = Options.SeparateError ? ChildErr : ChildOut;
        FStarted = os::StartProcess(Request, FInfo);
        if (!FStarted)
            FStartError = os::GetLastError();
    }
    CloseAndClear(ChildIn);
    CloseAndClear(ChildOut);
    CloseAndClear(ChildErr);
    if (FOut.Read)
        FOut.Reader = std::thread([this] { Collect(FOut); });
    else
        FOut.Ended = true;
    if (FErr.Read)
        FErr.Reader = std::thread([this] { Collect(FErr); });
    else
        FErr.Ended = true;
}

TChildProcess::~TChildProcess()
{
    if (FStarted)
        Kill();
    CloseInput();
    StopReaders();
    CloseAndClear(FInfo.hProcess);
    CloseAndClear(FInfo.hThread);
}

void TChildProcess::Collect(TStream& Stream)
{
    char Buffer[4096];
    Cardinal Count = 0;
    while (os::ReadFile(Stream.Read, Buffer, sizeof Buffer, Count)) {
        std::lock_guard<std::mutex> Guard(FLock);
        Stream.Bytes.append(Buffer, Count);
        FChanged.notify_all();
    }
    std::lock_guard<std::mutex> Guard(FLock);
    Stream.Ended = true;
    FChanged.notify_all();
}

void TChildProcess::StopReaders()
{
    // The child is gone; its pipes end once every copy of their write ends
    // (also in its descendants) is closed.
    for (TStream* Stream : {&FOut, &FErr}) {
        if (Stream->Reader.joinable())
            Stream->Reader.join();
        CloseAndClear(Stream->Read);
    }
}

bool TChildProcess::WriteInput(const std::string& Bytes)
{
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        Cardinal Written = 0;
        if (!FInput || !os::WriteFile(FInput, Bytes.data() + Done, static_cast<Cardinal>(Bytes.size() - Done), Written))
            return false;
        Done += Written;
    }
    return true;
}

void TChildProcess::CloseInput()
{
    CloseAndClear(FInput);
}

::testing::AssertionResult TChildProcess::WaitForOutput(const std::string& Text, TMilliseconds Timeout)
{
    std::unique_lock<std::mutex> Guard(FLock);
    const auto Found = [&] { return FOut.Bytes.find(Text) != std::string::npos; };
    if (FChanged.wait_for(Guard, Timeout, [&] { return Found() || FOut.Ended; }) && Found())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (FOut.Ended ? "the output ended" : "waited " + std::to_string(Timeout.count()) + " ms")
                                         << " without \"" << Text << "\"; it holds \"" << FOut.Bytes << "\"";
}

::testing::AssertionResult TChildProcess::WaitForOutputEnd(TMilliseconds Timeout)
{
    std::unique_lock<std::mutex> Guard(FLock);
    if (FChanged.wait_for(Guard, Timeout, [&] { return FOut.Ended && FErr.Ended; }))
        return ::testing::AssertionSuccess();
    return WaitTimedOut("the end of the child's output", Timeout);
}

std::string TChildProcess::Output() const
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FOut.Bytes;
}

std::string TChildProcess::ErrorOutput() const
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FErr.Bytes;
}

std::vector<std::string> TChildProcess::OutputLines(const std::string& Prefix) const
{
    const std::string Text = Output();
    std::vector<std::string> Lines;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (Line.compare(0, Prefix.size(), Prefix) == 0)
            Lines.push_back(Line);
        Start = End + 1;
    }
    return Lines;
}

THandle TChildProcess::ExtractProcessHandle()
{
    const THandle Handle = FInfo.hProcess;
    FInfo.hProcess = 0;
    return Handle;
}

std::optional<Cardinal> TChildProcess::WaitForExit(TMilliseconds Timeout)
{
    if (!FStarted || FInfo.hProcess == 0)
        return std::nullopt;
    const Cardinal Result = os::WaitForAny(&FInfo.hProcess, 1, static_cast<Cardinal>(Timeout.count()));
    Cardinal Code = 0;
    if (Result != 0 || !os::GetExitCodeProcess(FInfo.hProcess, Code))
        return std::nullopt;
    return Code;
}

void TChildProcess::Kill()
{
    Cardinal Code = 0;
    if (!FStarted || FInfo.hProcess == 0)
        return;
    if (os::GetExitCodeProcess(FInfo.hProcess, Code) && Code == os::kStillActive)
        os::TerminateProcess(FInfo.hProcess, 1);
    WaitForExit();
}

}  // namespace testsupport
