// The descriptor a GUI event loop watches: readable exactly while messages wait.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <platform/Application.h>
#include <platform/Handles.h>
#include <platform/Messages.h>

using namespace cps;

namespace {

bool Readable(THandle Handle)
{
    return os::WaitForAny(&Handle, 1, 0) == 0;
}

TEST(WakeHandleTest, IsReadableWhileMessagesWait)
{
    Application->ProcessMessages();
    const THandle Wake = Application->WakeHandle();
    ASSERT_GT(Wake, 2u);
    EXPECT_FALSE(Readable(Wake));

    int Received = 0;
    const THandle Window = AllocateHWnd([&](TMessage&) { ++Received; });
    std::thread Poster([&] {
        os::PostWindowMessage(Window, kUserMessage, 0, 0);
        os::PostWindowMessage(Window, kUserMessage, 0, 0);
    });
    // A GUI loop would sleep in poll() on it; so does this wait.
    EXPECT_EQ(os::WaitForAny(&Wake, 1, 20000), 0u);
    Poster.join();
    EXPECT_TRUE(Readable(Wake));
    EXPECT_TRUE(Application->HandleMessage(TApplication::TClock::now()));
    EXPECT_TRUE(Readable(Wake)) << "one message still waits";
    Application->ProcessMessages();
    EXPECT_EQ(Received, 2);
    EXPECT_FALSE(Readable(Wake));

    // HandleMessage leaves clearing it to its next call, which still finds a
    // message posted meanwhile, and then waits for the next one instead of
    // waking at once.
    os::PostWindowMessage(Window, kUserMessage, 0, 0);
    EXPECT_TRUE(Application->HandleMessage(TApplication::TClock::now()));
    os::PostWindowMessage(Window, kUserMessage, 0, 0);
    EXPECT_TRUE(Application->HandleMessage(TApplication::TClock::now()));
    EXPECT_EQ(Received, 4);
    const auto WaitUntil = TApplication::TClock::now() + std::chrono::milliseconds(20);
    EXPECT_FALSE(Application->HandleMessage(WaitUntil));
    EXPECT_GE(TApplication::TClock::now(), WaitUntil);
    EXPECT_FALSE(Readable(Wake));

    // Messages dropped with their window do not keep it readable.
    os::PostWindowMessage(Window, kUserMessage, 0, 0);
    EXPECT_TRUE(Readable(Wake));
    DeallocateHWnd(Window);
    EXPECT_FALSE(Readable(Wake));
}

}  // namespace
