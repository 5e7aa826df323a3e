// A program with an event loop of its own receives the component's events by
// watching the main thread's queue beside its own sources and calling
// Application->HandleDueMessages() when the queue is ready.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <platform/Application.h>
#include <platform/Text.h>

#include <process/CommandLine.h>
#include <process/ConsoleProcess.h>
#include "OwnLoop.h"
#include "support/TestChild.h"
#include "support/Wait.h"

using namespace cps;

namespace {

using TClock = std::chrono::steady_clock;

class OwnLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Process.SetConsoleOptions({coOwnerData, coRedirect});
        Process.SetOnRead([this](TObject*, const String& S, bool StartsOnNewLine) {
            if (StartsOnNewLine || Lines.empty())
                Lines.push_back(S);
            else
                Lines.back() = S;
            OnLine();
        });
        Process.OnTerminate = [this](TObject*, Cardinal Code) {
            ExitCode = Code;
            Ended = true;
        };
    }

    void Start(const std::vector<std::string>& Arguments)
    {
        std::vector<std::string> Line = {StringToUtf8(testsupport::ChildPath())};
        Line.insert(Line.end(), Arguments.begin(), Arguments.end());
        Process.SetCommandLine(Utf8ToString(BuildCommandLine(Line)));
        Process.Run();
    }

    // The program's loop, until the run has ended; fails at the deadline.
    ::testing::AssertionResult RunLoop()
    {
        const auto Deadline = TClock::now() + testsupport::kWaitLimit;
        while (!Ended) {
            switch (Loop.Wait(Deadline)) {
            case TOwnLoop::Messages: Application->HandleDueMessages(); ++MessageTurns; break;
            case TOwnLoop::Own: Loop.ClearOwn(); OnOwn(); break;
            case TOwnLoop::Timeout: return ::testing::AssertionFailure() << "the run did not end in the loop";
            }
        }
        return ::testing::AssertionSuccess();
    }

    TConsoleProcess Process{nullptr};
    TOwnLoop Loop;
    std::vector<String> Lines;
    std::function<void()> OnLine = [] {};
    std::function<void()> OnOwn = [] {};
    int MessageTurns = 0;
    bool Ended = false;
    Cardinal ExitCode = 0;
};

TEST_F(OwnLoopTest, TheComponentsEventsComeThroughTheProgramsLoop)
{
    Start({"lines", "500", "50"});
    ASSERT_TRUE(RunLoop());
    EXPECT_EQ(ExitCode, 0u);
    ASSERT_EQ(Lines.size(), 501u);
    EXPECT_EQ(Lines[0].size(), 49u);
    EXPECT_TRUE(Lines.back().empty());
    EXPECT_GT(MessageTurns, 0);
}

TEST_F(OwnLoopTest, TheLoopsOwnSourcesAreServedWhileOutputIsHandled)
{
    // Once output flows, the program's own source becomes ready; the loop
    // must get to it while the component still has output to hand out, not
    // only after the last of it. Handlers slower than the child make the
    // main thread the bottleneck, so that the reader always has more.
    bool Signalled = false;
    bool ServedWhileRunning = false;
    OnLine = [&] {
        const auto Until = TClock::now() + std::chrono::microseconds(200);
        while (TClock::now() < Until) {
        }
        if (!Signalled)
            Loop.SignalOwn();
        Signalled = true;
    };
    OnOwn = [&] { ServedWhileRunning = !Ended && Lines.size() < 5000; };
    Start({"lines", "5000", "80"});
    ASSERT_TRUE(RunLoop());
    EXPECT_TRUE(Signalled);
    EXPECT_TRUE(ServedWhileRunning);
    EXPECT_EQ(Lines.size(), 5001u);
}

TEST_F(OwnLoopTest, HandleDueMessagesLeavesWhatIsPostedMeanwhile)
{
    int Handled = 0;
    THandle Window = 0;
    Window = AllocateHWnd([&](TMessage&) {
        // Each message posts the next one, as a reader's follow-up does.
        if (++Handled < 100)
            os::PostWindowMessage(Window, kUserMessage, 0, 0);
    });
    os::PostWindowMessage(Window, kUserMessage, 0, 0);
    Application->HandleDueMessages();
    EXPECT_EQ(Handled, 1);
    EXPECT_EQ(Loop.Wait(TClock::now()), TOwnLoop::Messages) << "the follow-up still waits";
    Application->HandleDueMessages();
    EXPECT_EQ(Handled, 2);
    Application->ProcessMessages();
    EXPECT_EQ(Handled, 100);
    EXPECT_EQ(Loop.Wait(TClock::now()), TOwnLoop::Timeout);
    DeallocateHWnd(Window);
}

}  // namespace
