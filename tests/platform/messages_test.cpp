// Notification windows, posting from any thread, the application's loop and
// its exception handler, and Synchronize.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <platform/Application.h>
#include <platform/Errors.h>
#include <platform/Messages.h>
#include <platform/Thread.h>

#include "support/Wait.h"

using namespace cps;
using testsupport::WaitUntil;

namespace {

using namespace std::chrono_literals;
using TClock = TApplication::TClock;

constexpr auto kPatience = 20s;
constexpr Cardinal kTestMessage = kUserMessage + 7;
constexpr Cardinal kMarker = kUserMessage + 8;

struct TReceived {
    Cardinal Msg;
    std::uintptr_t WParam;
    std::intptr_t LParam;
};

// A window that keeps what it receives.
class TRecordingWindow {
public:
    TRecordingWindow() : FHandle(AllocateHWnd([this](TMessage& Message) { Receive(Message); })) {}
    ~TRecordingWindow() { Destroy(); }
    TRecordingWindow(const TRecordingWindow&) = delete;
    TRecordingWindow& operator=(const TRecordingWindow&) = delete;

    THandle Handle() const { return FHandle; }
    void Destroy()
    {
        DeallocateHWnd(FHandle);
        FHandle = 0;
    }
    bool Post(Cardinal Msg, std::uintptr_t WParam = 0, std::intptr_t LParam = 0) const
    {
        return os::PostWindowMessage(FHandle, Msg, WParam, LParam);
    }
    std::vector<TReceived> Received;
    std::function<void(TMessage&)> OnMessage;

private:
    void Receive(TMessage& Message)
    {
        Received.push_back({Message.Msg, Message.WParam, Message.LParam});
        if (OnMessage)
            OnMessage(Message);
    }
    THandle FHandle;
};

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application->ProcessMessages();  // nothing left over from other tests
        Application->OnException = [this](TObject* Sender, const std::exception& E) {
            Reported.push_back({Sender, E.what()});
        };
    }
    void TearDown() override { Application->OnException = nullptr; }

    struct TReport {
        TObject* Sender;
        std::string Message;
    };
    std::vector<TReport> Reported;
};

TEST_F(MessagesTest, WindowsAreDistinctAndNeverZero)
{
    TRecordingWindow A;
    TRecordingWindow B;
    EXPECT_NE(A.Handle(), 0u);
    EXPECT_NE(B.Handle(), 0u);
    EXPECT_NE(A.Handle(), B.Handle());
    ASSERT_TRUE(A.Post(kTestMessage, 1, -1));
    ASSERT_TRUE(B.Post(kTestMessage, 2, -2));
    Application->ProcessMessages();
    ASSERT_EQ(A.Received.size(), 1u);
    ASSERT_EQ(B.Received.size(), 1u);
    EXPECT_EQ(A.Received[0].Msg, kTestMessage);
    EXPECT_EQ(A.Received[0].WParam, 1u);
    EXPECT_EQ(A.Received[0].LParam, -1);
    EXPECT_EQ(B.Received[0].WParam, 2u);
    EXPECT_EQ(B.Received[0].LParam, -2);
}

TEST_F(MessagesTest, PostsFromSeveralThreadsAreAllDeliveredInOrderPerSender)
{
    constexpr int kSenders = 4;
    constexpr int kPerSender = 5000;
    TRecordingWindow Window;
    std::atomic<int> Failures{0};
    std::vector<std::thread> Senders;
    for (int Sender = 0; Sender < kSenders; ++Sender) {
        Senders.emplace_back([&, Sender] {
            for (int I = 0; I < kPerSender; ++I) {
                if (!Window.Post(kTestMessage, static_cast<std::uintptr_t>(Sender), I))
                    ++Failures;
            }
        });
    }
    // The main thread pumps while the senders are still posting.
    const auto All = WaitUntil("every post delivered", [&] {
        return Window.Received.size() == static_cast<std::size_t>(kSenders * kPerSender);
    });
    for (std::thread& Sender : Senders)
        Sender.join();
    EXPECT_EQ(Failures.load(), 0);
    ASSERT_TRUE(All) << Window.Received.size() << " delivered";
    std::vector<std::intptr_t> Next(kSenders, 0);
    for (const TReceived& Message : Window.Received) {
        ASSERT_LT(Message.WParam, static_cast<std::uintptr_t>(kSenders));
        ASSERT_EQ(Message.LParam, Next[Message.WParam]) << "sender " << Message.WParam;
        ++Next[Message.WParam];
    }
}

TEST_F(MessagesTest, MessagesForADestroyedWindowAreDropped)
{
    TRecordingWindow Doomed;
    TRecordingWindow Witness;
    ASSERT_TRUE(Doomed.Post(kTestMessage, 1));
    ASSERT_TRUE(Doomed.Post(kTestMessage, 2));
    const THandle Old = Doomed.Handle();
    Doomed.Destroy();
    ASSERT_TRUE(Witness.Post(kMarker));
    ASSERT_TRUE(WaitUntil("the marker message", [&] { return !Witness.Received.empty(); }));
    Application->ProcessMessages();
    EXPECT_TRUE(Doomed.Received.empty());

    os::SetLastError(0);
    EXPECT_FALSE(os::PostWindowMessage(Old, kTestMessage, 0, 0));
    EXPECT_EQ(os::GetLastError(), kErrorInvalidWindowHandle);

    const THandle Fresh = AllocateHWnd([](TMessage&) {});
    EXPECT_NE(Fresh, Old) << "a destroyed window's handle is not handed out again at once";
    DeallocateHWnd(Fresh);
}

TEST_F(MessagesTest, WindowDestroyedByItsOwnMethodGetsNothingMore)
{
    TRecordingWindow Window;
    TRecordingWindow Witness;
    Window.OnMessage = [&](TMessage&) { Window.Destroy(); };
    ASSERT_TRUE(Window.Post(kTestMessage, 1));
    ASSERT_TRUE(Window.Post(kTestMessage, 2));
    ASSERT_TRUE(Window.Post(kTestMessage, 3));
    ASSERT_TRUE(Witness.Post(kMarker));
    ASSERT_TRUE(WaitUntil("the marker message", [&] { return !Witness.Received.empty(); }));
    ASSERT_EQ(Window.Received.size(), 1u);
    EXPECT_EQ(Window.Received[0].WParam, 1u);
}

TEST_F(MessagesTest, HandleMessageReturnsFalseAtTheDeadlineWhenNothingComes)
{
    for (const auto Wait : {0ms, 1ms, 60ms}) {
        const auto Start = TClock::now();
        EXPECT_FALSE(Application->HandleMessage(Start + Wait));
        const auto Waited = TClock::now() - Start;
        EXPECT_GE(Waited, Wait) << "returned before the deadline";
        EXPECT_LT(Waited, Wait + 5s) << "kept waiting after the deadline";
    }
}

TEST_F(MessagesTest, HandleMessageWakesForAMessagePostedFromAnotherThread)
{
    TRecordingWindow Window;
    std::thread Sender([&] { Window.Post(kTestMessage, 5); });
    const bool Handled = Application->HandleMessage(TClock::now() + kPatience);
    Sender.join();
    EXPECT_TRUE(Handled);
    ASSERT_EQ(Window.Received.size(), 1u);
    EXPECT_EQ(Window.Received[0].WParam, 5u);
}

TEST_F(MessagesTest, ProcessMessagesHandlesEverythingWaitingAndDoesNotWait)
{
    TRecordingWindow Window;
    for (int I = 0; I < 10; ++I)
        ASSERT_TRUE(Window.Post(kTestMessage, static_cast<std::uintptr_t>(I)));
    Application->ProcessMessages();
    EXPECT_EQ(Window.Received.size(), 10u);
    Application->ProcessMessages();  // returns at once with nothing to do
    EXPECT_EQ(Window.Received.size(), 10u);
    EXPECT_FALSE(Application->HandleMessage(TClock::now()));
}

TEST_F(MessagesTest, ExceptionsOfAWindowMethodGoToTheApplicationHandler)
{
    TRecordingWindow Window;
    Window.OnMessage = [](TMessage& Message) {
        if (Message.WParam == 1)
            throw EComponentError(u"handler failed");
        if (Message.WParam == 2)
            throw 42;  // not even a std::exception
    };
    ASSERT_TRUE(Window.Post(kTestMessage, 1));
    ASSERT_TRUE(Window.Post(kTestMessage, 2));
    ASSERT_TRUE(Window.Post(kTestMessage, 3));
    Application->ProcessMessages();
    EXPECT_EQ(Window.Received.size(), 3u) << "the loop goes on after an exception";
    ASSERT_EQ(Reported.size(), 2u);
    EXPECT_EQ(Reported[0].Sender, nullptr);
    EXPECT_EQ(Reported[0].Message, "handler failed");
    EXPECT_EQ(Reported[1].Message, "Unknown exception");

    // Without a handler each is shown, one line on standard error.
    Application->OnException = nullptr;
    ASSERT_TRUE(Window.Post(kTestMessage, 1));
    ASSERT_TRUE(Window.Post(kTestMessage, 2));
    ASSERT_TRUE(Window.Post(kTestMessage, 3));
    ::testing::internal::CaptureStderr();
    Application->ProcessMessages();
    const std::string Shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Window.Received.size(), 6u);
    EXPECT_EQ(Shown, "handler failed\nUnknown exception\n");
}

TEST_F(MessagesTest, HandleExceptionPassesTheSenderAndTheException)
{
    TObject Sender;
    try {
        throw EOSError(5, u"access denied");
    } catch (...) {
        Application->HandleException(&Sender);
    }
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0].Sender, &Sender);
    EXPECT_EQ(Reported[0].Message, "access denied");
    Application->HandleException(&Sender);  // outside a catch block: nothing to hand over
    EXPECT_EQ(Reported.size(), 1u);
}

TEST_F(MessagesTest, SynchronizeRunsTheMethodInTheMainThreadAndCarriesExceptionsBack)
{
    const std::thread::id Main = std::this_thread::get_id();
    std::atomic<bool> RanInMain{false};
    std::atomic<bool> WorkerDone{false};
    std::string Carried;
    std::thread Worker([&] {
        EXPECT_FALSE(IsMainThread());
        Synchronize([&] { RanInMain = std::this_thread::get_id() == Main; });
        try {
            Synchronize([] { throw EComponentError(u"from the main thread"); });
        } catch (const EComponentError& E) {
            Carried = E.what();
        }
        WorkerDone = true;
    });
    const auto Done = WaitUntil("the worker's Synchronize calls", [&] { return WorkerDone.load(); });
    Worker.join();
    ASSERT_TRUE(Done);
    EXPECT_TRUE(RanInMain);
    EXPECT_EQ(Carried, "from the main thread");
    EXPECT_TRUE(Reported.empty()) << "Synchronize's exceptions are not the application handler's";

    bool Direct = false;
    Synchronize([&] { Direct = true; });  // from the main thread: called at once
    EXPECT_TRUE(Direct);
}

TEST_F(MessagesTest, DefaultWindowProcAnswersZero)
{
    TRecordingWindow Window;
    TMessage Message{kTestMessage, 1, 2, 99};
    DefaultWindowProc(Window.Handle(), Message);
    EXPECT_EQ(Message.Result, 0);
}

TEST_F(MessagesTest, RunLoopsUntilTerminateAndNeverAfterIt)
{
    // Terminate is final: once called (here or by an earlier run of this
    // test in the same process) Run returns at once.
    const bool AlreadyTerminated = Application->Terminated();
    TRecordingWindow Window;
    Window.OnMessage = [](TMessage& Message) {
        if (Message.WParam == 3)
            Application->Terminate();
    };
    for (std::uintptr_t I = 1; I <= 4; ++I)
        ASSERT_TRUE(Window.Post(kTestMessage, I));
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Window.Received.size(), AlreadyTerminated ? 0u : 3u) << "Run stops right after Terminate";
    Application->Run();
    EXPECT_EQ(Window.Received.size(), AlreadyTerminated ? 0u : 3u) << "a terminated loop does not start again";
    Application->ProcessMessages();
    EXPECT_EQ(Window.Received.size(), 4u);
}

}  // namespace
