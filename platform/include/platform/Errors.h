// The exception classes and the one place where OS errors become exceptions.
#pragma once

#include <exception>
#include <string>

#include <platform/Types.h>

namespace cps {

class Exception : public std::exception {
public:
    explicit Exception(String AMessage);
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FWhat.c_str(); }  // UTF-8

private:
    String FMessage;
    std::string FWhat;
};

// Misuse of a component; carries one of the component's fixed messages.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

// An assignment between two settings objects that cannot be copied.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failing OS call: the OS error code (Windows GetLastError, Linux errno or
// one of the layer's own codes) and its system message.
//
// The layer's own codes are the kError... constants of its headers. On
// Windows they are the system's codes. On Linux, where they are no errno
// values, they lie apart from errno's range (kOwnErrorBase + the Windows code
// where there is one), so that every code keeps its own text: the broken
// pipe's 109, say, is errno's ETOOMANYREFS there.
class EOSError : public Exception {
public:
    EOSError(Cardinal AErrorCode, String AMessage);
    Cardinal ErrorCode() const { return FErrorCode; }

private:
    Cardinal FErrorCode;
};

// Linux: where the layer's own error codes start; errno values stay below it.
constexpr Cardinal kOwnErrorBase = 0x20000000;

namespace os {
// The calling thread's last OS error, as left by the last failing os:: call.
Cardinal GetLastError();
void SetLastError(Cardinal ErrorCode);
// The system's text for an error code, without a trailing line break.
String SysErrorMessage(Cardinal ErrorCode);
}  // namespace os

// Raises EOSError for os::GetLastError(); What names the failing call and is
// put in front of the message ("CreatePipe: OS error 24: Too many open files").
[[noreturn]] void RaiseLastOSError(const String& What = String());
[[noreturn]] void RaiseOSError(Cardinal ErrorCode, const String& What = String());

}  // namespace cps
