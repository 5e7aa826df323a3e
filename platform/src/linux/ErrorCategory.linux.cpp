// errno values are the system's codes; the layer's own codes, above errno's
// range, get a category that knows their texts.
#include <platform/Errors.h>


#include <platform/Handles.h>
#include <platform/Text.h>

namespace cps {

namespace {

class TOwnErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "cps"; }

    std::string message(int Code) const override
    {
        return StringToUtf8(os::SysErrorMessage(static_cast<Cardinal>(Code)));
    }

    std::error_condition default_error_condition(int Code) const noexcept override
    {
        const auto Own = static_cast<Cardinal>(Code);
        if (Own == kErrorBrokenPipe || Own == kErrorNoData)
            return std::errc::broken_pipe;
        if (Own == kErrorOperationAborted)
            return std::errc::operation_canceled;
        return std::error_condition(Code, *this);
    }
};

}  // namespace

const std::error_category& OSErrorCategory(Cardinal ErrorCode)
{
    static const TOwnErrorCategory Own;
    if (ErrorCode >= kOwnErrorBase)
        return Own;
    return std::system_category();
}

}  // namespace cps
