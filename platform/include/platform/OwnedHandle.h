/// @file
/// A handle that closes itself: the one owner of an OS handle or descriptor.
#pragma once

#include <platform/Handles.h>

namespace cps {

/// Holds one handle (0 = none) and closes it when destroyed or replaced.
/// Move-only: passing ownership on is a move, which leaves the source at 0.
class TOwnedHandle {
public:
    /// Holds no handle.
    TOwnedHandle() noexcept = default;
    /// Takes Handle over (0: none).
    explicit TOwnedHandle(THandle Handle) noexcept : FHandle(Handle) {}
    ///@{
    /// Takes Other's handle over; Other is left at 0. An assignment closes
    /// the handle held before.
    TOwnedHandle(TOwnedHandle&& Other) noexcept : FHandle(Other.Release()) {}
    TOwnedHandle& operator=(TOwnedHandle&& Other) noexcept
    {
        Reset(Other.Release());
        return *this;
    }
    ///@}
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    /// Closes the handle.
    ~TOwnedHandle() { Close(); }

    /// The handle, still owned by this object; 0 for none.
    THandle Get() const noexcept { return FHandle; }
    /// Whether a handle is held.
    explicit operator bool() const noexcept { return FHandle != 0; }

    /// Hands the handle out without closing it; the caller owns it now.
    THandle Release() noexcept
    {
        const THandle Handle = FHandle;
        FHandle = 0;
        return Handle;
    }

    /// Closes the handle held (a failure to close is not reported: the old
    /// handle is given up either way) and takes Handle instead.
    void Reset(THandle Handle = 0) noexcept
    {
        if (Handle == FHandle)
            return;
        Close();
        FHandle = Handle;
    }

    /// Closes the handle held: true when there was none or closing succeeded
    /// (it is 0 then), false with the last error set and the handle kept.
    bool Close() noexcept { return CloseAndClear(FHandle); }

private:
    THandle FHandle = 0;
};

}  // namespace cps
