#include <platform/Errors.h>

#include <utility>

#include <platform/Text.h>

namespace cps {

// FWhat is encoded from FMessage because AMessage has been moved from by then, so FMessage must be
// declared before FWhat.
Exception::Exception(String AMessage) : FMessage(std::move(AMessage)), FWhat(StringToUtf8(FMessage)) {}

EOSError::EOSError(Cardinal AErrorCode, String AMessage)
    : std::system_error(static_cast<int>(AErrorCode), OSErrorCategory(AErrorCode)), FErrorCode(AErrorCode),
      FMessage(std::move(AMessage)), FWhat(StringToUtf8(FMessage))
{
}

void RaiseOSError(Cardinal ErrorCode, const String& What)
{
    String Message = What.empty() ? String() : What + u": ";
    // With What "Start" and code 5 the message begins "Start: OS error 5: ".
    if (ErrorCode == 0)
        Message += u"A call to an OS function failed";
    else
        Message += u"OS error " + DecimalText(ErrorCode) + u": " + os::SysErrorMessage(ErrorCode);
    throw EOSError(ErrorCode, std::move(Message));
}

void RaiseLastOSError(const String& What)
{
    RaiseOSError(os::GetLastError(), What);
}

}  // namespace cps
