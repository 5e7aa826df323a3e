// A child started without watching has its handles closed at once; once it
// has ended, a later process may get its id. Terminate, TerminateTree and
// CloseApplication must then leave that process alone, and, as the child led
// a process group of its own, the group the later process leads with that id
// too. The id is handed to
// the later process for real: the test runs again in a user and pid
// namespace of its own, where the next pid can be chosen (ns_last_pid).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <platform/Errors.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/ChildProcess.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

using namespace std::chrono_literals;

namespace {

const char* const InsideVariable = "CPS_TEST_IN_PID_NAMESPACE";
const char16_t* const Namespace = u"unshare --user --map-root-user --pid --fork --mount --mount-proc ";

// Makes the next process of this pid namespace get Pid.
bool NextPidIs(Cardinal Pid)
{
    std::FILE* File = std::fopen("/proc/sys/kernel/ns_last_pid", "w");
    if (!File)
        return false;
    const bool Written = std::fprintf(File, "%u", Pid - 1) > 0;
    return std::fclose(File) == 0 && Written;
}

// Inside the namespace: the component's unwatched child ends, a test child
// of this program gets its id, and the three operations are tried on it.
void TryTheOperationsOnAStrangerWithTheChildsId()
{
    TConsoleProcess Process(nullptr);
    Process.SetWaitForTerminate(false);
    Process.SetCreationFlags(Process.CreationFlags() + TCPSFlags{cfNewProcGroup});
    Process.SetCommandLine(testsupport::ChildCommandLine({u"exit", u"0"}));
    Process.Run();
    ASSERT_EQ(Process.State(), psRunning);
    const Cardinal Pid = Process.ProcessInfo().dwProcessId;
    ASSERT_TRUE(testsupport::WaitUntil("the child reaped", [Pid] {
        return kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH;
    }));

    // Threads of this program take pids too: a try that lost the id to one
    // is made again.
    std::unique_ptr<testsupport::TChildProcess> Stranger;
    testsupport::TChildOptions OwnGroup;
    OwnGroup.CreationFlags |= os::kCreateNewProcessGroup;
    for (int Try = 0; Try < 10 && !(Stranger && Stranger->Info().dwProcessId == Pid); ++Try) {
        ASSERT_TRUE(NextPidIs(Pid)) << "ns_last_pid: errno " << errno;
        Stranger = std::make_unique<testsupport::TChildProcess>(std::vector<String>{u"sleep"}, OwnGroup);
        ASSERT_TRUE(Stranger->Started()) << Stranger->StartError();
    }
    ASSERT_EQ(Stranger->Info().dwProcessId, Pid) << "the stranger did not get the child's id";

    EXPECT_FALSE(Process.CloseApplication(false));
    EXPECT_FALSE(Process.CloseApplication(true));
    try {
        Process.Terminate();
        ADD_FAILURE() << "Terminate of an ended child did not raise";
    } catch (const EOSError& E) {
        EXPECT_EQ(E.ErrorCode(), static_cast<Cardinal>(ESRCH)) << StringToUtf8(E.Message());
    }
    EXPECT_TRUE(Process.TerminateTree()) << "nothing of the child's was left";

    // Untouched, it still runs; it ends with the code of this kill.
    EXPECT_FALSE(Stranger->WaitForExit(0ms)) << "the stranger was ended";
    os::TerminateProcess(Stranger->Info().hProcess, 77);
    EXPECT_EQ(Stranger->WaitForExit(), 77u);
}

std::string ThisProgram()
{
    char Path[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path);
    return Length > 0 ? std::string(Path, static_cast<std::size_t>(Length)) : std::string();
}

TEST(ReusedProcessIdPosix, AProcessThatTookTheChildsIdIsLeftAlone)
{
    if (std::getenv(InsideVariable)) {
        TryTheOperationsOnAStrangerWithTheChildsId();
        return;
    }
    testsupport::TChildOptions Probe;
    Probe.CommandLine = String(Namespace) + u"true";
    testsupport::TChildProcess Namespaces({}, Probe);
    if (!Namespaces.Started() || Namespaces.WaitForExit() != 0u)
        GTEST_SKIP() << "no user and pid namespace can be made here: " << Namespaces.Output();

    const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
    testsupport::TChildOptions Inside;
    Inside.CommandLine = String(Namespace) + u"env " + Utf8ToString(InsideVariable) + u"=1 " +
                         testsupport::QuoteArgument(Utf8ToString(ThisProgram())) + u" --gtest_filter=" +
                         Utf8ToString(Test->test_suite_name()) + u"." + Utf8ToString(Test->name());
    testsupport::TChildProcess Run({}, Inside);
    ASSERT_TRUE(Run.Started()) << Run.StartError();
    EXPECT_EQ(Run.WaitForExit(), 0u) << Run.Output();
    ASSERT_TRUE(Run.WaitForOutputEnd());
    EXPECT_NE(Run.Output().find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output();
}

}  // namespace
