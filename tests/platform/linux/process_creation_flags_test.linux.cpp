// Priority classes and process groups on Linux: nice values, process groups
// and sessions of the started child.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <platform/Process.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

int NiceOf(Cardinal ProcessId)
{
    std::ifstream Stat("/proc/" + std::to_string(ProcessId) + "/stat");
    std::string Text;
    std::getline(Stat, Text);
    // Fields after the command: state ppid pgrp session tty tpgid flags
    // minflt cminflt majflt cmajflt utime stime cutime cstime priority nice.
    std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
    std::string Field;
    for (int I = 0; I < 16; ++I)
        Fields >> Field;
    int Nice = 99;
    Fields >> Nice;
    return Nice;
}

int CurrentThreadNice()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

// Whether this program may raise a thread's priority to Nice (root or
// CAP_SYS_NICE may, others may not): tried on a throwaway thread.
bool MayRaiseTo(int Nice)
{
    bool Allowed = false;
    std::thread([&] { Allowed = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Nice) == 0; }).join();
    return Allowed;
}

TEST(ProcessCreationFlagsPosix, PriorityClassBecomesTheChildsNiceValue)
{
    const int Own = CurrentThreadNice();
    const struct {
        Cardinal Class;
        int Nice;
    } Cases[] = {
        {os::kIdlePriorityClass, 19},         {os::kBelowNormalPriorityClass, 5},
        {os::kNormalPriorityClass, 0},        {os::kAboveNormalPriorityClass, -5},
        {os::kHighPriorityClass, -10},        {os::kRealtimePriorityClass, -15},
        {0, Own},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Class);
        // A raise that is not permitted is dropped: the child keeps ours.
        const int Expected = Case.Nice >= Own || MayRaiseTo(Case.Nice) ? Case.Nice : Own;
        TChildOptions Options;
        Options.CreationFlags = Case.Class | os::kCreateUnicodeEnvironment;
        TChildProcess Child({u"wait-stdin"}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        EXPECT_EQ(NiceOf(Child.Info().dwProcessId), Expected);
        EXPECT_EQ(CurrentThreadNice(), Own) << "the caller's priority is untouched";
        Child.CloseInput();
        EXPECT_EQ(Child.WaitForExit(), 0u);
    }
}

TEST(ProcessCreationFlagsPosix, NewProcessGroupAndSession)
{
    const struct {
        Cardinal Flags;
        bool OwnGroup;
        bool OwnSession;
    } Cases[] = {
        {0, false, false},
        {os::kCreateNewProcessGroup, true, false},
        {os::kCreateNewConsole, true, true},
        {os::kDetachedProcess, true, true},
        {os::kDetachedProcess | os::kCreateNewProcessGroup, true, true},
        {os::kCreateSuspended | os::kCreateDefaultErrorMode | os::kCreateSeparateWowVdm | os::kCreateSharedWowVdm,
         false, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Flags);
        TChildOptions Options;
        Options.CreationFlags = Case.Flags | os::kCreateUnicodeEnvironment;
        TChildProcess Child({u"wait-stdin"}, Options);
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        const auto Pid = static_cast<pid_t>(Child.Info().dwProcessId);
        EXPECT_EQ(getpgid(Pid) == Pid, Case.OwnGroup);
        EXPECT_EQ(getpgid(Pid) == getpgid(0), !Case.OwnGroup);
        EXPECT_EQ(getsid(Pid) == Pid, Case.OwnSession);
        EXPECT_EQ(getsid(Pid) == getsid(0), !Case.OwnSession);
        Child.CloseInput();
        // Not suspended: it runs and ends by itself.
        EXPECT_EQ(Child.WaitForExit(), 0u);
    }
}

}  // namespace
