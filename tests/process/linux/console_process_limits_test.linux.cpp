// Run when descriptors run out at any point of the start (pipes, the process,
// the watch and read threads): it raises, the component is back in psReady
// with nothing left open, and the next Run works.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Handles.h>

#include "Descriptors.h"
#include "RedirectedChild.h"
#include <process/ConsoleProcess.h>
#include "support/ChildProcess.h"
#include "support/TestChild.h"

using namespace cps;

using namespace std::chrono_literals;
using testsupport::WaitUntil;

namespace {

bool NoneOpenBeyond(const std::set<int>& Before)
{
    const std::set<int> After = descriptors::OpenDescriptors();
    return std::includes(Before.begin(), Before.end(), After.begin(), After.end());
}

// The descriptors open now that were not in Before, with what they refer to.
std::string Describe(const std::set<int>& Before)
{
    std::string Text;
    char Target[256];
    for (int Fd : descriptors::OpenDescriptors()) {
        if (Before.count(Fd))
            continue;
        const std::string Link = "/proc/self/fd/" + std::to_string(Fd);
        const ssize_t Size = readlink(Link.c_str(), Target, sizeof Target - 1);
        Text += std::to_string(Fd) + "=" + std::string(Target, Size > 0 ? static_cast<std::size_t>(Size) : 0) + " ";
    }
    return Text;
}

}  // namespace

TEST(ConsoleProcessExhausted, EveryFailedStartLeavesAConsistentComponent)
{
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect, coSeparateError});
    Process.SetCommandLine(testsupport::ChildCommandLine({u"lines", u"2", u"4"}));
    std::vector<Cardinal> ExitCodes;
    Process.OnTerminate = [&ExitCodes](TObject*, Cardinal ExitCode) { ExitCodes.push_back(ExitCode); };
    // The reaper of unwatched children starts with the first child whose last
    // handle is closed while it runs. The abandoned run below is no sure way:
    // its watch thread closes the child's input just before that handle, and
    // the child may end in between. So such a child is made here.
    const std::size_t Initial = descriptors::OpenDescriptors().size();
    {
        testsupport::TChildProcess Orphan({u"wait-stdin"});
        ASSERT_TRUE(Orphan.Started()) << Orphan.StartError();
        THandle Handle = Orphan.ExtractProcessHandle();
        ASSERT_TRUE(CloseAndClear(Handle));
        Orphan.CloseInput();
    }
    // Reaped: only the reaper's own descriptor stays.
    ASSERT_TRUE(WaitUntil("the orphan reaped", [&] { return descriptors::OpenDescriptors().size() <= Initial + 1; }));
    // A complete run and an abandoned one, so that everything else created
    // once per program (the queue) exists before descriptors are counted.
    Process.Run();
    ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    ExitCodes.clear();
    const std::set<int> Settled = descriptors::OpenDescriptors();
    Process.SetCommandLine(testsupport::ChildCommandLine({u"wait-stdin"}));
    Process.Run();
    Process.StopWaiting();
    ASSERT_TRUE(WaitUntil("the abandoned run's descriptors closed",
                          [&] { return descriptors::OpenDescriptors().size() <= Settled.size() + 1; }));
    // UBSan checks dynamic types by probing memory through a pipe, which
    // needs a free descriptor; types it has met once are in its cache.
    try {
        RaiseOSError(EMFILE, u"warm-up");
    } catch (const EOSError&) {
    }
    const std::set<int> Before = descriptors::OpenDescriptors();
    Process.SetCommandLine(testsupport::ChildCommandLine({u"lines", u"2", u"4"}));

    int Failures = 0;
    int FailuresAfterTheChildStarted = 0;
    bool Started = false;
    for (int Free = 0; Free < 64 && !Started; ++Free) {
        SCOPED_TRACE(Free);
        {
            descriptors::TDescriptorLimit Limit(Free);
            ASSERT_TRUE(Limit.Applied);
            const Cardinal LastChild = Process.ProcessInfo().dwProcessId;
            try {
                Process.Run();
                Started = true;
            } catch (const EOSError&) {
                ++Failures;
                // The child was created and a worker could not be.
                if (Process.ProcessInfo().dwProcessId != LastChild)
                    ++FailuresAfterTheChildStarted;
            }
        }
        if (Started)
            break;
        EXPECT_EQ(Process.State(), psReady);
        EXPECT_EQ(Process.ProcessInfo().hProcess, 0u);
        EXPECT_FALSE(Process.WriteLn("x"));
        // Workers that were started and then stopped close what they own when
        // they end, and the child, no longer watched, is reaped when it ends;
        // neither is announced by a message.
        EXPECT_TRUE(WaitUntil("the failed start's descriptors closed", [&] { return NoneOpenBeyond(Before); }))
            << Describe(Before);
    }
    ASSERT_TRUE(Started);
    EXPECT_GT(Failures, 0);
    EXPECT_GT(FailuresAfterTheChildStarted, 0);
    ASSERT_TRUE(WaitUntil("OnTerminate", [&] { return !ExitCodes.empty(); }));
    EXPECT_EQ(ExitCodes, std::vector<Cardinal>{0});
    EXPECT_TRUE(ExitCodes.size() == 1);
}
