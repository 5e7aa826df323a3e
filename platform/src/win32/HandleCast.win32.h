// Kernel handles and window handles carry 32 significant bits, also on 64-bit
// Windows; a Cardinal holds them, and sign extension restores pseudo handles
// such as INVALID_HANDLE_VALUE.
#pragma once

#include <windows.h>

#include <cstdint>

#include <platform/Types.h>

namespace cps {

namespace win32 {

inline HANDLE ToHandle(THandle Handle)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(static_cast<std::int32_t>(Handle)));
}

inline HWND ToWindow(THandle Handle)
{
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(Handle)));
}

inline THandle FromHandle(HANDLE Handle)
{
    return static_cast<THandle>(reinterpret_cast<std::uintptr_t>(Handle));
}

inline THandle FromWindow(HWND Handle)
{
    return static_cast<THandle>(reinterpret_cast<std::uintptr_t>(Handle));
}

}  // namespace win32

}  // namespace cps
