// The owned handle: it closes what it holds when destroyed, replaced or
// closed, hands its handle over on a move or Release, and keeps a handle that
// could not be closed.

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include <platform/Errors.h>
#include <platform/OwnedHandle.h>

using namespace cps;

namespace {

static_assert(!std::is_copy_constructible_v<TOwnedHandle>);
static_assert(!std::is_copy_assignable_v<TOwnedHandle>);
static_assert(std::is_nothrow_move_constructible_v<TOwnedHandle>);
static_assert(std::is_nothrow_move_assignable_v<TOwnedHandle>);
static_assert(!std::is_convertible_v<TOwnedHandle, bool>, "operator bool is explicit");

// A pipe; a write to it fails with kErrorNoData once its read end is
// closed, which tells whether the read end is still open.
struct TPipe {
    TPipe() { Created = os::CreatePipe(Read, Write, false); }
    ~TPipe()
    {
        CloseAndClear(Read);
        CloseAndClear(Write);
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    // Takes the read end out of the fixture's care.
    THandle TakeRead() { return std::exchange(Read, 0); }
    bool ReadEndOpen() const
    {
        Cardinal Written = 0;
        if (os::WriteFile(Write, "x", 1, Written))
            return true;
        EXPECT_EQ(os::GetLastError(), kErrorNoData);
        return false;
    }
    bool Created = false;
    THandle Read = 0;
    THandle Write = 0;
};

TEST(OwnedHandleTest, EachWayOfLettingGoClosesOrKeepsTheHandle)
{
    // Each row ends the owner's hold of a pipe's read end its own way; after
    // it the read end is closed (or not) and the owner holds 0 (or not).
    struct TCase {
        const char* Name;
        void (*LetGo)(TOwnedHandle& Owner, THandle& Released);
        bool ReadEndClosed;
        bool OwnerEmpty;
    };
    const TCase Cases[] = {
        {"destroyed",
         [](TOwnedHandle& Owner, THandle&) {
             TOwnedHandle Dying(std::move(Owner));
         },
         true, true},
        {"Close", [](TOwnedHandle& Owner, THandle&) { EXPECT_TRUE(Owner.Close()); }, true, true},
        {"Reset to none", [](TOwnedHandle& Owner, THandle&) { Owner.Reset(); }, true, true},
        {"assigned an empty owner", [](TOwnedHandle& Owner, THandle&) { Owner = TOwnedHandle(); }, true,
         true},
        {"Reset to the handle it holds", [](TOwnedHandle& Owner, THandle&) { Owner.Reset(Owner.Get()); },
         false, false},
        {"moved onto itself",
         [](TOwnedHandle& Owner, THandle&) {
             TOwnedHandle& Same = Owner;
             Owner = std::move(Same);
         },
         false, false},
        {"Release", [](TOwnedHandle& Owner, THandle& Released) { Released = Owner.Release(); }, false, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TPipe Pipe;
        ASSERT_TRUE(Pipe.Created) << os::GetLastError();
        THandle Released = 0;
        {
            TOwnedHandle Owner(Pipe.TakeRead());
            ASSERT_TRUE(Owner);
            Case.LetGo(Owner, Released);
            EXPECT_EQ(!Owner, Case.OwnerEmpty);
            EXPECT_EQ(!Pipe.ReadEndOpen(), Case.ReadEndClosed);
            Pipe.Read = Owner.Release();  // whatever is still held goes back to the fixture
        }
        if (Released != 0) {
            EXPECT_TRUE(Pipe.ReadEndOpen()) << "Release leaves the handle open";
            EXPECT_TRUE(CloseAndClear(Released));
        }
        EXPECT_TRUE(CloseAndClear(Pipe.Read));
        EXPECT_FALSE(Pipe.ReadEndOpen()) << "nothing else holds the read end";
    }
}

TEST(OwnedHandleTest, AMoveHandsOwnershipOverAndReplacingClosesTheOldHandle)
{
    TPipe First, Second;
    ASSERT_TRUE(First.Created && Second.Created) << os::GetLastError();
    const THandle FirstRead = First.TakeRead();
    TOwnedHandle Source(FirstRead);
    TOwnedHandle Target(std::move(Source));
    EXPECT_FALSE(Source);
    EXPECT_EQ(Source.Get(), 0u);
    EXPECT_EQ(Target.Get(), FirstRead);
    EXPECT_TRUE(First.ReadEndOpen());

    TOwnedHandle Other(Second.TakeRead());
    Target = std::move(Other);  // the first read end is closed, the second taken
    EXPECT_FALSE(First.ReadEndOpen());
    EXPECT_TRUE(Second.ReadEndOpen());
    EXPECT_FALSE(Other);

    Target.Reset();
    EXPECT_FALSE(Second.ReadEndOpen());
    EXPECT_FALSE(Target);
    EXPECT_TRUE(Target.Close()) << "nothing to close";
}

TEST(OwnedHandleTest, AHandleThatCannotBeClosedIsKept)
{
    const THandle Bogus = 0x00FFFFF0;  // never a handle of this process
    TOwnedHandle Owner(Bogus);
    os::SetLastError(0);
    EXPECT_FALSE(Owner.Close());
    EXPECT_NE(os::GetLastError(), 0u);
    EXPECT_EQ(Owner.Get(), Bogus);
    EXPECT_EQ(Owner.Release(), Bogus);
    EXPECT_EQ(Owner.Get(), 0u);
}

}  // namespace
