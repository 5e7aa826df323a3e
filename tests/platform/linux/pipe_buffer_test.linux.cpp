// A pipe asked for a larger buffer: the writer runs ahead of the reader by
// that much, and what the pipe held before the change stays, in order.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <platform/Errors.h>
#include <platform/Handles.h>

using namespace cps;

namespace {

int Descriptor(THandle Handle) { return static_cast<int>(Handle); }

std::string Pattern(std::size_t Size)
{
    std::string Bytes(Size, '\0');
    for (std::size_t I = 0; I < Size; ++I)
        Bytes[I] = static_cast<char>(I * 7 % 251);
    return Bytes;
}

TEST(PipeBufferTest, AnEnlargedPipeTakesAWriterAheadAndKeepsWhatItHeld)
{
    THandle Read = 0;
    THandle Write = 0;
    ASSERT_TRUE(os::CreatePipe(Read, Write, false));
    const int Before = fcntl(Descriptor(Read), F_GETPIPE_SZ);
    ASSERT_GT(Before, 0);
    // The writes must not wait: a pipe without room makes them fail at once.
    ASSERT_EQ(fcntl(Descriptor(Write), F_SETFL, O_NONBLOCK), 0);

    constexpr std::size_t kEnlarged = 1024 * 1024;
    const std::string Bytes = Pattern(kEnlarged);
    const auto WriteFrom = [&](std::size_t From, std::size_t To) {
        while (From < To) {
            const ssize_t Written = write(Descriptor(Write), Bytes.data() + From, To - From);
            if (Written <= 0)
                return From;
            From += static_cast<std::size_t>(Written);
        }
        return From;
    };
    // The default buffer fills up...
    const std::size_t Held = WriteFrom(0, kEnlarged);
    EXPECT_EQ(Held, static_cast<std::size_t>(Before)) << "the default buffer is full";

    // ...and once enlarged it takes the rest without a read in between.
    os::EnlargePipeBuffer(Read, kEnlarged);
    EXPECT_EQ(fcntl(Descriptor(Read), F_GETPIPE_SZ), static_cast<int>(kEnlarged));
    EXPECT_EQ(WriteFrom(Held, kEnlarged), kEnlarged);

    std::string Received;
    char Buffer[65536];
    Cardinal Count = 0;
    CloseAndClear(Write);
    while (os::ReadFile(Read, Buffer, sizeof Buffer, Count))
        Received.append(Buffer, Count);
    EXPECT_EQ(os::GetLastError(), kErrorBrokenPipe);
    EXPECT_TRUE(Received == Bytes) << "every byte once, in order (" << Received.size() << " read)";
    CloseAndClear(Read);
}

TEST(PipeBufferTest, ASizeThePipeCannotTakeLeavesItWorking)
{
    THandle Read = 0;
    THandle Write = 0;
    ASSERT_TRUE(os::CreatePipe(Read, Write, false));
    const int Before = fcntl(Descriptor(Read), F_GETPIPE_SZ);
    // Beyond what the system gives any pipe, and a handle that is no pipe:
    // both are refused, quietly.
    os::EnlargePipeBuffer(Read, 0xFFFFFFFFu);
    os::EnlargePipeBuffer(0, 65536);
    EXPECT_EQ(fcntl(Descriptor(Read), F_GETPIPE_SZ), Before);

    Cardinal Count = 0;
    ASSERT_TRUE(os::WriteFile(Write, "still a pipe", 12, Count));
    char Buffer[32];
    ASSERT_TRUE(os::ReadFile(Read, Buffer, sizeof Buffer, Count));
    EXPECT_EQ(std::string(Buffer, Count), "still a pipe");
    CloseAndClear(Read);
    CloseAndClear(Write);
}

}  // namespace
