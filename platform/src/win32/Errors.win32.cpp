#include <platform/Errors.h>

#include <windows.h>

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Text.h>

namespace cps {

const Cardinal kErrorBrokenPipe = ERROR_BROKEN_PIPE;
const Cardinal kErrorNoData = ERROR_NO_DATA;
const Cardinal kErrorOperationAborted = ERROR_OPERATION_ABORTED;
const Cardinal kErrorInvalidWindowHandle = ERROR_INVALID_WINDOW_HANDLE;

namespace os {

Cardinal GetLastError()
{
    return ::GetLastError();
}

void SetLastError(Cardinal ErrorCode)
{
    ::SetLastError(ErrorCode);
}

String SysErrorMessage(Cardinal ErrorCode)
{
    wchar_t* Text = nullptr;
    const DWORD Length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, ErrorCode, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
    if (Length == 0 || !Text)
        return u"Unknown error " + DecimalText(ErrorCode);
    String Message(reinterpret_cast<const char16_t*>(Text), Length);
    LocalFree(Text);
    while (!Message.empty() && (Message.back() == u'\n' || Message.back() == u'\r'))
        Message.pop_back();
    return Message;
}

}  // namespace os

}  // namespace cps
