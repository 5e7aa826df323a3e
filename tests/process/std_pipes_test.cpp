// The handle triples and the standard-handle pipes, down to a real child.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <platform/Errors.h>
#include <platform/Handles.h>

#include "HandleInheritance.h"
#include "RedirectedChild.h"
#include "StdPipes.h"

using namespace cps;

namespace {

// Not a handle of this process on any backend.
constexpr THandle kBogusHandle = 0x7FFFFF00;

struct TReadResult {
    bool Returned = false;
    bool Succeeded = false;
    Cardinal Error = 0;
    AnsiString Data;
};

// One read, on a thread of its own: an end left open by mistake would block
// it for ever, and that fails the test instead of hanging it. A read that
// returned is joined, so that no reader outlives its step; only one still
// blocked, in a test that has failed, is left behind. Detaching a reader
// that is just ending (the usual case: the data or the end of the pipe is
// there already) is not safe with MinGW's thread library: a thread started
// next may then never run its function.
TReadResult ReadOnce(THandle Handle)
{
    struct TShared {
        std::mutex Lock;
        std::condition_variable Changed;
        TReadResult Result;
    };
    auto Shared = std::make_shared<TShared>();
    std::thread Reader([Shared, Handle] {
        char Buffer[4096];
        Cardinal Count = 0;
        const bool Succeeded = os::ReadFile(Handle, Buffer, sizeof(Buffer), Count);
        const Cardinal Error = Succeeded ? 0 : os::GetLastError();
        std::lock_guard Lock(Shared->Lock);
        Shared->Result = {true, Succeeded, Error, AnsiString(Buffer, Succeeded ? Count : 0)};
        Shared->Changed.notify_all();
    });
    std::unique_lock Lock(Shared->Lock);
    // The suite's usual patience for another thread on a loaded machine.
    const bool Returned = Shared->Changed.wait_for(Lock, 30s, [&] { return Shared->Result.Returned; });
    const TReadResult Result = Shared->Result;
    Lock.unlock();
    if (Returned)
        Reader.join();
    else
        Reader.detach();
    return Result;
}

::testing::AssertionResult Delivers(THandle WriteEnd, THandle ReadEnd, const AnsiString& Bytes)
{
    Cardinal Written = 0;
    if (!os::WriteFile(WriteEnd, Bytes.data(), static_cast<Cardinal>(Bytes.size()), Written))
        return ::testing::AssertionFailure() << "write failed with " << os::GetLastError();
    const TReadResult Read = ReadOnce(ReadEnd);
    if (!Read.Returned)
        return ::testing::AssertionFailure() << "nothing arrived";
    if (Read.Data != Bytes)
        return ::testing::AssertionFailure() << "read '" << Read.Data << "' (error " << Read.Error << ")";
    return ::testing::AssertionSuccess();
}

// Every write end of the pipe is closed.
::testing::AssertionResult AtEnd(THandle ReadEnd)
{
    const TReadResult Read = ReadOnce(ReadEnd);
    if (!Read.Returned)
        return ::testing::AssertionFailure() << "the read blocks: a write end is still open";
    if (Read.Succeeded || Read.Error != kErrorBrokenPipe)
        return ::testing::AssertionFailure() << "read " << Read.Data.size() << " bytes, error " << Read.Error;
    return ::testing::AssertionSuccess();
}

// Every read end of the pipe is closed.
::testing::AssertionResult WithoutReader(THandle WriteEnd)
{
    Cardinal Written = 0;
    if (os::WriteFile(WriteEnd, "x", 1, Written))
        return ::testing::AssertionFailure() << "the write succeeded: a read end is still open";
    if (os::GetLastError() != kErrorNoData)
        return ::testing::AssertionFailure() << "the write failed with " << os::GetLastError();
    return ::testing::AssertionSuccess();
}

// A pipe of the test's own, closed with the object.
struct TPipe {
    TPipe() { EXPECT_TRUE(os::CreatePipe(Read, Write, false)); }
    ~TPipe()
    {
        CloseAndClear(Read);
        CloseAndClear(Write);
    }
    THandle Read = 0;
    THandle Write = 0;
};

struct TSlot {
    const char* Name;
    THandle (TRWEHandles::*Get)() const;
    void (TRWEHandles::*Set)(THandle);
    THandle (TRWEHandles::*Extract)();
};

void PrintTo(const TSlot& Case, std::ostream* Os) { *Os << Case.Name; }

class TRWEHandlesSlot : public ::testing::TestWithParam<TSlot> {};

TEST_P(TRWEHandlesSlot, StoresReplacesAndHandsOver)
{
    const TSlot& Slot = GetParam();
    TPipe First;
    TPipe Second;
    {
        TRWEHandles Handles;
        EXPECT_EQ((Handles.*Slot.Get)(), 0u);
        (Handles.*Slot.Set)(First.Write);
        EXPECT_EQ((Handles.*Slot.Get)(), First.Write);
        // Storing the same value again keeps the handle open.
        (Handles.*Slot.Set)(First.Write);
        EXPECT_TRUE(Delivers(First.Write, First.Read, "same"));
        // Another value closes the one held before.
        (Handles.*Slot.Set)(Second.Write);
        EXPECT_EQ((Handles.*Slot.Get)(), Second.Write);
        EXPECT_TRUE(AtEnd(First.Read));
        First.Write = 0;
        // Extracting hands the handle over: freeing the triple leaves it open.
        EXPECT_EQ((Handles.*Slot.Extract)(), Second.Write);
        EXPECT_EQ((Handles.*Slot.Get)(), 0u);
    }
    EXPECT_TRUE(Delivers(Second.Write, Second.Read, "extracted"));
}

INSTANTIATE_TEST_SUITE_P(
    Slots, TRWEHandlesSlot,
    ::testing::Values(TSlot{"Read", &TRWEHandles::Read, &TRWEHandles::SetRead, &TRWEHandles::ExtractRead},
                      TSlot{"Write", &TRWEHandles::Write, &TRWEHandles::SetWrite, &TRWEHandles::ExtractWrite},
                      TSlot{"Error", &TRWEHandles::Error, &TRWEHandles::SetError, &TRWEHandles::ExtractError}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TRWEHandles, ClearAndDestructionCloseAllThree)
{
    TPipe Pipes[3];
    auto Fill = [&](TRWEHandles& Handles) {
        Handles.SetRead(Pipes[0].Write);
        Handles.SetWrite(Pipes[1].Write);
        Handles.SetError(Pipes[2].Write);
    };
    TRWEHandles Cleared;
    Fill(Cleared);
    Cleared.Clear();
    EXPECT_EQ(Cleared.Read() + Cleared.Write() + Cleared.Error(), 0u);
    for (TPipe& Pipe : Pipes) {
        EXPECT_TRUE(AtEnd(Pipe.Read));
        CloseAndClear(Pipe.Read);
        Pipe.Write = 0;
        ASSERT_TRUE(os::CreatePipe(Pipe.Read, Pipe.Write, false));
    }
    {
        TRWEHandles Destroyed;
        Fill(Destroyed);
    }
    for (TPipe& Pipe : Pipes) {
        EXPECT_TRUE(AtEnd(Pipe.Read));
        Pipe.Write = 0;
    }
}

TEST(DuplicateLocalHandle, KeepingTheSourceGivesASecondHandle)
{
    TPipe Pipe;
    THandle Copy = DuplicateLocalHandle(Pipe.Read);
    EXPECT_NE(Copy, 0u);
    EXPECT_NE(Copy, Pipe.Read);
    EXPECT_TRUE(Delivers(Pipe.Write, Copy, "copy"));
    ASSERT_TRUE(CloseAndClear(Copy));
    EXPECT_TRUE(Delivers(Pipe.Write, Pipe.Read, "source"));
    ASSERT_TRUE(CloseAndClear(Pipe.Read));
    EXPECT_TRUE(WithoutReader(Pipe.Write));
}

TEST(DuplicateLocalHandle, RaisesTheOSErrorForABadHandle)
{
    try {
        DuplicateLocalHandle(kBogusHandle);
        ADD_FAILURE() << "no error raised";
    } catch (const EOSError& E) {
        EXPECT_NE(E.ErrorCode(), 0u);
        EXPECT_NE(E.Message().find(u"DuplicateHandle"), String::npos);
    }
}

class TStdPipes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { CreateStdPipes(Local, Child, Separate); }
    const bool Separate = GetParam();
    TRWEHandles Local;
    TRWEHandles Child;
};

TEST_P(TStdPipes, FillsEveryChildSlotAndTheLocalEndsItNeeds)
{
    EXPECT_NE(Child.Read(), 0u);
    EXPECT_NE(Child.Write(), 0u);
    EXPECT_NE(Child.Error(), 0u);
    EXPECT_NE(Local.Read(), 0u);
    EXPECT_NE(Local.Write(), 0u);
    EXPECT_EQ(Local.Error() != 0, Separate);
    std::set<THandle> Distinct{Child.Read(), Child.Write(), Child.Error(), Local.Read(), Local.Write()};
    EXPECT_EQ(Distinct.size(), 5u) << "Child.Write and Child.Error are two handles even on one pipe";
}

TEST_P(TStdPipes, OnlyTheChildsEndsAreInheritable)
{
    EXPECT_EQ(IsInheritable(Child.Read()), kChildEndsInheritable);
    EXPECT_EQ(IsInheritable(Child.Write()), kChildEndsInheritable);
    EXPECT_EQ(IsInheritable(Child.Error()), kChildEndsInheritable);
    EXPECT_FALSE(IsInheritable(Local.Read()));
    EXPECT_FALSE(IsInheritable(Local.Write()));
    if (Separate) {
        EXPECT_FALSE(IsInheritable(Local.Error()));
    }
}

TEST_P(TStdPipes, BytesGoFromEachEndToItsPartner)
{
    EXPECT_TRUE(Delivers(Child.Write(), Local.Read(), "output"));
    EXPECT_TRUE(Delivers(Child.Error(), Separate ? Local.Error() : Local.Read(), "error"));
    EXPECT_TRUE(Delivers(Local.Write(), Child.Read(), "input"));
}

TEST_P(TStdPipes, ClosingTheChildsEndsEndsEveryPipe)
{
    Child.SetWrite(0);
    if (!Separate) {
        // The error handle still writes into the output pipe.
        EXPECT_TRUE(Delivers(Child.Error(), Local.Read(), "still open"));
    }
    Child.SetError(0);
    EXPECT_TRUE(AtEnd(Local.Read()));
    if (Separate) {
        EXPECT_TRUE(AtEnd(Local.Error()));
    }
    Child.SetRead(0);
    EXPECT_TRUE(WithoutReader(Local.Write()));
}

TEST_P(TStdPipes, ClosingTheLocalEndsLeavesTheChildWithoutPartner)
{
    Local.Clear();
    EXPECT_TRUE(WithoutReader(Child.Write()));
    EXPECT_TRUE(WithoutReader(Child.Error()));
    EXPECT_TRUE(AtEnd(Child.Read()));
}

INSTANTIATE_TEST_SUITE_P(ErrorPipe, TStdPipes, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Separate" : "Shared"; });

struct TPrefillCase {
    const char* Name;
    bool Read, Write, Error;  // the child slots filled beforehand
    bool SeparateError;
};

void PrintTo(const TPrefillCase& Case, std::ostream* Os) { *Os << Case.Name; }

class TStdPipesPrefilled : public ::testing::TestWithParam<TPrefillCase> {};

TEST_P(TStdPipesPrefilled, LeavesFilledSlotsAloneAndMakesNoLocalEndForThem)
{
    const TPrefillCase& Case = GetParam();
    TPipe Given;
    TRWEHandles Local;
    TRWEHandles Child;
    THandle Prefilled[3] = {Case.Read ? Given.Read : 0, Case.Write ? Given.Write : 0, 0};
    if (Case.Error)
        Prefilled[2] = DuplicateLocalHandle(Given.Write);
    Child.SetRead(Prefilled[0]);
    Child.SetWrite(Prefilled[1]);
    Child.SetError(Prefilled[2]);
    // The triple owns them now.
    if (Case.Read)
        Given.Read = 0;
    if (Case.Write)
        Given.Write = 0;

    CreateStdPipes(Local, Child, Case.SeparateError);

    const THandle ChildSlots[3] = {Child.Read(), Child.Write(), Child.Error()};
    const THandle LocalPartners[3] = {Local.Write(), Local.Read(), Local.Error()};
    const bool LocalMade[3] = {true, true, Case.SeparateError};
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        EXPECT_NE(ChildSlots[I], 0u);
        if (Prefilled[I] != 0) {
            EXPECT_EQ(ChildSlots[I], Prefilled[I]);
            EXPECT_EQ(LocalPartners[I], 0u);
        } else {
            EXPECT_EQ(LocalPartners[I] != 0, LocalMade[I]);
        }
    }
    if (Case.Write && !Case.Error && !Case.SeparateError) {
        // The error handle is a copy of the given output handle.
        EXPECT_NE(Child.Error(), Child.Write());
        EXPECT_TRUE(Delivers(Child.Error(), Given.Read, "shared"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slots, TStdPipesPrefilled,
    ::testing::Values(TPrefillCase{"OutputShared", false, true, false, false},
                      TPrefillCase{"OutputSeparate", false, true, false, true},
                      TPrefillCase{"ErrorSeparate", false, false, true, true},
                      TPrefillCase{"ErrorShared", false, false, true, false},
                      TPrefillCase{"Input", true, false, false, false},
                      TPrefillCase{"All", true, true, true, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(CreateStdPipes, FailureRaisesAndKeepsWhatWasMadeInTheTriples)
{
    TRWEHandles Local;
    TRWEHandles Child;
    Child.SetWrite(kBogusHandle);
    try {
        CreateStdPipes(Local, Child, false);
        ADD_FAILURE() << "no error raised";
    } catch (const EOSError& E) {
        EXPECT_NE(E.ErrorCode(), 0u);
    }
    // Standard error could not be copied from the given output handle, so
    // the input pipe was never made.
    EXPECT_EQ(Child.Error(), 0u);
    EXPECT_EQ(Child.Read(), 0u);
    EXPECT_EQ(Local.Write(), 0u);
    EXPECT_EQ(Local.Read(), 0u);
    EXPECT_EQ(Child.ExtractWrite(), kBogusHandle);
}

class TStdPipesChild : public ::testing::TestWithParam<bool> {};

TEST_P(TStdPipesChild, ChildOutputAndErrorArriveWhereExpected)
{
    const bool Separate = GetParam();
    // 3 chunks of 1000 bytes, each to stdout and then to stderr.
    TRedirectedChild Child({u"out", u"both", u"3000", u"1000"}, Separate);
    AnsiString Stream;
    for (int I = 0; I < 3000; ++I)
        Stream += static_cast<char>('a' + I % 26);
    AnsiString Interleaved;
    for (std::size_t I = 0; I < Stream.size(); I += 1000)
        Interleaved += Stream.substr(I, 1000) + Stream.substr(I, 1000);

    ASSERT_TRUE(Child.Output().WaitForEnd());
    if (Separate) {
        ASSERT_TRUE(Child.ErrorOutput().WaitForEnd());
        EXPECT_EQ(Child.Output().Data(), Stream);
        EXPECT_EQ(Child.ErrorOutput().Data(), Stream);
    } else {
        EXPECT_EQ(Child.Output().Data(), Interleaved);
    }
    EXPECT_TRUE(Child.WaitForExit(20s));
}

TEST_P(TStdPipesChild, ChildReadsTheLocalWriteEnd)
{
    TRedirectedChild Child({u"echo"}, GetParam());
    const AnsiString Input = Pattern(3000, 9);
    Cardinal Written = 0;
    ASSERT_TRUE(os::WriteFile(Child.Local.Write(), Input.data(), static_cast<Cardinal>(Input.size()), Written));
    EXPECT_EQ(Written, Input.size());
    Child.Local.SetWrite(0);
    ASSERT_TRUE(Child.Output().WaitForEnd());
    EXPECT_TRUE(Child.Output().Data() == Input);
}

TEST_P(TStdPipesChild, ChildInheritsOnlyItsThreeEnds)
{
    TRedirectedChild Child({u"report"}, GetParam());
    ASSERT_TRUE(Child.Output().WaitForEnd());
    const AnsiString Report = Child.Output().Data();
    EXPECT_NE(Report.find("\nhandles\n"), AnsiString::npos) << Report;
}

INSTANTIATE_TEST_SUITE_P(ErrorPipe, TStdPipesChild, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "Separate" : "Shared"; });

}  // namespace
