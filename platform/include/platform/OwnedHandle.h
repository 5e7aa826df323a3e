// A handle that closes itself: the one owner of an OS handle or descriptor.
#pragma once

#include <platform/Handles.h>

namespace cps {

// Holds one handle (0 = none) and closes it when destroyed or replaced.
// Move-only: passing ownership on is a move, which leaves the source at 0.
class TOwnedHandle {
public:
    TOwnedHandle() noexcept = default;
    explicit TOwnedHandle(THandle Handle) noexcept : FHandle(Handle) {}
    TOwnedHandle(TOwnedHandle&& Other) noexcept : FHandle(Other.Release()) {}
    TOwnedHandle& operator=(TOwnedHandle&& Other) noexcept
    {
        Reset(Other.Release());
        return *this;
    }
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    ~TOwnedHandle() { Close(); }

    THandle Get() const noexcept { return FHandle; }
    explicit operator bool() const noexcept { return FHandle != 0; }

    // Hands the handle out without closing it; the caller owns it now.
    THandle Release() noexcept
    {
        const THandle Handle = FHandle;
        FHandle = 0;
        return Handle;
    }

    // Closes the handle held (a failure to close is not reported: the old
    // handle is given up either way) and takes Handle instead.
    void Reset(THandle Handle = 0) noexcept
    {
        if (Handle == FHandle)
            return;
        Close();
        FHandle = Handle;
    }

    // Closes the handle held: true when there was none or closing succeeded
    // (it is 0 then), false with the last error set and the handle kept.
    bool Close() noexcept { return CloseAndClear(FHandle); }

private:
    THandle FHandle = 0;
};

}  // namespace cps
