// The test child's report of inherited handles: it sees an inheritable pipe
// that a plain CreateProcessW passes on, and StartProcess passes none.
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>

#include <platform/Text.h>

#include "process_test_report.h"
#include "support/ChildProcess.h"
#include "support/TestChild.h"

using namespace cps;

using namespace testsupport;

namespace {

// Runs the child with every inheritable handle of this process inherited.
std::string ReportWithAllHandlesInherited()
{
    SECURITY_ATTRIBUTES Inheritable{sizeof Inheritable, nullptr, TRUE};
    HANDLE Read = nullptr, Write = nullptr;
    EXPECT_TRUE(CreatePipe(&Read, &Write, &Inheritable, 0));
    // Takes the read end back out of inheritance, so that of this pipe the child receives just the
    // write end.
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    Startup.hStdOutput = Write;
    Startup.hStdError = Write;
    String CommandLine = ChildCommandLine({u"report"});
    PROCESS_INFORMATION Process{};
    EXPECT_TRUE(CreateProcessW(nullptr, reinterpret_cast<LPWSTR>(CommandLine.data()), nullptr, nullptr, TRUE, 0,
                               nullptr, nullptr, &Startup, &Process));
    // This process's write end must be closed before the loop: while it is open the pipe never
    // breaks, and ReadFile would wait forever after the child's end.
    CloseHandle(Write);
    std::string Text;
    char Buffer[4096];
    DWORD Count = 0;
    // Reading comes before waiting for the process, because a child that had filled the pipe would
    // block in its write and never exit.
    while (ReadFile(Read, Buffer, sizeof Buffer, &Count, nullptr) && Count > 0)
        Text.append(Buffer, Count);
    CloseHandle(Read);
    WaitForSingleObject(Process.hProcess, INFINITE);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    return Text;
}

class TInheritablePipe {
public:
    TInheritablePipe()
    {
        SECURITY_ATTRIBUTES Inheritable{sizeof Inheritable, nullptr, TRUE};
        EXPECT_TRUE(CreatePipe(&Read, &Write, &Inheritable, 0));
    }
    ~TInheritablePipe()
    {
        CloseHandle(Read);
        CloseHandle(Write);
    }
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
};

// An inherited handle has the same value in the child as here, so comparing numbers is enough. A
// report without a handles line lists nothing.
bool Lists(const std::string& Report, HANDLE Handle)
{
    const std::size_t Line = Report.find("\nhandles");
    if (Line == std::string::npos)
        return false;
    std::istringstream Values(Report.substr(Line + 9, Report.find('\n', Line + 1) - Line - 9));
    for (std::uintptr_t Value; Values >> Value;)
        if (Value == reinterpret_cast<std::uintptr_t>(Handle))
            return true;
    return false;
}

TEST(ChildReportWin32, ListsPipesThatWereInherited)
{
    const TInheritablePipe Pipe;
    const std::string Report = ReportWithAllHandlesInherited();
    EXPECT_TRUE(Lists(Report, Pipe.Read)) << Report;
    EXPECT_TRUE(Lists(Report, Pipe.Write)) << Report;
}

// The inheritable pipe is open during the start, so a start that passed on every inheritable
// handle would show its values in the report.
TEST(ChildReportWin32, StartProcessPassesOnlyTheStandardHandles)
{
    const TInheritablePipe Pipe;
    TChildProcess Child({u"report"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 0u);
    ASSERT_TRUE(Child.WaitForOutputEnd());
    EXPECT_EQ(process_test::ReportedItem(Child, "handles"), "") << Child.Output();
}

}  // namespace
