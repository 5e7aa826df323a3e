// Anonymous pipes: data, end of data, writing without a reader, duplication,
// closing and reads that can be stopped.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <platform/Errors.h>
#include <platform/Handles.h>

using namespace cps;

namespace {

// Both ends of a pipe, closed at the end of the test.
struct TPipe {
    TPipe(bool Inheritable = false) { Created = os::CreatePipe(Read, Write, Inheritable); }
    ~TPipe()
    {
        CloseAndClear(Read);
        CloseAndClear(Write);
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    bool Created = false;
    THandle Read = 0;
    THandle Write = 0;
};

bool WriteAll(THandle Handle, const std::string& Bytes)
{
    Cardinal Written = 0;
    return os::WriteFile(Handle, Bytes.data(), static_cast<Cardinal>(Bytes.size()), Written) &&
           Written == Bytes.size();
}

// Reads until the pipe reports its end; the error that ended it in EndError.
std::string ReadToEnd(THandle Handle, Cardinal& EndError)
{
    std::string Result;
    char Buffer[1024];
    Cardinal Read = 0;
    while (os::ReadFile(Handle, Buffer, sizeof Buffer, Read))
        Result.append(Buffer, Read);
    EndError = os::GetLastError();
    return Result;
}

TEST(PipesTest, BytesArriveInOrderAndTheEndIsABrokenPipe)
{
    for (const bool Inheritable : {false, true}) {
        SCOPED_TRACE(Inheritable ? "inheritable" : "private");
        TPipe Pipe(Inheritable);
        ASSERT_TRUE(Pipe.Created) << os::GetLastError();
        EXPECT_NE(Pipe.Read, 0u);
        EXPECT_NE(Pipe.Write, 0u);
        EXPECT_NE(Pipe.Read, Pipe.Write);
        const std::string First("one\0two", 7);
        ASSERT_TRUE(WriteAll(Pipe.Write, First));
        ASSERT_TRUE(WriteAll(Pipe.Write, "three"));

        char Buffer[4];
        Cardinal Read = 99;
        ASSERT_TRUE(os::ReadFile(Pipe.Read, Buffer, sizeof Buffer, Read));
        EXPECT_EQ(std::string(Buffer, Read), "one" + std::string(1, '\0')) << "a read takes at most its size";
        ASSERT_TRUE(CloseAndClear(Pipe.Write));
        Cardinal EndError = 0;
        EXPECT_EQ(ReadToEnd(Pipe.Read, EndError), "twothree") << "what was written before the close arrives";
        EXPECT_EQ(EndError, kErrorBrokenPipe);
        EXPECT_FALSE(os::ReadFile(Pipe.Read, Buffer, sizeof Buffer, Read));
        EXPECT_EQ(os::GetLastError(), kErrorBrokenPipe) << "the end stays";
    }
}

TEST(PipesTest, WritingWithoutAReaderFailsWithNoDataAndTheProcessLives)
{
    // In the main thread and in another one: a signal for the broken pipe
    // would go to the writing thread.
    for (const bool InWorker : {false, true}) {
        SCOPED_TRACE(InWorker ? "worker thread" : "main thread");
        TPipe Pipe;
        ASSERT_TRUE(Pipe.Created);
        ASSERT_TRUE(CloseAndClear(Pipe.Read));
        bool Result = true;
        Cardinal Error = 0;
        auto Write = [&] {
            Cardinal Written = 0;
            Result = os::WriteFile(Pipe.Write, "lost", 4, Written);
            Error = os::GetLastError();
            // And again: every later write fails the same way.
            if (os::WriteFile(Pipe.Write, "lost", 4, Written) || os::GetLastError() != kErrorNoData)
                Error = 0;
        };
        if (InWorker)
            std::thread(Write).join();
        else
            Write();
        EXPECT_FALSE(Result);
        EXPECT_EQ(Error, kErrorNoData);
    }
}

TEST(PipesTest, LargeWritesArriveWholeThroughAFullPipe)
{
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Created);
    std::string Bytes(1 << 20, '\0');
    for (std::size_t I = 0; I < Bytes.size(); ++I)
        Bytes[I] = static_cast<char>(I * 7 + I / 251);
    // The writer blocks while the pipe is full and the reader empties it.
    bool Written = false;
    std::thread Writer([&] {
        Written = WriteAll(Pipe.Write, Bytes);
        CloseAndClear(Pipe.Write);
    });
    Cardinal EndError = 0;
    const std::string Received = ReadToEnd(Pipe.Read, EndError);
    Writer.join();
    EXPECT_TRUE(Written);
    EXPECT_EQ(EndError, kErrorBrokenPipe);
    EXPECT_TRUE(Received == Bytes) << Received.size() << " bytes received";
}

TEST(PipesTest, AStoppableReadEndsAtTheWritersEndOrAtAStop)
{
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Created);
    THandle Stop = os::CreateManualResetEvent();
    ASSERT_NE(Stop, 0u);
    char Buffer[4];
    Cardinal Read = 0;

    // Unstopped, it reads as ReadFile does: at most its size, in order (a
    // read that finds data waiting takes it without waiting itself).
    ASSERT_TRUE(WriteAll(Pipe.Write, "abcdef"));
    ASSERT_TRUE(os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Read));
    EXPECT_EQ(std::string(Buffer, Read), "abcd");
    ASSERT_TRUE(os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Read));
    EXPECT_EQ(std::string(Buffer, Read), "ef");

    // A read that waits for data gets what is written later.
    auto Waiting = std::async(std::launch::async, [&] {
        Cardinal Count = 0;
        return os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Count)
                   ? std::string(Buffer, Count)
                   : "failed: " + std::to_string(os::GetLastError());
    });
    ASSERT_TRUE(WriteAll(Pipe.Write, "gh"));
    ASSERT_EQ(Waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(Waiting.get(), "gh");

    // A read that waits on an empty pipe ends at the stop, and every later
    // one fails at once, though the writer is still there.
    auto Stopped = std::async(std::launch::async, [&] {
        Cardinal Count = 0;
        return os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Count) ? 0u : os::GetLastError();
    });
    ASSERT_TRUE(os::StopRead(Stop));
    const bool Ended = Stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!Ended) {
        EXPECT_TRUE(WriteAll(Pipe.Write, "x"));  // lets the read return before the test fails
    }
    ASSERT_TRUE(Ended) << "the stop did not end the read";
    EXPECT_EQ(Stopped.get(), kErrorOperationAborted);
    EXPECT_FALSE(os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Read));
    EXPECT_EQ(os::GetLastError(), kErrorOperationAborted);
    CloseAndClear(Stop);

    // The writer's end comes after the data written before it.
    Stop = os::CreateManualResetEvent();
    ASSERT_NE(Stop, 0u);
    ASSERT_TRUE(WriteAll(Pipe.Write, "end"));
    ASSERT_TRUE(CloseAndClear(Pipe.Write));
    ASSERT_TRUE(os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Read));
    EXPECT_EQ(std::string(Buffer, Read), "end");
    EXPECT_FALSE(os::ReadFileUnlessStopped(Pipe.Read, Stop, Buffer, sizeof Buffer, Read));
    EXPECT_EQ(os::GetLastError(), kErrorBrokenPipe);
    CloseAndClear(Stop);
}

TEST(PipesTest, ADuplicateKeepsThePipeOpenUntilBothAreClosed)
{
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Created);
    THandle Copy = 0;
    ASSERT_TRUE(os::DuplicateHandle(Pipe.Write, Copy, false, false));
    EXPECT_NE(Copy, 0u);
    EXPECT_NE(Copy, Pipe.Write);
    ASSERT_TRUE(CloseAndClear(Pipe.Write));
    ASSERT_TRUE(WriteAll(Copy, "via copy"));
    ASSERT_TRUE(CloseAndClear(Copy));
    Cardinal EndError = 0;
    EXPECT_EQ(ReadToEnd(Pipe.Read, EndError), "via copy");
    EXPECT_EQ(EndError, kErrorBrokenPipe);
}

TEST(PipesTest, DuplicatingWithCloseSourceHandsTheEndOver)
{
    TPipe Pipe;
    ASSERT_TRUE(Pipe.Created);
    THandle Moved = 0;
    ASSERT_TRUE(os::DuplicateHandle(Pipe.Read, Moved, true, true));
    Pipe.Read = 0;  // closed by the call
    ASSERT_TRUE(WriteAll(Pipe.Write, "moved"));
    ASSERT_TRUE(CloseAndClear(Pipe.Write));
    Cardinal EndError = 0;
    EXPECT_EQ(ReadToEnd(Moved, EndError), "moved");
    EXPECT_EQ(EndError, kErrorBrokenPipe);
    EXPECT_TRUE(CloseAndClear(Moved));

    // Only one end open, and it is the copy: the original no longer counts
    // as a reader.
    TPipe Second;
    ASSERT_TRUE(Second.Created);
    THandle Reader = 0;
    ASSERT_TRUE(os::DuplicateHandle(Second.Read, Reader, false, true));
    Second.Read = 0;
    ASSERT_TRUE(CloseAndClear(Reader));
    Cardinal Written = 0;
    EXPECT_FALSE(os::WriteFile(Second.Write, "x", 1, Written));
    EXPECT_EQ(os::GetLastError(), kErrorNoData);
}

TEST(PipesTest, CloseAndClearClearsOnlyWhatItClosed)
{
    THandle None = 0;
    EXPECT_TRUE(CloseAndClear(None)) << "nothing to close";
    EXPECT_EQ(None, 0u);

    TPipe Pipe;
    ASSERT_TRUE(Pipe.Created);
    THandle Read = Pipe.Read;
    Pipe.Read = 0;
    EXPECT_TRUE(CloseAndClear(Read));
    EXPECT_EQ(Read, 0u);

    THandle Bogus = 0x00FFFFF0;  // never a handle of this process
    os::SetLastError(0);
    EXPECT_FALSE(CloseAndClear(Bogus));
    EXPECT_EQ(Bogus, 0x00FFFFF0u) << "a handle that was not closed is kept";
    EXPECT_NE(os::GetLastError(), 0u);
    EXPECT_FALSE(os::CloseHandle(0));
}

TEST(PipesTest, FailingCallsSetTheLastErrorAndRaiseNothing)
{
    THandle Bogus = 0x00FFFFF0;
    char Buffer[8];
    Cardinal Count = 0;
    os::SetLastError(0);
    EXPECT_FALSE(os::ReadFile(Bogus, Buffer, sizeof Buffer, Count));
    EXPECT_NE(os::GetLastError(), 0u);
    os::SetLastError(0);
    EXPECT_FALSE(os::WriteFile(Bogus, Buffer, sizeof Buffer, Count));
    EXPECT_NE(os::GetLastError(), 0u);
    os::SetLastError(0);
    THandle Target = 0;
    EXPECT_FALSE(os::DuplicateHandle(Bogus, Target, false, false));
    EXPECT_NE(os::GetLastError(), 0u);
    EXPECT_EQ(Target, 0u);
}

}  // namespace
