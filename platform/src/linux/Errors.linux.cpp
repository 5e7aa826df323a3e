// The last error is kept per thread, like the Windows one; failing calls set it
// from errno, or to one of the layer's own codes, which lie above errno's.
#include <platform/Errors.h>

#include <cstring>

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Process.h>
#include <platform/Text.h>

namespace cps {

// The layer's own codes, apart from errno's range.
const Cardinal kErrorBrokenPipe = kOwnErrorBase + 109;
const Cardinal kErrorNoData = kOwnErrorBase + 232;
const Cardinal kErrorOperationAborted = kOwnErrorBase + 995;
const Cardinal kErrorInvalidWindowHandle = kOwnErrorBase + 1400;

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
    if (ErrorCode == kErrorBrokenPipe)
        return u"The pipe has been ended.";
    if (ErrorCode == kErrorNoData)
        return u"The pipe is being closed.";
    if (ErrorCode == kErrorInvalidWindowHandle)
        return u"Invalid window handle.";
    if (ErrorCode == kErrorOperationAborted)
        return u"The I/O operation has been aborted.";
    if (ErrorCode == kErrorChildSignalIgnored)
        return u"This program ignores SIGCHLD (SIG_IGN or SA_NOCLDWAIT), so the system would discard a child's "
               u"exit status; no child is started.";
    if (ErrorCode == kErrorChildCollectedElsewhere)
        return u"The child's exit status was collected elsewhere in this program (SIGCHLD ignored, or a wait for "
               u"any child), so its exit code is unknown.";
    if (ErrorCode >= kOwnErrorBase)
        return u"Unknown error " + DecimalText(ErrorCode);
    char Buffer[256];
    // The GNU variant: returns either Buffer or a static text.
    const char* Text = strerror_r(static_cast<int>(ErrorCode), Buffer, sizeof Buffer);
    return AnsiToString(Text, std::strlen(Text));
}

}  // namespace os

}  // namespace cps
