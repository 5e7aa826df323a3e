// Every code the layer raises is one of the system's (GetLastError) codes.
#include <platform/Errors.h>

namespace cps {

const std::error_category& OSErrorCategory(Cardinal)
{
    return std::system_category();
}

}  // namespace cps
