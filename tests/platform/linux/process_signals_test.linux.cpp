// A child ended by a signal reports 128 + the signal number, unless the
// signal was TerminateProcess's.
#include <gtest/gtest.h>

#include <signal.h>

#include <platform/Process.h>

#include "support/ChildProcess.h"

using namespace cps;

using namespace testsupport;

namespace {

TEST(ProcessSignalsPosix, SignalEndsTheChildWith128PlusItsNumber)
{
    for (const int Signal : {SIGKILL, SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGPIPE}) {
        SCOPED_TRACE(Signal);
        TChildProcess Child({u"sleep"});
        ASSERT_TRUE(Child.Started()) << Child.StartError();
        ASSERT_EQ(kill(static_cast<pid_t>(Child.Info().dwProcessId), Signal), 0);
        EXPECT_EQ(Child.WaitForExit(), 128u + static_cast<Cardinal>(Signal));
    }
}

TEST(ProcessSignalsPosix, ChildStartsWithDefaultSignalHandling)
{
    // Ignored and blocked signals of the parent do not reach the child.
    struct sigaction Ignore{};
    Ignore.sa_handler = SIG_IGN;
    struct sigaction Old{};
    ASSERT_EQ(sigaction(SIGTERM, &Ignore, &Old), 0);
    sigset_t Block, OldMask;
    sigemptyset(&Block);
    sigaddset(&Block, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &Block, &OldMask), 0);
    TChildProcess Term({u"sleep"});
    TChildProcess User({u"sleep"});
    pthread_sigmask(SIG_SETMASK, &OldMask, nullptr);
    sigaction(SIGTERM, &Old, nullptr);
    ASSERT_TRUE(Term.Started() && User.Started());
    ASSERT_EQ(kill(static_cast<pid_t>(Term.Info().dwProcessId), SIGTERM), 0);
    ASSERT_EQ(kill(static_cast<pid_t>(User.Info().dwProcessId), SIGUSR1), 0);
    EXPECT_EQ(Term.WaitForExit(), 128u + SIGTERM);
    EXPECT_EQ(User.WaitForExit(), 128u + SIGUSR1);
}

TEST(ProcessSignalsPosix, TerminateCodeIsKeptOnlyForItsOwnKill)
{
    // A code given to TerminateProcess for an already ended child changes
    // nothing: the child's own exit code stays.
    TChildProcess Child({u"exit", u"3"});
    ASSERT_TRUE(Child.Started()) << Child.StartError();
    ASSERT_EQ(Child.WaitForExit(), 3u);
    os::TerminateProcess(Child.Info().hProcess, 77);
    EXPECT_EQ(Child.WaitForExit(), 3u);
}

}  // namespace
