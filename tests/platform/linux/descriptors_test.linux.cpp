// Handles on Linux are descriptors: never 0..2, and never inherited by a
// program started with exec.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <platform/Handles.h>

using namespace cps;

namespace {

bool CloseOnExec(THandle Handle)
{
    const int Flags = fcntl(static_cast<int>(Handle), F_GETFD);
    return Flags >= 0 && (Flags & FD_CLOEXEC) != 0;
}

// Closes the standard streams for the test and puts them back afterwards.
class StandardStreamsClosed : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int Fd = 0; Fd < 3; ++Fd) {
            Saved[Fd] = fcntl(Fd, F_DUPFD_CLOEXEC, 10);
            close(Fd);
        }
    }
    void TearDown() override
    {
        for (int Fd = 0; Fd < 3; ++Fd) {
            if (Saved[Fd] >= 0) {
                dup2(Saved[Fd], Fd);
                close(Saved[Fd]);
            }
        }
    }
    int Saved[3] = {-1, -1, -1};
};

TEST_F(StandardStreamsClosed, NewHandlesStayAboveTheStandardStreams)
{
    THandle Read = 0, Write = 0;
    const bool Piped = os::CreatePipe(Read, Write, true);
    const THandle Event = os::CreateManualResetEvent();
    THandle Copy = 0;
    const bool Duplicated = Piped && os::DuplicateHandle(Write, Copy, true, false);
    // Checked after the streams are back, so that failures can be printed.
    TearDown();
    Saved[0] = Saved[1] = Saved[2] = -1;
    ASSERT_TRUE(Piped);
    ASSERT_TRUE(Duplicated);
    for (const THandle Handle : {Read, Write, Event, Copy}) {
        EXPECT_GT(Handle, 2u);
        EXPECT_TRUE(CloseOnExec(Handle)) << "handle " << Handle << " would leak into a child";
    }
    for (THandle Handle : {Read, Write, Event, Copy})
        EXPECT_TRUE(CloseAndClear(Handle));
}

TEST(DescriptorsTest, StandardStreamsAreNeverTakenForHandles)
{
    for (const THandle Stream : {0u, 1u, 2u}) {
        SCOPED_TRACE(Stream);
        EXPECT_FALSE(os::CloseHandle(Stream));
        EXPECT_EQ(os::WaitForAny(&Stream, 1, 0), kWaitFailed);
        EXPECT_FALSE(os::SetEvent(Stream));
    }
    EXPECT_NE(fcntl(0, F_GETFD), -1) << "stdin is still open";
    EXPECT_NE(fcntl(1, F_GETFD), -1) << "stdout is still open";
}

}  // namespace
