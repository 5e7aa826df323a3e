/// @file
/// The exception classes and the one place where OS errors become exceptions.
#pragma once

#include <exception>
#include <string>
#include <system_error>

#include <platform/Types.h>

namespace cps {

/// The base of the libraries' own errors: a fixed message, in UTF-16 and,
/// through what(), in UTF-8.
class Exception : public std::exception {
public:
    /// An error with the message AMessage.
    explicit Exception(String AMessage);
    /// The message as given.
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }  ///< UTF-8

private:
    String FMessage;
    std::string FWhat;
};

/// Misuse of a component; carries one of the component's fixed messages.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

/// An assignment between two settings objects that cannot be copied.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

/// A failing OS call: the OS error code (Windows GetLastError, Linux errno or
/// one of the layer's own codes) and its system message.
///
/// A std::system_error, so that a program catches it as it catches the
/// standard library's OS errors: code() holds the code in its category
/// (OSErrorCategory), what() the message. Being a std::system_error it is no
/// cps::Exception (both bases would make std::exception ambiguous, and a
/// catch of std::exception would then miss it); Message() gives the same text.
///
/// The layer's own codes are the kError... constants of its headers. On
/// Windows they are the system's codes. On Linux, where they are no errno
/// values, they lie apart from errno's range (kOwnErrorBase + the Windows code
/// where there is one), so that every code keeps its own text: the broken
/// pipe's 109, say, is errno's ETOOMANYREFS there.
class EOSError : public std::system_error {
public:
    /// The error AErrorCode of the OS (or of the layer) with its message.
    EOSError(Cardinal AErrorCode, String AMessage);
    /// The OS error code, as code().value() holds it.
    Cardinal ErrorCode() const { return FErrorCode; }
    /// The message, what() in UTF-16.
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }  ///< UTF-8

private:
    Cardinal FErrorCode;
    String FMessage;
    std::string FWhat;
};

/// The category of an OS error code: std::system_category() for the system's
/// codes (errno values on Linux, whose conditions compare with std::errc); on
/// Linux the layer's own codes have a category of their own ("cps"), whose
/// conditions map the pipe and abort codes to std::errc.
const std::error_category& OSErrorCategory(Cardinal ErrorCode);

/// Linux: where the layer's own error codes start; errno values stay below it.
constexpr Cardinal kOwnErrorBase = 0x20000000;

namespace os {
///@{
/// The calling thread's last OS error, as left by the last failing os:: call.
Cardinal GetLastError();
void SetLastError(Cardinal ErrorCode);
///@}
/// The system's text for an error code, without a trailing line break.
String SysErrorMessage(Cardinal ErrorCode);
}  // namespace os

///@{
/// Raises EOSError for os::GetLastError(); What names the failing call and is
/// put in front of the message ("CreatePipe: OS error 24: Too many open files").
[[noreturn]] void RaiseLastOSError(const String& What = String());
[[noreturn]] void RaiseOSError(Cardinal ErrorCode, const String& What = String());
///@}

}  // namespace cps
