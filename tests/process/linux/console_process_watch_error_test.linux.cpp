// A wait that fails in the watch loop of a redirected run is the run's error:
// it reaches the application's exception handler before OnTerminate, rather
// than the run passing off the exit code 0 as the child's. The system fails
// the wait for real: a poll of more descriptors than the process may have
// open is refused (EINVAL), and the console thread polls three while every
// other wait of the run polls at most two.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <exception>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Text.h>

#include <process/ConsoleProcess.h>
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

namespace {

using testsupport::WaitUntil;

class ConsoleProcessWatchError : public ::testing::Test {
protected:
    ConsoleProcessWatchError() { EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &FOriginal), 0); }
    ~ConsoleProcessWatchError() override
    {
        RestoreDescriptorLimit();
        Application->OnException = nullptr;
    }
    // Until restored, a wait for more than two handles fails, and no
    // descriptor can be opened.
    bool AllowTwoDescriptors()
    {
        rlimit Low = FOriginal;
        Low.rlim_cur = 2;
        return setrlimit(RLIMIT_NOFILE, &Low) == 0;
    }
    void RestoreDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &FOriginal); }

private:
    rlimit FOriginal{};
};

// What the run does after the failed wait, done once before the limit: a
// sanitizer's runtime opens descriptors for the checks it makes the first
// time round, and under the limit those would fail.
void RehearseTheErrorPath(TConsoleProcess& Process, std::vector<std::string>& Events)
{
    Process.SetCommandLine(testsupport::ChildCommandLine({u"exit", u"0"}));
    Process.Run();
    ASSERT_TRUE(WaitUntil("the end of the first run", [&] { return Process.State() == psReady && !Events.empty(); }));
    try {
        RaiseOSError(EINVAL, u"WaitForMultipleObjects");
    } catch (const EOSError& E) {
        try {
            std::rethrow_exception(std::make_exception_ptr(E));
        } catch (...) {
            Application->HandleException(&Process);
        }
    }
    Events.clear();
}

TEST_F(ConsoleProcessWatchError, AFailedWaitOfTheConsoleThreadReachesTheExceptionHandlerBeforeOnTerminate)
{
    TConsoleProcess Process(nullptr);
    Process.SetConsoleOptions({coOwnerData, coRedirect});
    String Echoed;
    Process.SetOnRead([&](TObject*, const String& S, bool) { Echoed += S; });
    std::vector<std::string> Events;
    Process.OnTerminate = [&](TObject*, Cardinal Code) { Events.push_back("terminate " + std::to_string(Code)); };
    Application->OnException = [&](TObject* Sender, const std::exception& E) {
        RestoreDescriptorLimit();
        EXPECT_EQ(Sender, &Process);
        const auto* OSError = dynamic_cast<const EOSError*>(&E);
        const bool WaitFailed = OSError && OSError->ErrorCode() == EINVAL &&
                                OSError->Message().find(u"WaitForMultipleObjects") != String::npos;
        Events.push_back(WaitFailed ? "wait failed" : E.what());
    };
    RehearseTheErrorPath(Process, Events);

    // A child that reads 4 KiB every 100 ms.
    Process.SetCommandLine(testsupport::ChildCommandLine({u"echo", u"100"}));
    Process.Run();
    ASSERT_TRUE(Process.WriteLn("ping"));
    ASSERT_TRUE(WaitUntil("the echo", [&] { return Echoed.find(u"ping") != String::npos; }));
    ASSERT_TRUE(AllowTwoDescriptors()) << errno;
    // Writes go straight into the pipe while it has room; once it is full
    // they are queued, which wakes the console thread: its next wait fails.
    const AnsiString Block(1024, 'x');
    int Accepted = 0;
    while (Accepted < 1000 && Process.Write(Block))
        ++Accepted;
    ASSERT_LT(Accepted, 1000) << "neither the pipe nor the input queue filled up";
    ASSERT_TRUE(WaitUntil("the end of the run", [&] { return Process.State() == psReady && !Events.empty(); }));
    RestoreDescriptorLimit();

    // The failed thread's end closes the child's input, so the child ends
    // too; its code was never read.
    const std::vector<std::string> Expected{"wait failed", "terminate 0"};
    EXPECT_EQ(Events, Expected);
}

}  // namespace
