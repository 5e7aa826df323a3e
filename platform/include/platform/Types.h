/// @file
/// Scalar, text and handle types shared by every layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

/// The console process component, the platform layer under it and the window
/// layer: every name of the libraries.
namespace cps {

using Cardinal = std::uint32_t;  ///< 32-bit unsigned
using Integer = std::int32_t;    ///< 32-bit signed
using Word = std::uint16_t;      ///< 16-bit unsigned
using Boolean = bool;            ///< the Boolean of the interfaces

///@{
/// Text is UTF-16; bytes in the system's ANSI code page are a separate type so
/// that the two cannot be mixed up silently.
using String = std::u16string;
using AnsiString = std::string;
///@}

/// OS handles are held as Cardinal, 0 = none. On Windows they are real kernel
/// handles or window handles (both 32-bit significant, also on 64-bit Windows);
/// on Linux they are file descriptors, never 0..2, or ids of the platform layer.
using THandle = Cardinal;

class TObject;

/// Events are bound functions; an empty one is skipped by the caller.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace cps
