// The last error is kept per thread, like the Windows one; failing calls set it
// from errno, or to the Windows code where one is reported the Windows way.
#include <platform/Errors.h>

#include <cstring>
#include <string>

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Text.h>

namespace cps {

namespace os {

namespace {
thread_local Cardinal LastError = 0;
}  // namespace

Cardinal GetLastError()
{
    return LastError;
}

void SetLastError(Cardinal ErrorCode)
{
    LastError = ErrorCode;
}

String SysErrorMessage(Cardinal ErrorCode)
{
    switch (ErrorCode) {
    case kErrorBrokenPipe: return u"The pipe has been ended.";
    case kErrorNoData: return u"The pipe is being closed.";
    case kErrorInvalidWindowHandle: return u"Invalid window handle.";
    default: break;
    }
    char Buffer[256];
    // The GNU variant: returns either Buffer or a static text.
    const char* Text = strerror_r(static_cast<int>(ErrorCode), Buffer, sizeof Buffer);
    return AnsiToString(Text, std::strlen(Text));
}

}  // namespace os

}  // namespace cps
